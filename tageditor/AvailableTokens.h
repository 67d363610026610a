#pragma once

#include <QAbstractListModel>

// The token help list: the seven filename tokens in a fixed order, each as the line
// the user types (its name in capitals between percent signs) and what it stands for.
class AvailableTokens : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role { TokenNameRole = Qt::UserRole + 1, TokenLineRole, DescriptionKeyRole, DescriptionRole };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
};
