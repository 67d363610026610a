#include "tags/TagJournal.h"

#include "platform/FileHandle.h"
#include "platform/FileIo.h"
#include "platform/FileNames.h"
#include "platform/PosixFiles.h"
#include "tags/TagJournalParts.h"
#include "tags/TagLiveFiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QStandardPaths>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

// The journal's bytes. An older build wrote version 1: a fixed header (path size,
// inode, size, length), the path, the old and the new bytes, a checksum. Version 2:
//   "SVTJ", version, the length of the fields (u64), the fields, a checksum of all
//   that (SHA-256), and then, once the file is written and flushed, an eight-byte note.
// A field is a tag (u32), a length (u32) and its bytes; a tag this build does not know
// is passed over, so that later builds can add fields that this one still reads.

namespace {

using TagJournal::Record;
using namespace TagJournal::parts;

constexpr char kMagic[] = "SVTJ";
constexpr quint32 kVersion1 = 1;
constexpr quint32 kVersion = 2;
constexpr qsizetype kHeader1Size = 4 + 4 + 4 + 8 + 8 + 8;
constexpr qsizetype kHeaderSize = 4 + 4 + 8;
constexpr qsizetype kFieldHeaderSize = 4 + 4;
constexpr qsizetype kChecksumSize = 32;
constexpr char kWrittenNote[] = "WRITTEN!";
constexpr qsizetype kNoteSize = 8;
// How much of each end of the bytes after the tag the digest reads.
constexpr qint64 kTailSample = 64 * 1024;
constexpr int kNameLetters = 8;

enum Field : quint32 { target = 1, inode = 2, size = 3, oldBytes = 4, newBytes = 5, tail = 6 };

TagLiveFiles g_live;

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

template <typename T>
QByteArray number(T value)
{
    QByteArray out;
    append<T>(out, value);
    return out;
}

void appendField(QByteArray &out, Field tag, const QByteArray &value)
{
    append<quint32>(out, tag);
    append<quint32>(out, quint32(value.size()));
    out.append(value);
}

std::optional<Record> decodeVersion1(const QByteArray &bytes)
{
    if (bytes.size() < kHeader1Size + kChecksumSize)
        return std::nullopt;
    const quint64 pathSize = at<quint32>(bytes, 8);
    const quint64 length = at<quint64>(bytes, 28);
    const quint64 room = quint64(bytes.size() - kHeader1Size - kChecksumSize);
    if (pathSize > room || length == 0 || length > (room - pathSize) / 2 || pathSize + 2 * length != room)
        return std::nullopt;
    const qsizetype body = bytes.size() - kChecksumSize;
    if (checksum(QByteArrayView(bytes.constData(), body)) != bytes.mid(body))
        return std::nullopt;
    Record record;
    record.inode = at<quint64>(bytes, 12);
    record.size = qint64(at<quint64>(bytes, 20));
    record.target = bytes.mid(kHeader1Size, qsizetype(pathSize));
    record.oldBytes = bytes.mid(kHeader1Size + qsizetype(pathSize), qsizetype(length));
    record.newBytes = bytes.mid(kHeader1Size + qsizetype(pathSize + length), qsizetype(length));
    return record;
}

// The fields of a version 2 record between `begin` and `end`, into *record; false
// when they do not parse. Without `complete`, a path alone is enough.
bool readFields(const QByteArray &bytes, qsizetype begin, qsizetype end, Record *record, bool complete)
{
    bool hasTarget = false, hasSize = false, hasOld = false, hasNew = false, hasTail = false;
    qsizetype at_ = begin;
    while (at_ < end) {
        if (end - at_ < kFieldHeaderSize)
            return false;
        const quint32 tag = at<quint32>(bytes, at_);
        const qsizetype length = qsizetype(at<quint32>(bytes, at_ + 4));
        at_ += kFieldHeaderSize;
        if (length > end - at_)
            return false;
        const QByteArray value = bytes.mid(at_, length);
        at_ += length;
        switch (tag) {
        case Field::target:
            record->target = value;
            hasTarget = true;
            break;
        case Field::inode:
            if (value.size() != 8)
                return false;
            record->inode = at<quint64>(value, 0);
            break;
        case Field::size:
            if (value.size() != 8)
                return false;
            record->size = qint64(at<quint64>(value, 0));
            hasSize = true;
            break;
        case Field::oldBytes:
            record->oldBytes = value;
            hasOld = true;
            break;
        case Field::newBytes:
            record->newBytes = value;
            hasNew = true;
            break;
        case Field::tail:
            record->tail = value;
            hasTail = !value.isEmpty();
            break;
        default:
            break; // a later build's
        }
        if (!complete && hasTarget)
            return true;
    }
    return complete ? hasTarget && hasSize && hasOld && hasNew && hasTail : hasTarget;
}

bool isPlausible(const Record &record)
{
    return record.target.startsWith('/') && !record.target.contains('\0') && !record.oldBytes.isEmpty()
        && record.oldBytes.size() == record.newBytes.size() && record.size >= record.oldBytes.size();
}

// Makes the folder and each folder missing above it, then flushes every folder that
// got a new entry, so that a power cut soon after cannot take the journals' folder
// (and so the journals in it) away with it.
int makeFolder(const QByteArray &path)
{
    QList<QByteArray> made;
    for (qsizetype i = 1; i <= path.size(); ++i) {
        if (i < path.size() && path[i] != '/')
            continue;
        if (path[i - 1] == '/')
            continue;
        const QByteArray prefix = path.left(i);
        const bool last = i == path.size();
        if (::mkdir(prefix.constData(), last ? 0700 : 0777) == 0) {
            made.append(prefix);
            continue;
        }
        struct stat status {};
        if (errno != EEXIST || ::stat(prefix.constData(), &status) != 0 || !S_ISDIR(status.st_mode))
            return errno == EEXIST ? ENOTDIR : errno;
    }
    if (made.isEmpty())
        return 0;
    QList<QByteArray> flushed{FileNames::folderOf(made.first())};
    flushed += made;
    for (const QByteArray &folder : std::as_const(flushed)) {
        if (const int e = FileIo::flushFolder(folder))
            return e;
    }
    return 0;
}

QByteArray withSuffix(const QByteArray &path, const char *from, const char *to)
{
    return path.left(path.size() - qsizetype(std::strlen(from))) + to;
}

} // namespace

namespace TagJournal {

namespace parts {

QByteArray randomName(const QByteArray &dir, const char *suffix)
{
    return dir + '/' + FileNames::randomLetters(kNameLetters) + suffix;
}

bool isName(const char *name, const char *suffix)
{
    const size_t length = std::strlen(name);
    const size_t suffixLength = std::strlen(suffix);
    return length == kNameLetters + suffixLength && std::strcmp(name + kNameLetters, suffix) == 0
        && FileNames::areRandomLetters(name, kNameLetters);
}

QByteArray targetOf(const QByteArray &bytes)
{
    if (bytes.size() < kHeaderSize || !bytes.startsWith(QByteArrayView(kMagic, 4)))
        return {};
    Record record;
    if (at<quint32>(bytes, 4) == kVersion1 && bytes.size() >= kHeader1Size) {
        record.target = bytes.mid(kHeader1Size, qsizetype(std::min<quint64>(at<quint32>(bytes, 8), 4096)));
    } else if (at<quint32>(bytes, 4) == kVersion) {
        const qsizetype end = qsizetype(std::min<quint64>(at<quint64>(bytes, 8), quint64(bytes.size() - kHeaderSize)));
        readFields(bytes, kHeaderSize, kHeaderSize + end, &record, false);
    }
    const bool plausible = record.target.startsWith('/') && !record.target.contains('\0')
        && !QString::fromUtf8(record.target).contains(QChar::ReplacementCharacter);
    return plausible ? record.target : QByteArray();
}

int renameWithoutReplacing(int dirFd, const char *from, const char *to)
{
    if (::renameat2(dirFd, from, dirFd, to, RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // A file system that cannot promise it: a second name, then the first one goes.
    if (::linkat(dirFd, from, dirFd, to, 0) != 0)
        return errno;
    return ::unlinkat(dirFd, from, 0) == 0 ? 0 : errno;
}

} // namespace parts

QByteArray tailDigest(int fd, qint64 from, qint64 size)
{
    if (from < 0 || from > size)
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(number<quint64>(quint64(size - from)));
    const qint64 length = size - from;
    const auto add = [&](qint64 offset, qint64 count) {
        QByteArray bytes;
        if (FileIo::readExactly(fd, count, offset, &bytes) != 0)
            return false;
        hash.addData(bytes);
        return true;
    };
    const bool read = length <= 2 * kTailSample ? add(from, length)
                                                : add(from, kTailSample) && add(size - kTailSample, kTailSample);
    return read ? hash.result() : QByteArray();
}

QByteArray encode(const Record &record)
{
    QByteArray fields;
    fields.reserve(6 * kFieldHeaderSize + record.target.size() + 2 * record.oldBytes.size() + 16 + record.tail.size());
    appendField(fields, Field::target, record.target);
    appendField(fields, Field::inode, number<quint64>(record.inode));
    appendField(fields, Field::size, number<quint64>(quint64(record.size)));
    appendField(fields, Field::tail, record.tail);
    appendField(fields, Field::oldBytes, record.oldBytes);
    appendField(fields, Field::newBytes, record.newBytes);
    QByteArray out;
    out.reserve(kHeaderSize + fields.size() + kChecksumSize);
    out.append(kMagic, 4);
    append<quint32>(out, kVersion);
    append<quint64>(out, quint64(fields.size()));
    out.append(fields);
    out.append(checksum(out));
    return out;
}

std::optional<Record> decode(const QByteArray &bytes)
{
    if (bytes.size() < kHeaderSize || !bytes.startsWith(QByteArrayView(kMagic, 4)))
        return std::nullopt;
    std::optional<Record> record;
    if (at<quint32>(bytes, 4) == kVersion1) {
        record = decodeVersion1(bytes);
    } else if (at<quint32>(bytes, 4) == kVersion) {
        const quint64 length = at<quint64>(bytes, 8);
        if (length > quint64(bytes.size()))
            return std::nullopt;
        const qsizetype body = kHeaderSize + qsizetype(length);
        const qsizetype end = body + kChecksumSize;
        if (bytes.size() != end && bytes.size() != end + kNoteSize)
            return std::nullopt;
        if (checksum(QByteArrayView(bytes.constData(), body)) != bytes.mid(body, kChecksumSize))
            return std::nullopt;
        Record fields;
        if (bytes.size() > end) {
            const QByteArray note = bytes.mid(end);
            if (note == QByteArray(kWrittenNote, kNoteSize))
                fields.written = true;
            else if (note != QByteArray(kNoteSize, '\0')) // a note begun but not on disk is no note
                return std::nullopt;
        }
        if (!readFields(bytes, kHeaderSize, body, &fields, true))
            return std::nullopt;
        record = std::move(fields);
    }
    if (!record || !isPlausible(*record))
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
    if (!create || makeFolder(path) != 0)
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
        const QByteArray name = randomName(dir, kPartSuffix);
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
        // that took it first removes it as a save that never began.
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

int seal(QByteArray *path)
{
    if (!path->endsWith(kPartSuffix))
        return EINVAL;
    const QByteArray sealed = withSuffix(*path, kPartSuffix, kJournalSuffix);
    setLive(sealed, true);
    if (const int e = renameWithoutReplacing(AT_FDCWD, path->constData(), sealed.constData())) {
        setLive(sealed, false);
        return e;
    }
    setLive(*path, false);
    *path = sealed;
    return 0;
}

int markWritten(int fd, qint64 recordSize, bool written)
{
    if (written)
        return FileIo::writeAllAt(fd, kWrittenNote, kNoteSize, recordSize);
    struct stat status {};
    if (::fstat(fd, &status) != 0)
        return errno;
    return status.st_size > recordSize ? FileIo::writeAllAt(fd, QByteArray(kNoteSize, '\0').constData(), kNoteSize, recordSize) : 0;
}

void setLive(const QByteArray &path, bool live)
{
    g_live.set(path, live);
}

namespace parts {

bool isLive(const QByteArray &path)
{
    return g_live.contains(path);
}

} // namespace parts

} // namespace TagJournal
