#pragma once

#include <QByteArray>
#include <QString>

class QUrl;

// File-system operations on plain paths with the guarantees the program needs and
// the platform's file manager does not give: a move never replaces, a removal never
// follows a symbolic link. Each returns 0 or the errno value of the failure.
namespace PosixFiles {

enum class Action { open, move, remove, create, write, read };

// The description shown to the user: "“NAME” couldn’t be moved because ...".
QString describe(int error, Action action, const QString &name);
// For a folder that could only partly be removed, naming the item inside it that
// stopped the removal (its path relative to the folder): "“NAME” couldn’t be
// removed: “INNER” inside it couldn’t be removed because ...".
QString describeInside(int error, Action action, const QString &name, const QString &inner);
// The same as a clause, for longer messages: "“NAME” couldn’t be moved (...)".
QString describeBriefly(int error, Action action, const QString &name);

// The reason FileErrors gives for a file that could not be read or saved ("there is no
// such file"), from the same table; empty where the system's own text is given.
QString fileReason(int error, bool reading);

// The last path component, for descriptions ("" for "/").
QString displayName(const QString &path);

// Paths are carried as text without losing a byte: the bytes of a name that are not
// valid UTF-8 are kept as lone surrogates U+DC80..U+DCFF, one per byte, and turned
// back into the same bytes here.
//
// The bytes the kernel gets for a path; empty when the path holds NUL, which no file
// name can, or a surrogate that stands for no byte.
QByteArray nativePath(const QString &path);
// The path for bytes the system gave (a name from a listing, a link target): every
// byte survives, a leading U+FEFF included.
QString pathFromNative(const char *bytes, qsizetype size);
inline QString pathFromNative(const QByteArray &bytes) { return pathFromNative(bytes.constData(), bytes.size()); }
// The path of a local file URL, its percent-encoded bytes taken as the name's bytes
// (QUrl::toLocalFile decodes them as UTF-8 and loses those that are not).
QString pathFromFileUrl(const QUrl &url);
// Text fit to show: the bytes carried as lone surrogates become U+FFFD.
QString displayText(const QString &text);
// Text for a failure line, which must name the very file: the bytes carried as lone
// surrogates become "\xNN" (lower-case hex), the rest stays as it is.
QString escapedText(const QString &text);

// Error values no errno value names: "not a regular file"; and the usual causes
// of EPERM, an item locked against every change (immutable or append-only), or
// held by a folder so locked.
constexpr int kNotRegularFile = -1000;
constexpr int kLocked = -1001;
constexpr int kInLockedFolder = -1002;

// Opens a user's file for reading without ever blocking on it: FIFOs, sockets and
// devices (and links to them) are refused with kNotRegularFile, a link is followed
// to a regular file. Returns the descriptor (close-on-exec, blocking mode) or -1
// with the cause in *error (an errno value or kNotRegularFile).
int openRegularFile(const QString &path, int *error);

// Renames `from` to `to`, failing with EEXIST when anything exists at `to`. A
// refusal by the system names its cause where it can (kLocked, kInLockedFolder).
int moveWithoutReplacing(const QString &from, const QString &to);

// Removes the item at `path`; a folder goes with everything in it. A symbolic link
// is removed itself, wherever it points. Stops at the first failure: what was
// removed before stays removed, and *failedItem is the path of the item that could
// not be removed (`path` itself, or something inside it).
int removeItem(const QString &path, QString *failedItem = nullptr);

// Whether the item at `path`, counted with everything in it (links not followed),
// is at most `entries` items; it stops counting one past. A folder that cannot be
// read counts as itself alone, and nothing at all as one item.
bool holdsAtMost(const QString &path, qsizetype entries);

// Creates the folder and any missing folders above it.
int makePath(const QString &path);

// Whether anything, a dangling symbolic link included, is at `path`.
bool itemExists(const QString &path);

} // namespace PosixFiles
