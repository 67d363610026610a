#pragma once

#include "platform/TextEncoding.h"

#include <QString>

class ExtractionLedger;
class ExtractionProgress;

// The ZIP archive reader: extracts a whole archive into an existing folder, on the
// calling thread and as many worker threads as there are cores. Entry names are
// read in the given encoding (UTF-8 when the entry says so); nothing is written
// before every name and symbolic link has been checked, nothing is ever written
// outside the destination (no link, old or new, is followed), every checksum is
// verified, and no file that was there before is replaced: an entry whose name is
// taken is written under the next free name ("Song 2.mp3").
namespace ZipArchive {

struct Options {
    TextEncoding nameEncoding = TextEncoding::utf8;
    ExtractionProgress *progress = nullptr; // advanced as entries are written; cancel stops the work
    ExtractionLedger *ledger = nullptr;     // what this extraction wrote in earlier attempts
    int threads = 0;                        // 0: one per core
};

// An empty text when every entry has been written, else the error's description
// (cancellation included). A file whose writing failed is removed again; complete
// files stay.
QString extractAll(const QString &archivePath, const QString &destination, const Options &options);

} // namespace ZipArchive
