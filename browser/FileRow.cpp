#include "browser/FileRow.h"

#include "platform/Console.h"
#include "platform/ImageSource.h"
#include "platform/PictureVersions.h"
#include "platform/PosixFiles.h"

#include <QAbstractListModel>
#include <QLocale>
#include <QSet>
#include <cerrno>
#include <sys/stat.h>

namespace FileRow {

bool qualifiesForThumbnail(const FSFile &file)
{
    return file.extension == QLatin1String("mp3") || file.type == FileType::image;
}

QString thumbnailSource(const FSFile &file)
{
    if (file.extension == QLatin1String("mp3"))
        return ImageSource::artwork(file.path);
    if (file.type == FileType::image)
        return ImageSource::file(file.path);
    return {};
}

void followPictures(QAbstractListModel &rows, std::function<QString(int row)> pathOf, int role)
{
    QObject::connect(&PictureVersions::instance(), &PictureVersions::changed, &rows,
                     [&rows, pathOf = std::move(pathOf), role](const QStringList &paths) {
                         const QSet<QString> changed(paths.cbegin(), paths.cend());
                         for (int row = 0, n = rows.rowCount(); row < n; ++row) {
                             if (changed.contains(pathOf(row))) {
                                 const QModelIndex index = rows.index(row);
                                 Q_EMIT rows.dataChanged(index, index, {role});
                             }
                         }
                     });
}

std::optional<quint64> fileSize(const QString &path, QString *error)
{
    const QByteArray native = PosixFiles::nativePath(path);
    struct stat st {};
    const int err = native.isEmpty() ? ENOENT : (::stat(native.constData(), &st) == 0 ? 0 : errno);
    if (err) {
        if (error)
            *error = PosixFiles::describe(err, PosixFiles::Action::read, PosixFiles::displayName(path));
        return std::nullopt;
    }
    return quint64(st.st_size);
}

QString sizeText(const QString &path)
{
    QString error;
    const auto size = fileSize(path, &error);
    if (!size)
        Console::printLine(error);
    return formattedByteCount(size.value_or(0));
}

QString formattedByteCount(quint64 bytes)
{
    if (bytes == 1)
        return QStringLiteral("1 byte");
    // Decimal units, as the desktop's file managers count.
    return QLocale().formattedDataSize(qint64(bytes), 1, QLocale::DataSizeSIFormat);
}

QString displayName(const QString &name)
{
    QString out = PosixFiles::displayText(name);
    for (QChar &c : out) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x7f || u == 0x2028 || u == 0x2029)
            c = QChar::ReplacementCharacter;
    }
    return out;
}

} // namespace FileRow
