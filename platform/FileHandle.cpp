#include "platform/FileHandle.h"

#include "platform/PosixFiles.h"

#include <cerrno>
#include <unistd.h>

FileHandle &FileHandle::operator=(FileHandle &&other) noexcept
{
    if (this != &other)
        reset(other.release());
    return *this;
}

FileHandle FileHandle::openRegularFile(const QString &path, int *error)
{
    return FileHandle(PosixFiles::openRegularFile(path, error));
}

QString FileHandle::procPath() const
{
    return m_fd < 0 ? QString() : QStringLiteral("/proc/self/fd/") + QString::number(m_fd);
}

int FileHandle::release()
{
    const int fd = m_fd;
    m_fd = -1;
    return fd;
}

int FileHandle::close()
{
    const int result = ::close(m_fd);
    m_fd = -1;
    return result == 0 ? 0 : errno;
}

void FileHandle::reset(int fd)
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = fd;
}
