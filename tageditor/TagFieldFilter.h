#pragma once

#include <QString>

// What the year, track-number, genre and disc-number fields keep of what the user
// enters. Characters are user-perceived characters (grapheme clusters), each judged
// by its first code point's Unicode properties: a number is anything with a numeric
// type (full-width, Arabic-Indic and circled digits, fractions), a letter is
// Alphabetic, white space is White_Space. Every filter is idempotent.
namespace TagFieldFilter {

enum class Kind { none, year, trackNumber, genre, discNumber };

QString apply(Kind kind, const QString &text);

// The track field's token, kept as typed by the token button.
inline constexpr char kTrackNumberToken[] = "%TRACKNUMBER%";

} // namespace TagFieldFilter
