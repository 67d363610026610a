#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

namespace DecimalNumber {

// An optional '+' or '-' followed by one or more decimal digits, nothing else, within
// the range of a signed 64-bit integer. Decimal digits of any script count as their
// value ("２０２４" is 2024, Arabic-Indic and Devanagari digits too), so a number typed
// with another keyboard is not silently dropped; other numerals (circled digits,
// fractions) are not decimal digits.
std::optional<qint64> parse(const QString &text);

} // namespace DecimalNumber
