#include "platform/ZipSource.h"

#include "platform/PosixFiles.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

QString openFailure(zip_error_t *error)
{
    switch (zip_error_code_zip(error)) {
    case ZIP_ER_NOZIP: return QStringLiteral("it isn’t a ZIP archive");
    case ZIP_ER_MULTIDISK: return QStringLiteral("it is one part of a split archive");
    case ZIP_ER_EXISTS: return QStringLiteral("it holds two entries with the same name");
    case ZIP_ER_MEMORY: return QStringLiteral("there isn’t enough memory");
    case ZIP_ER_READ:
    case ZIP_ER_SEEK: return QStringLiteral("it couldn’t be read (%1)").arg(QString::fromUtf8(zip_error_strerror(error)));
    default: return QStringLiteral("it is damaged (%1)").arg(QString::fromUtf8(zip_error_strerror(error)));
    }
}

bool sameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size
        && a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

} // namespace

ZipSource::~ZipSource()
{
    if (m_zip)
        zip_discard(m_zip);
}

std::unique_ptr<ZipSource> ZipSource::open(const QByteArray &path, const struct stat *sameAs, bool checkConsistency,
                                           QString *why)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        *why = err == ENOENT ? QStringLiteral("it doesn’t exist")
             : (err == EACCES || err == EPERM) ? QStringLiteral("you don’t have permission to read it")
                                               : QStringLiteral("it couldn’t be read (%1)").arg(qt_error_string(err));
        return nullptr;
    }
    std::unique_ptr<ZipSource> source(new ZipSource);
    if (fstat(fd, &source->m_stat) != 0 || !S_ISREG(source->m_stat.st_mode)) {
        close(fd);
        *why = QStringLiteral("it isn’t a ZIP archive");
        return nullptr;
    }
    if (sameAs && !sameFile(*sameAs, source->m_stat)) {
        close(fd);
        *why = QStringLiteral("the archive changed while it was being extracted");
        return nullptr;
    }
    FILE *file = fdopen(fd, "rb");
    if (!file) {
        close(fd);
        *why = QStringLiteral("there isn’t enough memory");
        return nullptr;
    }
    // Entries are read in small pieces; a larger buffer saves system calls.
    setvbuf(file, nullptr, _IOFBF, 256 * 1024);
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *src = zip_source_filep_create(file, 0, -1, &error);
    if (!src) {
        fclose(file);
        *why = openFailure(&error);
        zip_error_fini(&error);
        return nullptr;
    }
    source->m_zip = zip_open_from_source(src, ZIP_RDONLY | (checkConsistency ? ZIP_CHECKCONS : 0), &error);
    if (!source->m_zip) {
        zip_source_free(src); // closes the file
        *why = openFailure(&error);
        zip_error_fini(&error);
        return nullptr;
    }
    zip_error_fini(&error);
    return source;
}

namespace ZipErrors {

QString extractionFailed(const QString &archiveName, const QString &why)
{
    return QStringLiteral("“%1” couldn’t be extracted because %2.").arg(archiveName, why);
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
