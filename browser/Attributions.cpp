#include "browser/Attributions.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVariantMap>

namespace {
const char kResource[] = ":/attributions/licenses.json";
}

QList<Attributions::Record> Attributions::parse(const QByteArray &json)
{
    const QJsonDocument document = QJsonDocument::fromJson(json);
    QList<Record> records;
    const QJsonArray array = document.array();
    for (const QJsonValue &value : array) {
        const QJsonObject object = value.toObject();
        records.append({object.value(QLatin1String("libraryName")).toString(),
                        object.value(QLatin1String("text")).toString()});
    }
    return records;
}

const QList<Attributions::Record> &Attributions::records()
{
    static const QList<Record> records = [] {
        QFile file(QString::fromLatin1(kResource));
        return file.open(QIODevice::ReadOnly) ? parse(file.readAll()) : QList<Record>{};
    }();
    return records;
}

QVariantList Attributions::licenses()
{
    QVariantList list;
    for (const Record &record : records())
        list.append(QVariantMap{{QStringLiteral("libraryName"), record.libraryName},
                                {QStringLiteral("text"), record.text}});
    return list;
}
