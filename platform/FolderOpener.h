#pragma once

#include <QByteArray>
#include <QString>

// Shows a folder in the desktop's file manager, through the desktop's URL opener
// (platform/Desktop.h).
namespace FolderOpener {

// The file URL of an absolute path, built from the path's exact bytes: every byte but
// letters, digits, "-._~" and "/" is percent-encoded, so "#", "?", "%" and bytes that
// are not UTF-8 stay part of the name. Empty for a path that is not absolute or has
// no bytes.
QByteArray fileUrl(const QString &path);

// false when the path has no URL or the desktop cannot open it.
bool open(const QString &path);

} // namespace FolderOpener
