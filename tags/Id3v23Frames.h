#pragma once

#include "tags/TagSnapshot.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// An encoded picture ready for an APIC frame.
struct EncodedPicture
{
    QString mimeType; // "image/png" or "image/jpeg"
    QByteArray data;
    bool operator==(const EncodedPicture &) const = default;
};

// The strings of one text frame: the one text the editor shows or the user typed, or
// the several values a frame held, written separated by zero characters.
struct TextValues
{
    TextValues(const QString &text) : values{text} {} // NOLINT: a text is one value
    explicit TextValues(QStringList several) : values(std::move(several)) {}
    QStringList values;
    bool operator==(const TextValues &) const = default;
};

// The frames of a tag the editor writes; a field that is none gives no frame.
struct Id3v23Frames
{
    std::optional<TextValues> album;       // TALB
    std::optional<TextValues> albumArtist; // TPE2
    std::optional<TextValues> artist;      // TPE1
    std::optional<TextValues> title;       // TIT2
    std::optional<TextValues> genre;       // TCON, the strings as written ("(17)Rock")
    std::optional<TagPosition> track;   // TRCK
    std::optional<EncodedPicture> frontCover; // APIC, picture type 3
    // The old front cover as it was, written in frontCover's place when that is none.
    std::optional<TagFrame> keptFrontCover;
    std::optional<TextValues> composer;    // TCOM
    std::optional<TagPosition> disc;    // TPOS
    std::optional<qint64> year;         // TYER
    // Old frames written as they were in their field's place, each where the field
    // above is none: the fields a save leaves as the file shows them.
    TagFieldFrames kept;
    // The old tag's other frames, written after the ten as they are.
    QList<TagFrame> otherFrames;

    bool operator==(const Id3v23Frames &) const = default;
    bool isEmpty() const
    {
        return !album && !albumArtist && !artist && !title && !genre && !track && !frontCover && !keptFrontCover
            && !composer && !disc && !year && kept == TagFieldFrames() && otherFrames.isEmpty();
    }
};
