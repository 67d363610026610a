#pragma once

#include <QByteArray>
#include <QList>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// Image decoding and encoding for the core, which links no GUI library. The Qt
// implementation (platform/qt/QtImageCodec) installs itself at start-up; without it
// nothing decodes.
namespace ImageCodec {

struct Implementation {
    std::function<bool(const QByteArray &data)> canDecode;
    // Re-encodes the decoded picture; none when it does not decode or encode.
    std::function<std::optional<QByteArray>(const QByteArray &data)> toPng;
    std::function<std::optional<QByteArray>(const QByteArray &data, int quality)> toJpeg;
    // The size an image file's header gives (turned by its orientation); invalid when
    // the file is not a picture that decodes here.
    std::function<QSize(const QString &path)> imageSize;
    // The sizes in points of a PDF document's pages, in order; empty when the file is
    // not a PDF that opens here (damaged, or locked by a password).
    std::function<QList<QSizeF>(const QString &path)> documentPageSizes;
    // The text of each page asked for, in the order asked (empty for a page without
    // text or that the document does not have); nothing when the file does not open.
    std::function<QStringList(const QString &path, const QList<int> &pages)> documentPageTexts;
};

void install(Implementation implementation);

bool canDecode(const QByteArray &data);
std::optional<QByteArray> toPng(const QByteArray &data);
// quality 0..100
std::optional<QByteArray> toJpeg(const QByteArray &data, int quality);
// Any thread; reads the header only.
QSize imageSize(const QString &path);
// Any thread; opens the document (slow for a large one: meant for worker threads).
QList<QSizeF> documentPageSizes(const QString &path);
// Any thread; opens the document and reads the pages' text layers (worker threads).
QStringList documentPageTexts(const QString &path, const QList<int> &pages);

} // namespace ImageCodec
