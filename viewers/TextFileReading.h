#pragma once

#include <QByteArrayView>
#include <QString>
#include <optional>

// How the text viewer reads a file. A file that starts with a byte order mark is read
// by it, and one whose bytes are valid UTF-8 holding a multi-byte sequence as UTF-8:
// most such text is valid Shift JIS as well, but means nothing there. Every other file
// is read as Shift JIS (code page 932) first, then with the default reading, which
// takes a byte order mark for UTF-8, UTF-16 or UTF-32 and otherwise strict UTF-8.
// Nothing replaces a bad byte: a file that is valid in neither fails, and only that
// second failure is described.
namespace TextFileReading {

struct Result {
    std::optional<QString> text;
    // The second attempt's failure, when both failed.
    QString failure;
};

Result read(const QString &path);

// The default reading of bytes already in memory; none when they are not valid text.
std::optional<QString> decodeDefault(QByteArrayView bytes);

} // namespace TextFileReading
