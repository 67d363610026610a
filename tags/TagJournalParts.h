#pragma once

#include <QByteArray>

// What the files of the journal folder share: the journals (TagJournal.cpp), their
// recovery (TagJournalRecovery.cpp) and the notes of new files (TagTemporaries.cpp).
// Not for use elsewhere.
namespace TagJournal::parts {

// A journal is eight of our letters and one of these: being written (removed by
// recovery: its file was not written yet), to be applied, kept after its file was not
// found (the user was told once), put aside as unreadable.
inline constexpr char kPartSuffix[] = ".part";
inline constexpr char kJournalSuffix[] = ".journal";
inline constexpr char kKeptSuffix[] = ".kept";
inline constexpr char kDamagedSuffix[] = ".damaged";

bool isName(const char *name, const char *suffix);
// A name of that form in the folder dir, not yet looked for.
QByteArray randomName(const QByteArray &dir, const char *suffix);
// The path a journal names, read without trusting it (for telling about a damaged
// one); empty when it does not look like one.
QByteArray targetOf(const QByteArray &bytes);
// Renames within a folder, never over another file; 0 or an errno value.
int renameWithoutReplacing(int dirFd, const char *from, const char *to);
bool isLive(const QByteArray &path);

} // namespace TagJournal::parts
