#pragma once

#include <QByteArray>

// Where the new files of saves by rename are, so that those a kill left in the user's
// folders go at the next start, not only when a later save writes into the same
// folder. Before a new file is made beside the one saved, a small note naming it goes
// into the journal folder (see TagJournal::folder) and onto the disk; it goes again
// once the new file has replaced the old one or been dropped.
namespace TagTemporaries {

// A note of the new file at `temporary`, written and flushed: its descriptor, locked
// while the new file is made and locked in turn, and its path in *note; -1 when none
// could be made (the save goes on without).
int note(const QByteArray &temporary, QByteArray *note);
// The note removed, once its new file is gone or in place.
void forget(const QByteArray &note);

// Removes the new files that notes name and no running save holds (each save locks
// its own), and those notes; keeps the notes whose folder is not there (a volume not
// mounted). How many new files were removed.
int removeLeft();

} // namespace TagTemporaries
