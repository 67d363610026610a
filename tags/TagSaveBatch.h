#pragma once

#include "model/FSFile.h"
#include "tags/Tag.h"
#include "tags/TagSnapshot.h"

#include <QList>
#include <functional>
#include <utility>

// One save of many files on the thread pool: every file's new version is written at
// the same time, then all of them are made durable together and put in place, so a
// save that is interrupted leaves each file either old or new. That needs room for all
// the new versions at once: when the disk runs out, the files that did not fit (and
// those not begun yet) are saved after the others, one at a time, each in place before
// the next, so a batch completes wherever each file alone fits. Before anything is
// written, the files a killed save left torn are made whole (see TagJournal) and the
// new versions it left in those folders are removed. The batch holds
// everything it needs and refers to no one: it runs to its end, every file written,
// also when whoever started it is gone.
namespace TagSaveBatch {

struct Callbacks
{
    // On a worker thread, once for each file, when its new version has been written
    // (or has failed).
    std::function<void()> fileDone;
    // On a worker thread, once, when every file has ended: those not written, in the
    // order they were given.
    std::function<void(QList<FSFile> notWritten)> finished;
};

// Each entry is a file and its old tag as last read; a file appears once.
void start(QList<std::pair<FSFile, TagSnapshot>> entries, const Tag &edited, Callbacks callbacks);

} // namespace TagSaveBatch
