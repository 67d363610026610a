#include "viewers/CodePayload.h"

namespace CodePayload {

std::optional<QUrl> openableUrl(const QString &payload)
{
    // The payload must be the address itself: nothing trimmed, nothing repaired.
    for (QChar c : payload)
        if (c.category() == QChar::Other_Control || c.isSpace())
            return std::nullopt;
    const QUrl url(payload, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
        if (url.host().isEmpty())
            return std::nullopt;
        return url;
    }
    if (scheme == QLatin1String("mailto")) {
        if (url.path().isEmpty() || !url.host().isEmpty())
            return std::nullopt;
        return url;
    }
    return std::nullopt;
}

QString displayText(const QString &payload)
{
    QString text = payload;
    for (QChar &c : text)
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    return text.simplified();
}

} // namespace CodePayload
