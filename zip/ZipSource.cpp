#include "zip/ZipSource.h"

#include "platform/FileIo.h"
#include "platform/PosixFiles.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

std::function<void()> &openGate()
{
    static std::function<void()> gate;
    return gate;
}

QString openFailure(zip_error_t *error)
{
    switch (zip_error_code_zip(error)) {
    case ZIP_ER_NOZIP: return QStringLiteral("it isn’t a ZIP archive");
    case ZIP_ER_MULTIDISK: return QStringLiteral("it is one part of a split archive");
    case ZIP_ER_MEMORY: return QStringLiteral("there isn’t enough memory");
    case ZIP_ER_READ:
    case ZIP_ER_SEEK: return QStringLiteral("it couldn’t be read (%1)").arg(QString::fromUtf8(zip_error_strerror(error)));
    default: return QStringLiteral("it is damaged (%1)").arg(QString::fromUtf8(zip_error_strerror(error)));
    }
}

// libzip's data source over positioned reads of the shared file. Entry data is
// asked for in small pieces; reading ahead saves most of the system calls.
struct Reader {
    static constexpr qint64 kReadAhead = 128 * 1024;
    std::shared_ptr<ZipArchiveFile> file;
    qint64 position = 0;
    std::vector<char> buffer = std::vector<char>(size_t(kReadAhead));
    qint64 bufferStart = 0;
    qint64 bufferSize = 0;
    zip_error_t error;
    // While an open that may give up is running: asked before each read.
    const std::function<bool()> *giveUp = nullptr;
    bool gaveUp = false;

    bool readAt(char *out, qint64 offset, qint64 length, qint64 *done)
    {
        *done = FileIo::readAt(file->fd(), out, length, offset);
        if (*done < 0) {
            zip_error_set(&error, ZIP_ER_READ, errno);
            return false;
        }
        return true;
    }

    zip_int64_t read(char *out, qint64 length)
    {
        length = std::min(length, file->size() - position);
        if (length <= 0)
            return 0;
        if (position >= bufferStart && position + length <= bufferStart + bufferSize) {
            std::memcpy(out, buffer.data() + (position - bufferStart), size_t(length));
            position += length;
            return length;
        }
        qint64 done = 0;
        if (length >= kReadAhead) {
            if (!readAt(out, position, length, &done))
                return -1;
        } else {
            if (!readAt(buffer.data(), position, kReadAhead, &bufferSize))
                return -1;
            bufferStart = position;
            done = std::min(length, bufferSize);
            std::memcpy(out, buffer.data(), size_t(done));
        }
        position += done;
        return done;
    }

    static zip_int64_t callback(void *self, void *data, zip_uint64_t length, zip_source_cmd_t command)
    {
        auto *r = static_cast<Reader *>(self);
        switch (command) {
        case ZIP_SOURCE_OPEN:
            r->position = 0;
            return 0;
        case ZIP_SOURCE_READ:
            if (r->giveUp) {
                if (openGate())
                    openGate()();
                if ((*r->giveUp)()) {
                    r->gaveUp = true;
                    zip_error_set(&r->error, ZIP_ER_CANCELLED, 0);
                    return -1;
                }
            }
            return r->read(static_cast<char *>(data), qint64(std::min<zip_uint64_t>(length, 1u << 30)));
        case ZIP_SOURCE_CLOSE:
            return 0;
        case ZIP_SOURCE_STAT: {
            auto *st = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &r->error);
            if (!st)
                return -1;
            zip_stat_init(st);
            st->size = zip_uint64_t(r->file->size());
            st->valid |= ZIP_STAT_SIZE;
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&r->error, data, length);
        case ZIP_SOURCE_FREE:
            zip_error_fini(&r->error);
            delete r;
            return 0;
        case ZIP_SOURCE_SEEK: {
            const zip_int64_t to = zip_source_seek_compute_offset(zip_uint64_t(r->position), zip_uint64_t(r->file->size()),
                                                                   data, length, &r->error);
            if (to < 0)
                return -1;
            r->position = to;
            return 0;
        }
        case ZIP_SOURCE_TELL:
            return r->position;
        case ZIP_SOURCE_ACCEPT_EMPTY:
            return 0; // an empty file is no archive
        case ZIP_SOURCE_SUPPORTS:
            return ZIP_SOURCE_SUPPORTS_SEEKABLE | zip_source_make_command_bitmap(ZIP_SOURCE_ACCEPT_EMPTY, -1);
        default:
            zip_error_set(&r->error, ZIP_ER_OPNOTSUPP, 0);
            return -1;
        }
    }
};

// Why the archive cannot be opened, in the words of the extraction's message.
QString unopenable(int error)
{
    switch (error) {
    case ENOENT: return QStringLiteral("it doesn’t exist");
    case ENOTDIR: return QStringLiteral("a part of its path isn’t a folder");
    case EACCES:
    case EPERM: return QStringLiteral("you don’t have permission to read it");
    case EISDIR: return QStringLiteral("it is a folder");
    case ELOOP: return QStringLiteral("its symbolic links lead in a loop");
    case PosixFiles::kNotRegularFile: return QStringLiteral("it isn’t a regular file");
    default: return QStringLiteral("it couldn’t be read (%1)").arg(qt_error_string(error));
    }
}

} // namespace

std::shared_ptr<ZipArchiveFile> ZipArchiveFile::open(const QString &path, QString *why)
{
    std::shared_ptr<ZipArchiveFile> file(new ZipArchiveFile);
    int err = 0;
    file->m_file = FileHandle::openRegularFile(path, &err);
    if (!file->m_file.isValid()) {
        *why = unopenable(err);
        return nullptr;
    }
    struct stat st;
    if (fstat(file->m_file.fd(), &st) != 0) {
        *why = unopenable(errno);
        return nullptr;
    }
    file->m_size = qint64(st.st_size);
    return file;
}

ZipSource::~ZipSource()
{
    if (m_zip)
        zip_discard(m_zip);
}

std::unique_ptr<ZipSource> ZipSource::open(std::shared_ptr<ZipArchiveFile> file, QString *why)
{
    bool abandoned = false;
    return openUnlessGivenUp(std::move(file), {}, &abandoned, why);
}

void ZipSource::holdOpensThatMayGiveUp(std::function<void()> gate)
{
    openGate() = std::move(gate);
}

std::unique_ptr<ZipSource> ZipSource::openUnlessGivenUp(std::shared_ptr<ZipArchiveFile> file,
                                                        const std::function<bool()> &giveUp, bool *abandoned,
                                                        QString *why)
{
    *abandoned = false;
    auto *reader = new Reader;
    if (giveUp)
        reader->giveUp = &giveUp;
    reader->file = std::move(file);
    zip_error_init(&reader->error);
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *src = zip_source_function_create(&Reader::callback, reader, &error);
    if (!src) {
        zip_error_fini(&reader->error);
        delete reader;
        *why = openFailure(&error);
        zip_error_fini(&error);
        return nullptr;
    }
    std::unique_ptr<ZipSource> source(new ZipSource);
    source->m_zip = zip_open_from_source(src, ZIP_RDONLY, &error);
    if (!source->m_zip) {
        *abandoned = reader->gaveUp;
        zip_source_free(src); // frees the reader
        *why = openFailure(&error);
        zip_error_fini(&error);
        return nullptr;
    }
    // Entry data is read in full once the handle is open.
    reader->giveUp = nullptr;
    zip_error_fini(&error);
    return source;
}

namespace ZipErrors {

QString extractionFailed(const QString &archiveName, const QString &why)
{
    return QStringLiteral("“%1” couldn’t be extracted because %2.").arg(archiveName, why);
}

QString cancelled()
{
    return QStringLiteral("the extraction was cancelled");
}

QString entryDamaged(const QString &entry, zip_error_t *error)
{
    switch (zip_error_code_zip(error)) {
    case ZIP_ER_CRC: return QStringLiteral("the entry “%1” is damaged (its checksum doesn’t match)").arg(entry);
    case ZIP_ER_COMPNOTSUPP:
        return QStringLiteral("the entry “%1” is compressed with a method that isn’t supported").arg(entry);
    case ZIP_ER_ENCRNOTSUPP:
    case ZIP_ER_NOPASSWD:
    case ZIP_ER_WRONGPASSWD: return QStringLiteral("the entry “%1” is encrypted").arg(entry);
    default:
        return QStringLiteral("the entry “%1” is damaged (%2)").arg(entry, QString::fromUtf8(zip_error_strerror(error)));
    }
}

} // namespace ZipErrors
