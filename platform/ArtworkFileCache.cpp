#include "platform/ArtworkFileCache.h"

#include "platform/ImageCodec.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QMutex>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

constexpr int kKeptFiles = 16;
QMutex g_mutex;

// The file name extension for the image's format, by its first bytes.
QString extensionFor(const QByteArray &image)
{
    if (image.startsWith("\x89PNG"))
        return QStringLiteral("png");
    if (image.startsWith("\xFF\xD8\xFF"))
        return QStringLiteral("jpg");
    if (image.startsWith("GIF8"))
        return QStringLiteral("gif");
    if (image.startsWith("RIFF") && image.mid(8, 4) == "WEBP")
        return QStringLiteral("webp");
    if (image.startsWith("BM"))
        return QStringLiteral("bmp");
    const QByteArray head = image.left(256).trimmed();
    if (head.startsWith("<svg") || (head.startsWith("<?xml") && head.contains("<svg")))
        return QStringLiteral("svg");
    return {};
}

void dropOldFiles(QDir &dir)
{
    const QFileInfoList files = dir.entryInfoList(QDir::Files, QDir::Time);
    for (qsizetype i = kKeptFiles; i < files.size(); ++i)
        QFile::remove(files[i].filePath());
}

} // namespace

namespace ArtworkFileCache {

QString folder()
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/artwork");
}

QString store(const QByteArray &image)
{
    if (image.isEmpty())
        return {};
    QByteArray data = image;
    QString extension = extensionFor(data);
    if (extension.isEmpty()) {
        // Some other format the decoder knows: keep it as PNG, which every viewer reads.
        const auto png = ImageCodec::toPng(data);
        if (!png)
            return {};
        data = *png;
        extension = QStringLiteral("png");
    }

    QMutexLocker lock(&g_mutex);
    QDir dir(folder());
    if (!dir.mkpath(QStringLiteral(".")))
        return {};
    const QString name = QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha1).toHex())
        + QLatin1Char('.') + extension;
    const QString path = dir.filePath(name);
    if (QFile::exists(path)) {
        // Touch it, so it counts as recent.
        QFile file(path);
        if (file.open(QIODevice::ReadWrite))
            file.setFileTime(QDateTime::currentDateTime(), QFileDevice::FileModificationTime);
        return path;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
        return {};
    dropOldFiles(dir);
    return path;
}

} // namespace ArtworkFileCache
