#pragma once

#include <QString>

// The descriptions of file errors, in the words a user reads (the file's name, not
// its path).
namespace FileErrors {

enum class Action { read, save };

// From an errno value.
QString describe(int error, const QString &path, Action action);
QString notMp3(const QString &path);
QString damagedTag(const QString &path);
// A tag that could be read only in part is never replaced.
QString unreadableTag(const QString &path);
// Another program changed the file between the start of a save and its replacement.
QString changedMeanwhile(const QString &path);
// The file is no longer the one whose tag the editor read: a save would undo the change.
QString changedSinceOpened(const QString &path);

} // namespace FileErrors
