#pragma once

#include "platform/TextEncoding.h"

#include <QByteArray>
#include <QString>
#include <vector>
#include <zip.h>

class ExtractionProgress;

// What an archive will become below the destination folder, worked out and checked
// before anything is written: every name decoded, every path kept inside, every
// symbolic link's target checked, and no two entries that would land on one item.
struct ZipPlan
{
    struct Folder {
        int parent = -1;  // index in folders; -1 for the destination itself
        QByteArray name;  // on-disk name (UTF-8)
        QString entry;    // the first entry that needs this folder, for messages
    };
    struct Item {
        zip_uint64_t index = 0; // entry index in the archive
        QByteArray rawName;     // as stored, to recognise the entry in other handles
        int folder = 0;
        QByteArray name;        // on-disk name (UTF-8)
        QString shownName;      // the entry's decoded name, for messages
        qint64 size = 0;
        QByteArray linkTarget;  // symbolic links only (UTF-8)
    };

    std::vector<Folder> folders; // [0] is the destination; parents come before children
    std::vector<Item> files;
    std::vector<Item> links;
    qint64 totalUnits = 0;    // bytes of every file, plus one for every entry
    qint64 folderEntries = 0; // entries that name folders (done once the folders exist)

    // Reads and checks every entry. On failure returns false with *why set (to
    // follow "couldn’t be extracted because"). Stops early when `progress` is
    // cancelled.
    bool read(zip_t *zip, TextEncoding encoding, const ExtractionProgress &progress, QString *why);

    // The folder's path below the destination as text ("" for the destination).
    QString folderPath(int folder) const;
};
