#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <optional>

// The values of one or several tags with the numeric fields as integers: the
// accumulator in which reading builds the first file's values and merges the others.
// Read from a file, the six text fields are never none (a missing value is empty
// text); none in a text field means the files disagree. The numbers are none both
// when the file lacks them and when the files disagree.
struct TagTyped
{
    std::optional<QByteArray> albumArt;
    std::optional<QString> title;
    std::optional<QString> artist;
    std::optional<QString> album;
    std::optional<QString> albumArtist;
    std::optional<QString> genre;
    std::optional<QString> composer;
    std::optional<qint64> year;
    std::optional<qint64> track;      // the track's part, never the total
    std::optional<qint64> discNumber; // the disc's part, never the total
};
