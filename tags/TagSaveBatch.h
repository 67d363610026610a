#pragma once

#include "model/FSFile.h"
#include "tags/Tag.h"
#include "tags/TagSnapshot.h"

#include <QList>
#include <functional>
#include <utility>

// Where the tag editor's save starts. Its path, file by file: the file was read into
// a snapshot (TagFileReader: its frames and its stamp); the snapshot and the edit give
// the new frames (TagSaver); TagSaveJob renders them and TagFileWriter prepares the
// write, refused when the file no longer matches the stamp: in place behind a journal
// when the new tag fits the old one's room, otherwise as a new file beside it; commit
// then writes it in place (the journal removed once the file is flushed) or renames the
// new file over it. A kill at any moment leaves a journal or a new file, which the
// recovery at the next start or save settles (TagJournal): every file old or new.
//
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
