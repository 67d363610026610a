#include "platform/qt/QtImageCodec.h"

#include "platform/FileHandle.h"
#include "platform/ImageCodec.h"
#include "platform/qt/ImageDecoder.h"
#include "platform/qt/OptionalModule.h"
#include "platform/qt/modules/ModuleApi.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>

namespace {

std::optional<QByteArray> encode(const QByteArray &data, const char *format, int quality)
{
    const QImage image = ImageDecoder::decodeData(data, QSize());
    if (image.isNull())
        return std::nullopt;
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, format, quality))
        return std::nullopt;
    return out;
}

// Through Qt's PDF image reader, the one that also draws the pages: what it cannot
// open gives no pages, so the viewer never asks it for one that fails.
QList<QSizeF> documentPageSizes(const QString &path)
{
    FileHandle handle = FileHandle::openRegularFile(path);
    QFile file;
    if (!handle.isValid() || !file.open(handle.fd(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        return {};
    QImageReader reader(&file, "pdf");
    const int count = reader.imageCount();
    QList<QSizeF> sizes;
    sizes.reserve(qMax(0, count));
    for (int page = 0; page < count; ++page) {
        if (!reader.jumpToImage(page))
            return {};
        const QSize size = reader.size();
        if (size.isEmpty())
            return {};
        sizes.append(QSizeF(size));
    }
    return sizes;
}

// Through a module loaded on first use, so that the program itself links no PDF
// library (the pages are drawn by Qt's image plugin).
QStringList documentPageTexts(const QString &path, const QList<int> &pages)
{
    static const PdfTextModuleApi *const api = [] {
        const auto entry = reinterpret_cast<PdfTextModuleEntry>(OptionalModule::resolve(kPdfTextModule, kPdfTextModuleEntry));
        return entry ? entry() : nullptr;
    }();
    return api ? api->pageTexts(path, pages) : QStringList();
}

} // namespace

namespace QtImageCodec {

void install()
{
    ImageCodec::install({
        // The smallest decode tells as well as the full one whether a picture decodes.
        [](const QByteArray &data) { return !data.isEmpty() && !ImageDecoder::decodeData(data, QSize(1, 1)).isNull(); },
        [](const QByteArray &data) { return encode(data, "PNG", -1); },
        [](const QByteArray &data, int quality) { return encode(data, "JPEG", quality); },
        [](const QString &path) { return ImageDecoder::imageSize(path); },
        [](const QString &path) { return documentPageSizes(path); },
        [](const QString &path, const QList<int> &pages) { return documentPageTexts(path, pages); },
    });
}

} // namespace QtImageCodec
