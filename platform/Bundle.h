#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// A table of localised texts. The application has one (main()), the component kit
// its own. A key without an entry yields the key itself.
class Bundle
{
public:
    // Builds a table from every JSON object file ({"key": "text", ...}) in the given
    // resource folders, later files adding to earlier ones.
    explicit Bundle(const QStringList &tableFolders);

    static const Bundle &main();

    QString localizedString(const QString &key) const;
    bool contains(const QString &key) const { return m_texts.contains(key); }
    // The text of the key with "%1" replaced by the value.
    QString localizedString(const QString &key, const QString &value) const;

private:
    QHash<QString, QString> m_texts;
};
