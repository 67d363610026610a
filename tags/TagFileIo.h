#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <mutex>
#include <set>

// The few plain-descriptor helpers the tag writer and its journal share.
namespace TagFileIo {

class FileDescriptor
{
public:
    explicit FileDescriptor(int fd = -1) : m_fd(fd) {}
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            closeQuietly();
    }
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;
    int get() const { return m_fd; }
    // Closes now and reports the error of the close, which may be the first sign of
    // a failed write.
    int close();

private:
    void closeQuietly();
    int m_fd;
};

// The files this process is writing or holds for a later step, by path: what a
// clean-up of files that killed saves left must not take, also while no descriptor
// holds their lock. Any thread.
class LiveFiles
{
public:
    void set(const QByteArray &path, bool live);
    bool contains(const QByteArray &path) const;

private:
    mutable std::mutex m_mutex;
    std::set<QByteArray> m_paths;
};

// Writes every byte at the descriptor's position; 0 or an errno value.
int writeAll(int fd, const char *data, qint64 size);
// Writes every byte at `offset`; 0 or an errno value.
int writeAllAt(int fd, const char *data, qint64 size, qint64 offset);
// Exactly `size` bytes from `offset` into *out; 0, an errno value, or -1 when the
// file ends first.
int readExactly(int fd, qint64 size, qint64 offset, QByteArray *out);
// Makes the folder's entries (new names, removed names) last; 0 or an errno value.
int flushFolder(const QByteArray &folder);

} // namespace TagFileIo
