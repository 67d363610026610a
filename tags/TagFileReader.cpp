#include "tags/TagFileReader.h"

#include "platform/FileErrors.h"
#include "platform/FileHandle.h"
#include "platform/FileIo.h"
#include "platform/PosixFiles.h"
#include "platform/WorkThreads.h"
#include "tags/Id3v2Header.h"
#include "tags/Id3v2Parser.h"

#include <QThreadPool>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <taglib/mpegfile.h>
#include <taglib/tbytevectorstream.h>

namespace {

using FileErrors::Action;
using TagFileReader::FileStamp;
using TagFileReader::Result;

Result failed(QString error)
{
    Result result;
    result.error = std::move(error);
    return result;
}

// Without a tag, only MPEG audio at the start makes it an MP3 file; anything else
// would be changed by the empty tag the editor writes into an untagged file. The
// audio library's check looks at the first kilobyte and the frame after the first
// one it finds, which the first 8 KiB always hold.
bool startsWithMpegAudio(int fd)
{
    QByteArray head(8192, '\0');
    const qint64 got = FileIo::readAt(fd, head.data(), head.size(), 0);
    if (got <= 0)
        return false;
    TagLib::ByteVectorStream stream(TagLib::ByteVector(head.constData(), uint(got)));
    return TagLib::MPEG::File::isSupported(&stream);
}

} // namespace

namespace TagFileReader {

Result read(const QString &path, bool withPictures)
{
    int error = 0;
    const FileHandle file = FileHandle::openRegularFile(path, &error);
    if (!file.isValid())
        return failed(FileErrors::describe(error, path, Action::read));
    struct stat status {};
    if (::fstat(file.fd(), &status) != 0)
        return failed(FileErrors::describe(errno, path, Action::read));

    QByteArray head(Id3v2Header::headerSize, '\0');
    const qint64 got = FileIo::readAt(file.fd(), head.data(), head.size(), 0);
    if (got < 0)
        return failed(FileErrors::describe(errno, path, Action::read));
    head.truncate(got);
    const Id3v2Header header = Id3v2Header::parse(head);
    if (header.kind == Id3v2Header::Kind::damaged || header.completeSize > status.st_size)
        return failed(FileErrors::damagedTag(path));

    Result result;
    result.stamp = FileStamp::of(status);
    if (header.kind == Id3v2Header::Kind::none) {
        if (!startsWithMpegAudio(file.fd()))
            return failed(FileErrors::notMp3(path));
        result.kind = Result::Kind::untagged;
        return result;
    }
    QByteArray tag(header.completeSize, Qt::Uninitialized);
    const qint64 tagBytes = FileIo::readAt(file.fd(), tag.data(), tag.size(), 0);
    if (tagBytes < 0)
        return failed(FileErrors::describe(errno, path, Action::read));
    if (tagBytes != tag.size())
        return failed(FileErrors::damagedTag(path)); // shorter than a moment ago
    // A tag that cannot be read (an unknown version, say) still counts as a tag: the
    // file is not changed just by being opened in the editor, nor saved from nothing.
    result.kind = Result::Kind::tagged;
    result.snapshot = Id3v2Parser::parse(tag, withPictures);
    result.snapshot.stamp = result.stamp;
    return result;
}

void prefetch(const QStringList &paths)
{
    // A few threads of their own: each open of a file not yet in memory waits for the
    // disk, and several waits overlap. Never the work pool, where they would hold up
    // the reads they are meant to speed up.
    QThreadPool *const pool = WorkThreads::pool(WorkThreads::Pool::readAhead);
    constexpr int kHead = 256 * 1024; // the tag, and the audio frames an untagged file is checked by
    const int stride = pool->maxThreadCount();
    for (int first = 0; first < stride && first < paths.size(); ++first) {
        pool->start([paths, first, stride] {
            for (qsizetype i = first; i < paths.size(); i += stride) {
                const FileHandle file = FileHandle::openRegularFile(paths[i]);
                if (file.isValid())
                    ::posix_fadvise(file.fd(), 0, kHead, POSIX_FADV_WILLNEED);
            }
        });
    }
}

std::optional<FileStamp> stamp(const QString &path)
{
    const QByteArray native = PosixFiles::nativePath(path);
    struct stat status {};
    if (native.isEmpty() || ::stat(native.constData(), &status) != 0)
        return std::nullopt;
    return FileStamp::of(status);
}

} // namespace TagFileReader
