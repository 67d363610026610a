#include "Blocksmith/LicenseSections.h"

#include "Blocksmith/License.h"

#include <QJSValue>
#include <QVariantMap>

namespace {

License recordOf(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<License>())
        return value.value<License>();
    if (value.metaType() == QMetaType::fromType<QJSValue>())
        return recordOf(value.value<QJSValue>().toVariant());
    if (QObject *object = value.value<QObject *>())
        return {object->property("libraryName").toString(), object->property("text").toString()};
    const QVariantMap map = value.toMap();
    return {map.value(QStringLiteral("libraryName")).toString(), map.value(QStringLiteral("text")).toString()};
}

bool isBlank(const QString &line)
{
    // A line holding only a form feed separates pages, as an empty line separates paragraphs.
    for (QChar c : line) {
        if (!c.isSpace())
            return false;
    }
    return true;
}

} // namespace

QStringList LicenseSections::passages(const QString &text)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    QStringList result;
    QStringList passage;
    for (const QString &line : lines) {
        passage.append(line);
        if ((passage.size() >= kMinimumLines && isBlank(line)) || passage.size() >= kMaximumLines) {
            result.append(passage.join(QLatin1Char('\n')));
            passage.clear();
        }
    }
    // Every line is in exactly one passage (an empty text is one empty line).
    if (!passage.isEmpty())
        result.append(passage.join(QLatin1Char('\n')));
    return result;
}

void LicenseSections::setLicenses(const QVariantList &licenses)
{
    QList<Row> rows;
    for (int record = 0; record < licenses.size(); ++record) {
        const License license = recordOf(licenses.at(record));
        const QStringList texts = passages(license.text);
        for (int i = 0; i < texts.size(); ++i)
            rows.append({record, license.libraryName, texts.at(i), i == 0, i == texts.size() - 1});
    }
    if (!m_rows.isEmpty()) {
        beginRemoveRows({}, 0, int(m_rows.size()) - 1);
        m_rows.clear();
        endRemoveRows();
    }
    m_licenses = licenses;
    if (!rows.isEmpty()) {
        beginInsertRows({}, 0, int(rows.size()) - 1);
        m_rows = std::move(rows);
        endInsertRows();
    }
    Q_EMIT licensesChanged();
}

int LicenseSections::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant LicenseSections::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &row = m_rows.at(index.row());
    switch (role) {
    case LibraryNameRole:
        return row.libraryName;
    case Qt::DisplayRole:
    case TextRole:
        return row.text;
    case RecordIndexRole:
        return row.record;
    case IsFirstRole:
        return row.isFirst;
    case IsLastRole:
        return row.isLast;
    default:
        return {};
    }
}

QHash<int, QByteArray> LicenseSections::roleNames() const
{
    return {{LibraryNameRole, "libraryName"},
            {TextRole, "text"},
            {RecordIndexRole, "recordIndex"},
            {IsFirstRole, "isFirst"},
            {IsLastRole, "isLast"}};
}
