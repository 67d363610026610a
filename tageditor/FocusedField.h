#pragma once

#include <QObject>
#include <optional>

namespace FocusedFieldNS {
Q_NAMESPACE
// Which text field of the tag form has keyboard focus; the raw value is the position.
enum class FocusedField { title, artist, album, albumArtist, year, trackNumber, genre, composer, discNumber };
Q_ENUM_NS(FocusedField)
} // namespace FocusedFieldNS
using FocusedFieldNS::FocusedField;

// 0 to 8 give their case; any other value none. The form's focus chain asks for the
// case after the current one, so the chain ends after discNumber.
std::optional<FocusedField> focusedFieldFromRawValue(int rawValue);
inline int rawValue(FocusedField field) { return static_cast<int>(field); }
