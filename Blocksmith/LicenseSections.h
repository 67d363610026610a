#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The rows of the licences screen: each record's text cut into passages at empty
// lines, so the screen lays out only the passages in view. A licence text can run to
// thousands of lines (every notice of a large library), which as one text item would
// hold the interface for a second. The passages of a record, joined by line breaks,
// are its text exactly; a record with an empty text still has one row.
class LicenseSections : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    // License records, or objects or maps with libraryName and text.
    Q_PROPERTY(QVariantList licenses READ licenses WRITE setLicenses NOTIFY licensesChanged)
    Q_PROPERTY(int recordCount READ recordCount NOTIFY licensesChanged)

public:
    enum Role { LibraryNameRole = Qt::UserRole + 1, TextRole, RecordIndexRole, IsFirstRole, IsLastRole };

    // A passage ends at the first empty line after this many lines, or at this many.
    static constexpr int kMinimumLines = 12;
    static constexpr int kMaximumLines = 40;

    using QAbstractListModel::QAbstractListModel;

    QVariantList licenses() const { return m_licenses; }
    void setLicenses(const QVariantList &licenses);
    int recordCount() const { return int(m_licenses.size()); }

    static QStringList passages(const QString &text);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void licensesChanged();

private:
    struct Row
    {
        int record = 0;
        QString libraryName;
        QString text;
        bool isFirst = false;
        bool isLast = false;
    };

    QVariantList m_licenses;
    QList<Row> m_rows;
};
