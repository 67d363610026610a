#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <optional>

// The ID3v2 tag at the start of a file, as far as replacing it needs: what its first
// ten bytes say about its extent.
struct Id3v2Header
{
    enum class Kind {
        none,    // the file does not start with an ID3v2 tag
        tag,     // a tag of completeSize bytes (header, body and footer)
        damaged, // starts like a tag but the header cannot be one
    };
    Kind kind = Kind::none;
    int majorVersion = 0;
    qint64 completeSize = 0;

    static constexpr int headerSize = 10;

    // From the first bytes of a file (fewer than ten: no tag, or damaged if they
    // begin with "ID3").
    static Id3v2Header parse(const QByteArray &firstBytes);
};

// The four bytes of a 28-bit synchsafe integer (seven bits per byte); none when the
// value does not fit.
std::optional<QByteArray> synchsafe(quint32 value);
