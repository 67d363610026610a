#pragma once

#include <QByteArray>
#include <QString>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

// The items a user's folder can hold besides files and folders, made at a path
// given as bytes. Each opened as a file would refuse, fail or wait for ever.
namespace SpecialFiles {

enum class Kind { fifo, socket, deviceNode, deviceLink, danglingLink, linkLoop };

inline const char *name(Kind kind)
{
    switch (kind) {
    case Kind::fifo: return "FIFO";
    case Kind::socket: return "socket";
    case Kind::deviceNode: return "device node";
    case Kind::deviceLink: return "link to an endless device";
    case Kind::danglingLink: return "dangling link";
    case Kind::linkLoop: return "link loop";
    }
    return "";
}

// "" when made, otherwise why it could not be (for QSKIP).
inline QString make(Kind kind, const QByteArray &path)
{
    const auto failed = [&](const char *what) {
        return QStringLiteral("%1 %2: %3").arg(QLatin1String(what), QFile::decodeName(path),
                                               QString::fromLocal8Bit(std::strerror(errno)));
    };
    switch (kind) {
    case Kind::fifo:
        return ::mkfifo(path.constData(), 0644) == 0 ? QString() : failed("mkfifo");
    case Kind::socket: {
        // The socket file stays after its descriptor is closed.
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (size_t(path.size()) >= sizeof(address.sun_path))
            return QStringLiteral("socket path too long: %1").arg(QFile::decodeName(path));
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
        const bool bound = sock >= 0 && ::bind(sock, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0;
        const QString error = bound ? QString() : failed("bind");
        if (sock >= 0)
            ::close(sock);
        return error;
    }
    case Kind::deviceNode: // the same device as /dev/zero
        return ::mknod(path.constData(), S_IFCHR | 0644, makedev(1, 5)) == 0
            ? QString()
            : failed("mknod (making device nodes needs the right to)");
    case Kind::deviceLink:
        return ::symlink("/dev/zero", path.constData()) == 0 ? QString() : failed("symlink");
    case Kind::danglingLink:
        return ::symlink("nowhere-at-all", path.constData()) == 0 ? QString() : failed("symlink");
    case Kind::linkLoop: {
        const QByteArray base = path.mid(path.lastIndexOf('/') + 1);
        return ::symlink(base.constData(), path.constData()) == 0 ? QString() : failed("symlink");
    }
    }
    return QStringLiteral("unknown kind");
}

inline mode_t typeAt(const QByteArray &path)
{
    struct stat st;
    return ::lstat(path.constData(), &st) == 0 ? (st.st_mode & S_IFMT) : 0;
}

} // namespace SpecialFiles

Q_DECLARE_METATYPE(SpecialFiles::Kind)
