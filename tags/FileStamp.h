#pragma once

#include <QtGlobal>
#include <ctime>

struct stat;

// Which file was read, as far as telling a later change goes: a save by rename gives
// another inode, a write in place moves the times. The change time is set by the
// system alone, so a program that puts the modification time back is still seen.
// Two stamps are the same file, unchanged, exactly when they are equal.
struct FileStamp
{
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modified = 0; // ns
    qint64 changed = 0;  // ns
    bool operator==(const FileStamp &) const = default;

    static FileStamp of(const struct stat &status);
    // The modification time as the system takes it back (futimens).
    timespec modifiedTime() const;
};
