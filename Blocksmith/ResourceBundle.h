#pragma once

#include <QString>
#include <memory>
#include <optional>

class Bundle;

// A folder of resources that answers text and image lookups: the application's main
// bundle (its text table and asset catalogue) or a bundle opened at a folder, such as
// the kit's own. A folder bundle keeps its texts in "l10n/*.json" and its images in
// "images/<name>.svg" or ".png".
class ResourceBundle
{
public:
    static const ResourceBundle &main();
    // Fails when there is no folder at `path`.
    static std::optional<ResourceBundle> open(const QString &path);

    // The bundle's folder; ":" for the main bundle (the program's own resources).
    QString path() const { return m_path; }
    bool isMain() const { return m_isMain; }

    // The text for the key, or the key itself when the table has none.
    QString localizedString(const QString &key) const;
    bool hasImage(const QString &name) const;
    // "qrc:" or "file:" URL of the named image; "" when the bundle has none.
    QString imageUrl(const QString &name) const;

private:
    ResourceBundle() = default;
    QString imagePath(const QString &name) const;

    QString m_path;
    bool m_isMain = false;
    std::shared_ptr<const Bundle> m_texts;
};
