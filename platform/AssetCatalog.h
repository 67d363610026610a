#pragma once

#include <QString>

// The application's assets: named images ("Album.Generic", "Play", ...), system-style
// symbols ("repeat", "questionmark.folder", ...) and named colours ("AccentColor"),
// all our own files in the resources.
namespace AssetCatalog {

bool hasImage(const QString &name);
// Resource path of the named image, or of the symbol of that name when there is no
// such image; "" when neither exists.
QString resolve(const QString &name);
// "qrc:" URL of resolve(name), or "" when neither exists.
QString url(const QString &name);
// A named colour as "#rrggbb"; "" when unknown.
QString color(const QString &name);

} // namespace AssetCatalog
