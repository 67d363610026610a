#include "platform/ImageSource.h"

#include "platform/PosixFiles.h"

namespace ImageSource {

namespace {

constexpr auto kEncoding = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

QLatin1StringView kindName(Kind kind)
{
    return kind == Kind::file ? QLatin1StringView("file") : QLatin1StringView("artwork");
}

} // namespace

QString url(Kind kind, const QString &path)
{
    const QByteArray bytes = PosixFiles::nativePath(path);
    if (bytes.isEmpty())
        return {};
    return QStringLiteral("image://") + QLatin1StringView(providerId) + QLatin1Char('/') + kindName(kind)
        + QLatin1Char('/') + QString::fromLatin1(bytes.toBase64(kEncoding));
}

std::optional<Request> parse(const QString &id)
{
    const qsizetype slash = id.indexOf(QLatin1Char('/'));
    if (slash < 0)
        return std::nullopt;
    const QStringView name = QStringView(id).left(slash);
    Kind kind;
    if (name == kindName(Kind::file))
        kind = Kind::file;
    else if (name == kindName(Kind::artwork))
        kind = Kind::artwork;
    else
        return std::nullopt;
    const auto decoded = QByteArray::fromBase64Encoding(id.mid(slash + 1).toLatin1(),
                                                        kEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty())
        return std::nullopt;
    return Request{kind, PosixFiles::pathFromNative(decoded.decoded)};
}

} // namespace ImageSource
