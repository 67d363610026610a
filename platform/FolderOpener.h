#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

// Shows a folder in the desktop's file manager. The core builds the folder's
// location; the Qt implementation (platform/qt/QtFolderOpener) installs the opener at
// start-up. Without one nothing opens.
namespace FolderOpener {

// Given the folder's file URL; false when the desktop cannot open it.
using Opener = std::function<bool(const QByteArray &fileUrl)>;
// Returns the opener it replaces.
Opener install(Opener opener);

// The file URL of an absolute path, built from the path's exact bytes: every byte but
// letters, digits, "-._~" and "/" is percent-encoded, so "#", "?", "%" and bytes that
// are not UTF-8 stay part of the name. Empty for a path that is not absolute or has
// no bytes.
QByteArray fileUrl(const QString &path);

// false when the path has no URL, nothing is installed, or the desktop refuses.
bool open(const QString &path);

} // namespace FolderOpener
