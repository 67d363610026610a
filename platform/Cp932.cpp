#include "platform/Cp932.h"

namespace Cp932 {

namespace {
int leadIndex(unsigned char b)
{
    if (b >= 0x81 && b <= 0x9F)
        return b - 0x81;
    if (b >= 0xE0 && b <= 0xFC)
        return b - 0xE0 + 31;
    return -1;
}
} // namespace

std::optional<QString> decode(QByteArrayView bytes)
{
    QString out;
    out.resize(bytes.size());
    char16_t *dst = reinterpret_cast<char16_t *>(out.data());
    qsizetype n = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80) {
            dst[n++] = b;
        } else if (b >= 0xA1 && b <= 0xDF) {
            dst[n++] = char16_t(0xFF61 + (b - 0xA1));
        } else if (const int lead = leadIndex(b); lead >= 0 && i + 1 < bytes.size()) {
            const auto t = static_cast<unsigned char>(bytes[++i]);
            if (t < 0x40 || t > 0xFC)
                return std::nullopt;
            const char16_t u = kDoubleByte[lead * kTrailCount + (t - 0x40)];
            if (u == 0)
                return std::nullopt;
            dst[n++] = u;
        } else {
            return std::nullopt; // 0x80, 0xA0, 0xFD..0xFF, or a lead byte at the end
        }
    }
    out.truncate(n);
    return out;
}

} // namespace Cp932
