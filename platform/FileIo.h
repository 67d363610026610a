#pragma once

#include <QByteArray>
#include <QtGlobal>

// Reads and writes on plain descriptors that go on after an interruption (EINTR) and
// a short count until every byte is through, for everything that writes or reads a
// file by its descriptor. The descriptors themselves are owned by FileHandle.
namespace FileIo {

// Writes every byte at the descriptor's position; 0 or an errno value (EIO when the
// system takes none of them).
int writeAll(int fd, const char *data, qint64 size);
// Writes every byte at `offset`; 0 or an errno value.
int writeAllAt(int fd, const char *data, qint64 size, qint64 offset);
// Reads `size` bytes from `offset` into `buffer`, fewer only where the file ends: how
// many, or -1 with errno.
qint64 readAt(int fd, char *buffer, qint64 size, qint64 offset);
// Exactly `size` bytes from `offset` into *out; 0, an errno value, or -1 when the
// file ends first.
int readExactly(int fd, qint64 size, qint64 offset, QByteArray *out);
// Makes the folder's entries (new names, removed names) last; 0 or an errno value.
int flushFolder(const QByteArray &folder);

} // namespace FileIo
