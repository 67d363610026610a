#pragma once

#include <QByteArrayView>
#include <QString>
#include <optional>

// Code page 932, the Windows form of Shift JIS that archivers on Japanese systems
// write: ASCII stays ASCII (0x5C is "\" and 0x7E is "~", not yen and overline),
// 0xA1..0xDF are half-width katakana, and the double-byte part holds JIS X 0208
// with the NEC and IBM extensions and the user-defined area (private use).
namespace Cp932 {

// The whole text, or none when any byte or pair is not defined (no replacement).
std::optional<QString> decode(QByteArrayView bytes);

inline constexpr int kLeadCount = 60;   // 0x81..0x9F and 0xE0..0xFC
inline constexpr int kTrailCount = 189; // 0x40..0xFC
extern const char16_t kDoubleByte[kLeadCount * kTrailCount];

} // namespace Cp932
