#pragma once

#include "model/FilesystemObject.h"

#include <QString>
#include <optional>

// The read side of FilesystemManager: one folder turned into its ordered listing.
namespace FolderListing {

// "Enumerating files in '" + the folder's file URL text + "'.", printed for every
// folder read. The URL is absolute, percent-encoded and ends in "/".
QString folderURLText(const QString &folder);

// The listing of the folder at `path` and, recursively, of every folder below it.
// Prints the line for `path` first, then one for each sub-folder as it is read.
Listing list(const QString &path);

// The name an iCloud placeholder name stands for (".Song.mp3.icloud" gives
// "Song.mp3"); any other name comes back unchanged.
QString resolvedPlaceholderName(const QString &name);

// The kind for a file name by its extension; ".icloud" is looked through.
std::optional<FileType> fileTypeForName(const QString &name);

// The text after the last "." of a name (none without a "."), and the name before it.
std::optional<QString> extensionOf(const QString &name);
QString withoutExtension(const QString &name);

} // namespace FolderListing
