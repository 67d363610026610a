#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The checks that keep an archive's entries inside the destination folder. They
// work on decoded names ("/" separates components in every encoding we read).
namespace ZipEntryPath {

// The components of an entry name below the destination, without "." and empty
// components; none when the name is absolute, has a ".." component or holds NUL.
// An empty list names the destination itself.
std::optional<QStringList> components(const QString &name);

// Whether a symbolic link in the folder `linkFolder` (components below the
// destination) with this target stays inside the destination. Only relative
// targets qualify, and ".." only as a leading run: a ".." after a named component
// could climb out through another link, which lexical checking cannot see.
bool linkTargetStaysInside(const QStringList &linkFolder, const QString &target);

} // namespace ZipEntryPath
