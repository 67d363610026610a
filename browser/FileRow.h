#pragma once

#include "model/FSFile.h"

#include <QString>
#include <functional>
#include <optional>

class QAbstractListModel;

// What a file's row shows, worked out in one place for the folder screen and the
// playlist screen: the picture (a thumbnail for MP3 files and images, the kind's icon
// otherwise), the name and the size line.
namespace FileRow {

// Thumbnails are for files whose extension is exactly "mp3" and for images.
bool qualifiesForThumbnail(const FSFile &file);
// The picture URL the row asks the image layer for: the embedded artwork of an MP3
// file (the generic album picture when it has none), an image file itself; "" for
// files that show their icon only.
QString thumbnailSource(const FSFile &file);
// Keeps a list's thumbnails in step with the files: when a save of ours rewrites
// files, the rows showing them (by `pathOf(row)`) report `role` changed, and their
// thumbnail source then names the new picture.
void followPictures(QAbstractListModel &rows, std::function<QString(int row)> pathOf, int role);
// The thumbnails are decoded at this size (pixels), whatever the row's own size.
inline constexpr int kThumbnailPixels = 100;

// The size of the file on disk, links followed; none when it cannot be read, with
// the description of the failure in *error.
std::optional<quint64> fileSize(const QString &path, QString *error = nullptr);
// The size line: the byte count in the desktop's file-size style. A file whose size
// cannot be read shows as 0 bytes and its failure is printed, each time.
QString sizeText(const QString &path);
QString formattedByteCount(quint64 bytes);

// A name fit for one line of a row or a title: bytes that are not UTF-8 and control
// characters (a line break in a name) show as U+FFFD.
QString displayName(const QString &name);

} // namespace FileRow
