#pragma once

#include <QMetaType>
#include <QObject>
#include <QString>
#include <optional>

namespace FileTypeNS {
Q_NAMESPACE
// The kind of a file. The raw value is the case name.
enum class FileType { audio, image, text, pdf, zip, notSet };
Q_ENUM_NS(FileType)
} // namespace FileTypeNS
using FileTypeNS::FileType;

QString rawValue(FileType type);
// Exactly one of the six raw values (letter case counts), otherwise none.
std::optional<FileType> fileTypeFromRawValue(const QString &raw);
// The icon asset of the kind.
QString fileTypeIcon(FileType type);

// Decoding from the text form: none and a data-corrupted description when the text
// is not a raw value.
struct FileTypeDecodeResult {
    std::optional<FileType> value;
    QString error;
};
FileTypeDecodeResult decodeFileType(const QString &encoded);
QString encodeFileType(FileType type);
