#pragma once

#include "model/FilesystemObject.h"

#include <QString>
#include <atomic>
#include <functional>
#include <optional>

// The read side of FilesystemManager: one folder turned into its ordered listing.
namespace FolderListing {

// "Enumerating files in '" + the folder's file URL text + "'.", printed for every
// folder read. The URL is absolute, percent-encoded and ends in "/".
QString folderURLText(const QString &folder);

// The listing of the folder at `path` and, recursively, of every folder below it.
// Prints the line for `path` first and, once the tree has been read, one for each
// sub-folder (and for each that could not be read, its error) in the order read.
Listing list(const QString &path);

// What may end a listing early, and what a test may do while it runs.
struct Control {
    // More entries than this in the whole tree end the listing at once, with nothing
    // printed but the line for `path`; negative for no bound.
    qsizetype mostEntries = -1;
    // Looked at while reading: once true, the listing ends.
    const std::atomic<bool> *cancelled = nullptr;
    // The line for `path` was printed already (by an earlier, bounded attempt).
    bool announced = false;
    // Runs after the entries of each folder have been read, before its sub-folders.
    std::function<void(const QString &folder)> afterReading;
};

// list() within those bounds: none when it ended early. A folder that is gone, or
// is another one, once the listing has been made lists as empty.
std::optional<Listing> list(const QString &path, const Control &control);

// The name an iCloud placeholder name stands for (".Song.mp3.icloud" gives
// "Song.mp3"); any other name comes back unchanged.
QString resolvedPlaceholderName(const QString &name);

// The kind for a file name by its extension; ".icloud" is looked through.
std::optional<FileType> fileTypeForName(const QString &name);

// The text after the last "." of a name (none without a "."), and the name before it.
std::optional<QString> extensionOf(const QString &name);
QString withoutExtension(const QString &name);

} // namespace FolderListing
