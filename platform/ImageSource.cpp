#include "platform/ImageSource.h"

#include "platform/PictureVersions.h"
#include "platform/PosixFiles.h"

namespace ImageSource {

namespace {

constexpr auto kEncoding = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

QLatin1StringView kindName(Kind kind)
{
    switch (kind) {
    case Kind::file: return QLatin1StringView("file");
    case Kind::artwork: return QLatin1StringView("artwork");
    case Kind::memory: return QLatin1StringView("memory");
    }
    return {};
}

QString prefix(Kind kind)
{
    return QStringLiteral("image://") + QLatin1StringView(providerId) + QLatin1Char('/') + kindName(kind) + QLatin1Char('/');
}

} // namespace

QString url(Kind kind, const QString &path)
{
    const QByteArray bytes = PosixFiles::nativePath(path);
    if (bytes.isEmpty())
        return {};
    QString out = prefix(kind) + QString::fromLatin1(bytes.toBase64(kEncoding));
    // "." is no base64url character: what follows it is the version.
    if (const quint64 version = PictureVersions::of(path))
        out += QLatin1Char('.') + QString::number(version);
    return out;
}

QString memory(const QString &key)
{
    return key.isEmpty() ? QString() : prefix(Kind::memory) + key;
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
    else if (name == kindName(Kind::memory))
        return id.size() > slash + 1 ? std::optional(Request{Kind::memory, id.mid(slash + 1)}) : std::nullopt;
    else
        return std::nullopt;
    QStringView encoded = QStringView(id).mid(slash + 1);
    if (const qsizetype dot = encoded.indexOf(QLatin1Char('.')); dot >= 0)
        encoded = encoded.left(dot);
    const auto decoded = QByteArray::fromBase64Encoding(encoded.toLatin1(),
                                                        kEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty())
        return std::nullopt;
    return Request{kind, PosixFiles::pathFromNative(decoded.decoded)};
}

} // namespace ImageSource
