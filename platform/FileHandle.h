#pragma once

#include <QString>

// An open file descriptor, closed with its owner. Components that only take a file
// name are given procPath(), which names this open file whatever its real name is.
class FileHandle
{
public:
    FileHandle() = default;
    explicit FileHandle(int fd) : m_fd(fd) {}
    FileHandle(FileHandle &&other) noexcept : m_fd(other.release()) {}
    FileHandle &operator=(FileHandle &&other) noexcept;
    FileHandle(const FileHandle &) = delete;
    FileHandle &operator=(const FileHandle &) = delete;
    ~FileHandle() { reset(); }

    // A user's regular file opened for reading (PosixFiles::openRegularFile); an
    // invalid handle with the cause in *error when that fails.
    static FileHandle openRegularFile(const QString &path, int *error = nullptr);

    bool isValid() const { return m_fd >= 0; }
    int fd() const { return m_fd; }
    // "/proc/self/fd/N": valid while this handle is open.
    QString procPath() const;
    int release();
    void reset(int fd = -1);
    // Closes now and reports the error of the close (0 or an errno value), which may
    // be the first sign of a failed write.
    int close();

private:
    int m_fd = -1;
};
