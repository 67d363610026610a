#pragma once

#include <QByteArray>
#include <QString>

// File-system operations on plain paths with the guarantees the program needs and
// the platform's file manager does not give: a move never replaces, a removal never
// follows a symbolic link. Each returns 0 or the errno value of the failure.
namespace PosixFiles {

enum class Action { open, move, remove, create, write, read };

// The description shown to the user: "“NAME” couldn’t be moved because ...".
QString describe(int error, Action action, const QString &name);
// The same as a clause, for longer messages: "“NAME” couldn’t be moved (...)".
QString describeBriefly(int error, Action action, const QString &name);

// The last path component, for descriptions ("" for "/").
QString displayName(const QString &path);

// The bytes the kernel gets for a path; empty when the path holds NUL, which no
// file name can.
QByteArray nativePath(const QString &path);

// Renames `from` to `to`, failing with EEXIST when anything exists at `to`.
int moveWithoutReplacing(const QString &from, const QString &to);

// Removes the item at `path`; a folder goes with everything in it. A symbolic link
// is removed itself, wherever it points. Stops at the first failure: what was
// removed before stays removed.
int removeItem(const QString &path);

// Creates the folder and any missing folders above it.
int makePath(const QString &path);

// Whether anything, a dangling symbolic link included, is at `path`.
bool itemExists(const QString &path);

} // namespace PosixFiles
