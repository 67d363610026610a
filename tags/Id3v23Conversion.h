#pragma once

#include "tags/TagSnapshot.h"

#include <QByteArrayView>
#include <QStringList>
#include <optional>

// Frames of a version 2.2, 2.3 or 2.4 tag in the form a version 2.3 tag holds them,
// as far as the standard allows: v2.2 three-letter ids become their v2.3 ids, text
// in encodings 2 and 3 becomes UTF-16 with a byte-order mark, v2.4 status flags take
// their v2.3 places, TDOR becomes TORY and TIPL and TMCL become IPLS. A frame v2.3
// cannot hold gives none.
namespace Id3v23Conversion {

// `content`: a v2.3 frame's content as stored; a v2.4 frame's with unsynchronisation
// and the data-length indicator undone. A v2.3 frame that is compressed, encrypted or
// grouped is copied as it is; a v2.4 one is dropped (its flags have no v2.3 form that
// we can honour). An APIC or PIC comes without its picture bytes, which the caller
// adds as the frame's tail.
std::optional<TagFrame> convert(int version, QByteArrayView id, quint16 flags, QByteArrayView content);

// The v2.3 id of a frame of a tag of this version; empty when v2.3 has none.
QByteArray idIn23(int version, QByteArrayView id);

// A text frame holding the values: ISO-8859-1 when they allow, else UTF-16.
TagFrame textFrame(const QByteArray &id, const QStringList &values);

// TDAT ("DDMM") and TIME ("HHMM") of a v2.4 time stamp, where it gives them.
QList<TagFrame> dateAndTime(const QString &stamp);

} // namespace Id3v23Conversion
