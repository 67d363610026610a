#include "platform/ImageSource.h"

#include "platform/PictureVersions.h"
#include "platform/PosixFiles.h"

#include <algorithm>

namespace ImageSource {

namespace {

constexpr auto kEncoding = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

QLatin1StringView kindName(Kind kind)
{
    switch (kind) {
    case Kind::file: return QLatin1StringView("file");
    case Kind::artwork: return QLatin1StringView("artwork");
    case Kind::memory: return QLatin1StringView("memory");
    case Kind::backdrop: return QLatin1StringView("backdrop");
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

QString backdrop(const QString &path, int radius)
{
    const QByteArray bytes = PosixFiles::nativePath(path);
    if (bytes.isEmpty() && !path.isEmpty())
        return {};
    QString out = prefix(Kind::backdrop) + QString::number(std::max(radius, 0)) + QLatin1Char('/')
        + QString::fromLatin1(bytes.toBase64(kEncoding));
    if (const quint64 version = bytes.isEmpty() ? 0 : PictureVersions::of(path))
        out += QLatin1Char('.') + QString::number(version);
    return out;
}

QString rounded(const QString &url, int radius, bool crop)
{
    if (url.isEmpty() || radius <= 0)
        return url;
    return url + (crop ? QStringLiteral("/c") : QStringLiteral("/f")) + QString::number(radius);
}

QString roundedArtwork(const QString &path, int radius)
{
    return rounded(path.isEmpty() ? prefix(Kind::artwork) : artwork(path), std::max(radius, 1), false);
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
        kind = Kind::memory;
    else if (name == kindName(Kind::backdrop))
        kind = Kind::backdrop;
    else
        return std::nullopt;
    QStringView payload = QStringView(id).mid(slash + 1);
    int radius = 0;
    bool crop = false;
    // The corners ("/c8" or "/f8"): '/' is not in the path's alphabet.
    if (const qsizetype corners = payload.lastIndexOf(QLatin1Char('/')); kind != Kind::backdrop && corners >= 0) {
        const QStringView shape = payload.mid(corners + 1);
        bool ok = false;
        radius = shape.size() > 1 ? shape.mid(1).toInt(&ok) : 0;
        if (!ok || radius <= 0 || radius > 4096 || (shape[0] != QLatin1Char('c') && shape[0] != QLatin1Char('f')))
            return std::nullopt;
        crop = shape[0] == QLatin1Char('c');
        payload = payload.left(corners);
    }
    // A memory key is the number PictureMemory gave the bytes.
    if (kind == Kind::memory)
        return payload.isEmpty() ? std::nullopt : std::optional(Request{kind, payload.toString(), radius, crop});
    if (kind == Kind::backdrop) {
        const qsizetype end = payload.indexOf(QLatin1Char('/'));
        bool ok = false;
        radius = end > 0 ? payload.left(end).toInt(&ok) : 0;
        if (!ok || radius < 0 || radius > 1024)
            return std::nullopt;
        payload = payload.mid(end + 1);
        if (payload.isEmpty())
            return Request{kind, QString(), radius};
    }
    // An artwork without a file is the generic album's.
    if (kind == Kind::artwork && payload.isEmpty() && radius > 0)
        return Request{kind, QString(), radius, crop};
    // "." is no base64url character: what follows it is the file's version.
    if (const qsizetype dot = payload.indexOf(QLatin1Char('.')); dot >= 0)
        payload = payload.left(dot);
    const auto decoded = QByteArray::fromBase64Encoding(payload.toLatin1(),
                                                        kEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty())
        return std::nullopt;
    return Request{kind, PosixFiles::pathFromNative(decoded.decoded), radius, crop};
}

} // namespace ImageSource
