#pragma once

#include "platform/TextEncoding.h"

#include <QString>

class ExtractionProgress;

// The ZIP archive reader: extracts a whole archive into an existing folder, on the
// calling thread and as many helper threads as there are cores (fewer when the
// system refuses some). Entry names are read in the given encoding, UTF-8 when the
// entry says so or when every name that does not is multi-byte UTF-8; nothing is written before every name and symbolic link has been
// checked, two entries never land on one item, nothing is ever written outside the
// destination (no link, old or new, is followed), every checksum is verified, and
// nothing that was there before is replaced: an entry whose name is taken in a
// reused folder is written under the next free name ("Song 2.mp3").
namespace ZipArchive {

struct Options {
    TextEncoding nameEncoding = TextEncoding::utf8;
    ExtractionProgress *progress = nullptr; // advanced as entries are written; cancel stops the work
    int threads = 0;                        // 0: one per core
};

// An empty text when every entry has been written, else the error's description
// (cancellation included). A failed attempt takes away everything it created, so
// that a retry starts from what was there before; a cancelled one keeps the files
// it completed. A half-written file never stays.
QString extractAll(const QString &archivePath, const QString &destination, const Options &options);

} // namespace ZipArchive
