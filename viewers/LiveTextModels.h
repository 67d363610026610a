#pragma once

#include "platform/ImageAnalysis.h"

#include <QAbstractListModel>

// A list filled when an analysis arrives: the rows there go, the new ones come, each
// reported (no reset).
class AnalysisListModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    using QAbstractListModel::QAbstractListModel;
    int count() const { return rowCount(); }

Q_SIGNALS:
    void countChanged();

protected:
    template <typename Row>
    void replaceRows(QList<Row> &current, QList<Row> rows)
    {
        const qsizetype before = current.size();
        if (!current.isEmpty()) {
            beginRemoveRows({}, 0, int(current.size()) - 1);
            current.clear();
            endRemoveRows();
        }
        if (!rows.isEmpty()) {
            beginInsertRows({}, 0, int(rows.size()) - 1);
            current = std::move(rows);
            endInsertRows();
        }
        if (current.size() != before)
            Q_EMIT countChanged();
    }
};

// The lines of text recognised in the picture, laid over it at their places.
class RecognizedTextModel : public AnalysisListModel
{
    Q_OBJECT

public:
    enum Role { TextRole = Qt::UserRole + 1, RectRole };
    using AnalysisListModel::AnalysisListModel;

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_lines.size()); }
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setLines(QList<RecognizedLine> lines) { replaceRows(m_lines, std::move(lines)); }
    const QList<RecognizedLine> &lines() const { return m_lines; }
    // Every line, top to bottom, one per line of text.
    Q_INVOKABLE QString allText() const;

private:
    QList<RecognizedLine> m_lines;
};

// The codes found in the picture and what each offers: open (a web or mail address)
// or copy (anything else).
class CodeActionsModel : public AnalysisListModel
{
    Q_OBJECT

public:
    enum Role { PayloadRole = Qt::UserRole + 1, DisplayTextRole, SymbologyRole, RectRole, OpenableRole };
    using AnalysisListModel::AnalysisListModel;

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_codes.size()); }
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setCodes(QList<RecognizedCode> codes) { replaceRows(m_codes, std::move(codes)); }
    const QList<RecognizedCode> &codes() const { return m_codes; }

private:
    QList<RecognizedCode> m_codes;
};
