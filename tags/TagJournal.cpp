#include "tags/TagJournal.h"

#include "platform/Console.h"
#include "platform/PosixFiles.h"
#include "tags/TagFileIo.h"
#include "tags/TagTemporaries.h"

#include <QCryptographicHash>
#include <QDir>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QtEndian>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using TagFileIo::FileDescriptor;
using TagJournal::Record;

constexpr char kMagic[] = "SVTJ";
constexpr quint32 kVersion = 1;
constexpr qsizetype kHeaderSize = 4 + 4 + 4 + 8 + 8 + 8;
constexpr qsizetype kChecksumSize = 32;
constexpr char kSuffix[] = ".journal";
constexpr int kNameLetters = 8;
const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

TagFileIo::LiveFiles g_live;

QByteArray checksum(QByteArrayView bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

template <typename T>
void append(QByteArray &out, T value)
{
    char bytes[sizeof(T)];
    qToBigEndian(value, bytes);
    out.append(bytes, sizeof(T));
}

template <typename T>
T at(const QByteArray &bytes, qsizetype offset)
{
    return qFromBigEndian<T>(bytes.constData() + offset);
}

// Eight of our letters and ".journal": a name only our saves make.
bool isJournalName(const char *name)
{
    const size_t length = std::strlen(name);
    if (length != kNameLetters + sizeof kSuffix - 1 || std::strcmp(name + kNameLetters, kSuffix) != 0)
        return false;
    for (int i = 0; i < kNameLetters; ++i) {
        if (!std::strchr(kLetters, name[i]))
            return false;
    }
    return true;
}

QByteArray folderOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash <= 0 ? QByteArray("/") : path.left(slash);
}

// A torn write leaves each byte either as it was or as it was to become; a byte that
// is neither was written by someone else.
bool isMixOf(const QByteArray &now, const QByteArray &oldBytes, const QByteArray &newBytes)
{
    for (qsizetype i = 0; i < now.size(); ++i) {
        if (now[i] != oldBytes[i] && now[i] != newBytes[i])
            return false;
    }
    return true;
}

QString nameOf(const QByteArray &target)
{
    return PosixFiles::escapedText(PosixFiles::displayName(PosixFiles::pathFromNative(target)));
}

enum class Outcome { restored, completed, untouched, notApplied, kept };

// Brings one file to a whole state as its record describes it.
Outcome settle(const Record &record)
{
    struct stat named {};
    if (::lstat(record.target.constData(), &named) != 0) {
        if (errno != ENOENT)
            return Outcome::kept;
        struct stat folder {};
        // No folder: a volume that is not mounted now may still hold the torn file.
        return ::stat(folderOf(record.target).constData(), &folder) == 0 ? Outcome::notApplied : Outcome::kept;
    }
    if (!S_ISREG(named.st_mode) || quint64(named.st_ino) != record.inode)
        return Outcome::notApplied;
    FileDescriptor file(::open(record.target.constData(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (file.get() < 0)
        return errno == ENOENT ? Outcome::notApplied : Outcome::kept;
    // A save of this file in another process finishes first.
    while (::flock(file.get(), LOCK_EX) != 0 && errno == EINTR) {
    }
    struct stat status {};
    if (::fstat(file.get(), &status) != 0)
        return Outcome::kept;
    if (!S_ISREG(status.st_mode) || quint64(status.st_ino) != record.inode || qint64(status.st_size) != record.size)
        return Outcome::notApplied;
    QByteArray now;
    if (TagFileIo::readExactly(file.get(), record.oldBytes.size(), 0, &now) != 0)
        return Outcome::kept;
    if (now == record.oldBytes)
        return Outcome::untouched;
    if (now == record.newBytes) // written whole; a kill may have come before its flush
        return ::fdatasync(file.get()) == 0 ? Outcome::completed : Outcome::kept;
    if (!isMixOf(now, record.oldBytes, record.newBytes))
        return Outcome::notApplied;
    if (TagFileIo::writeAllAt(file.get(), record.oldBytes.constData(), record.oldBytes.size(), 0) != 0
        || ::fdatasync(file.get()) != 0)
        return Outcome::kept;
    return Outcome::restored;
}

} // namespace

namespace TagJournal {

QByteArray encode(const Record &record)
{
    QByteArray out;
    out.reserve(kHeaderSize + record.target.size() + 2 * record.oldBytes.size() + kChecksumSize);
    out.append(kMagic, 4);
    append<quint32>(out, kVersion);
    append<quint32>(out, quint32(record.target.size()));
    append<quint64>(out, record.inode);
    append<quint64>(out, quint64(record.size));
    append<quint64>(out, quint64(record.oldBytes.size()));
    out.append(record.target);
    out.append(record.oldBytes);
    out.append(record.newBytes);
    out.append(checksum(out));
    return out;
}

std::optional<Record> decode(const QByteArray &bytes)
{
    if (bytes.size() < kHeaderSize + kChecksumSize || !bytes.startsWith(QByteArrayView(kMagic, 4))
        || at<quint32>(bytes, 4) != kVersion)
        return std::nullopt;
    const quint64 pathSize = at<quint32>(bytes, 8);
    const quint64 length = at<quint64>(bytes, 28);
    const quint64 room = quint64(bytes.size() - kHeaderSize - kChecksumSize);
    if (pathSize > room || length == 0 || length > (room - pathSize) / 2 || pathSize + 2 * length != room)
        return std::nullopt;
    const qsizetype body = bytes.size() - kChecksumSize;
    if (checksum(QByteArrayView(bytes.constData(), body)) != bytes.mid(body))
        return std::nullopt;
    Record record;
    record.inode = at<quint64>(bytes, 12);
    record.size = qint64(at<quint64>(bytes, 20));
    record.target = bytes.mid(kHeaderSize, qsizetype(pathSize));
    record.oldBytes = bytes.mid(kHeaderSize + qsizetype(pathSize), qsizetype(length));
    record.newBytes = bytes.mid(kHeaderSize + qsizetype(pathSize + length), qsizetype(length));
    if (record.size < qint64(length) || !record.target.startsWith('/'))
        return std::nullopt;
    return record;
}

QByteArray folder(bool create)
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (base.isEmpty())
        return {};
    const QByteArray path = PosixFiles::nativePath(QDir::cleanPath(base + QStringLiteral("/tag-journal")));
    if (path.isEmpty())
        return {};
    struct stat status {};
    if (::stat(path.constData(), &status) == 0)
        return S_ISDIR(status.st_mode) ? path : QByteArray();
    if (!create || PosixFiles::makePath(base) != 0 || (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST))
        return {};
    return path;
}

int create(QByteArray *path)
{
    const QByteArray dir = folder(true);
    if (dir.isEmpty()) {
        errno = ENOENT;
        return -1;
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        QByteArray name = dir + '/';
        for (int i = 0; i < kNameLetters; ++i)
            name.append(kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters) - 1)]);
        name.append(kSuffix);
        setLive(name, true); // before it exists: this process's recovery never takes it
        const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            const int error = errno;
            setLive(name, false);
            if (error != EEXIST) {
                errno = error;
                return -1;
            }
            continue;
        }
        // Held while it is written, so that another process's recovery leaves it; one
        // that took it first settles it as a save that never began.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            *path = name;
            return fd;
        }
        ::close(fd);
        setLive(name, false);
    }
    errno = EEXIST;
    return -1;
}

void setLive(const QByteArray &path, bool live)
{
    g_live.set(path, live);
}

Recovery recover()
{
    // The new files that saves by rename left, in the same pass at start-up.
    TagTemporaries::removeLeft();
    static std::mutex running; // one recovery at a time in this process
    const std::lock_guard lock(running);
    Recovery result;
    const QByteArray dir = folder(false);
    DIR *listing = dir.isEmpty() ? nullptr : ::opendir(dir.constData());
    if (!listing)
        return result;
    QList<QByteArray> names;
    while (const dirent *entry = ::readdir(listing)) {
        if (isJournalName(entry->d_name))
            names.append(QByteArray(entry->d_name));
    }
    const int dirFd = ::dirfd(listing);
    bool removed = false;
    for (const QByteArray &name : std::as_const(names)) {
        if (g_live.contains(dir + '/' + name))
            continue;
        FileDescriptor journal(::openat(dirFd, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat status {};
        if (journal.get() < 0 || ::fstat(journal.get(), &status) != 0 || !S_ISREG(status.st_mode))
            continue;
        if (::flock(journal.get(), LOCK_EX | LOCK_NB) != 0)
            continue; // a running save's, in another process
        struct stat named {};
        if (::fstatat(dirFd, name.constData(), &named, AT_SYMLINK_NOFOLLOW) != 0 || named.st_ino != status.st_ino)
            continue; // settled and removed meanwhile
        QByteArray bytes;
        if (TagFileIo::readExactly(journal.get(), qint64(status.st_size), 0, &bytes) != 0)
            continue;
        const std::optional<Record> record = decode(bytes);
        // A record cut short: the save was killed while writing it, before the file.
        const Outcome outcome = record ? settle(*record) : Outcome::untouched;
        switch (outcome) {
        case Outcome::restored:
            ++result.restored;
            Console::printLine(QStringLiteral("A tag save that was cut short was undone: “%1”").arg(nameOf(record->target)));
            break;
        case Outcome::completed:
            ++result.completed;
            break;
        case Outcome::untouched:
            ++result.untouched;
            break;
        case Outcome::notApplied:
            ++result.notApplied;
            Console::printLine(QStringLiteral("A tag save that was cut short was not undone: “%1” has changed since")
                                   .arg(nameOf(record->target)));
            break;
        case Outcome::kept:
            ++result.kept;
            continue;
        }
        if (::unlinkat(dirFd, name.constData(), 0) == 0)
            removed = true;
    }
    ::closedir(listing);
    if (removed)
        TagFileIo::flushFolder(dir);
    return result;
}

} // namespace TagJournal
