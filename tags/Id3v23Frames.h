#pragma once

#include "tags/TagSnapshot.h"

#include <QByteArray>
#include <QString>
#include <optional>

// An encoded picture ready for an APIC frame.
struct EncodedPicture
{
    QString mimeType; // "image/png" or "image/jpeg"
    QByteArray data;
    bool operator==(const EncodedPicture &) const = default;
};

// The frames of a tag the editor writes; a field that is none gives no frame.
struct Id3v23Frames
{
    std::optional<QString> album;       // TALB
    std::optional<QString> albumArtist; // TPE2
    std::optional<QString> artist;      // TPE1
    std::optional<QString> title;       // TIT2
    std::optional<TagGenre> genre;      // TCON
    std::optional<TagPosition> track;   // TRCK
    std::optional<EncodedPicture> frontCover; // APIC, picture type 3
    std::optional<QString> composer;    // TCOM
    std::optional<TagPosition> disc;    // TPOS
    std::optional<qint64> year;         // TYER

    bool operator==(const Id3v23Frames &) const = default;
    bool isEmpty() const
    {
        return !album && !albumArtist && !artist && !title && !genre && !track && !frontCover && !composer
            && !disc && !year;
    }
};
