#include "platform/Bundle.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

Bundle::Bundle(const QStringList &tableFolders)
{
    for (const QString &folder : tableFolders) {
        const QDir dir(folder);
        const QStringList names = dir.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
        for (const QString &name : names) {
            QFile file(dir.filePath(name));
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QJsonObject table = QJsonDocument::fromJson(file.readAll()).object();
            for (auto it = table.begin(); it != table.end(); ++it)
                m_texts.insert(it.key(), it.value().toString());
        }
    }
}

const Bundle &Bundle::main()
{
    static const Bundle bundle({QStringLiteral(":/l10n")});
    return bundle;
}

QString Bundle::localizedString(const QString &key) const
{
    return m_texts.value(key, key);
}

QString Bundle::localizedString(const QString &key, const QString &value) const
{
    QString text = localizedString(key);
    text.replace(QLatin1String("%1"), value);
    return text;
}
