#include "model/FileType.h"

QString rawValue(FileType type)
{
    switch (type) {
    case FileType::audio: return QStringLiteral("audio");
    case FileType::image: return QStringLiteral("image");
    case FileType::text: return QStringLiteral("text");
    case FileType::pdf: return QStringLiteral("pdf");
    case FileType::zip: return QStringLiteral("zip");
    case FileType::notSet: return QStringLiteral("notSet");
    }
    return {};
}

std::optional<FileType> fileTypeFromRawValue(const QString &raw)
{
    static const FileType all[] = {FileType::audio, FileType::image, FileType::text,
                                   FileType::pdf, FileType::zip, FileType::notSet};
    for (FileType t : all)
        if (rawValue(t) == raw)
            return t;
    return std::nullopt;
}

QString fileTypeIcon(FileType type)
{
    switch (type) {
    case FileType::audio: return QStringLiteral("File.Audio");
    case FileType::image: return QStringLiteral("File.Image");
    case FileType::pdf: return QStringLiteral("File.PDF");
    case FileType::zip: return QStringLiteral("File.Archive");
    case FileType::text:
    case FileType::notSet: return QStringLiteral("File.Generic");
    }
    return QStringLiteral("File.Generic");
}

FileTypeDecodeResult decodeFileType(const QString &encoded)
{
    if (auto t = fileTypeFromRawValue(encoded))
        return {t, {}};
    return {std::nullopt,
            QStringLiteral("The data couldn’t be read because it isn’t in the correct format: "
                           "cannot initialize FileType from invalid String value %1").arg(encoded)};
}

QString encodeFileType(FileType type)
{
    return rawValue(type);
}
