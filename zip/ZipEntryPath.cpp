#include "zip/ZipEntryPath.h"

namespace ZipEntryPath {

std::optional<QStringList> components(const QString &name)
{
    if (name.startsWith(QLatin1Char('/')) || name.contains(QChar(u'\0')))
        return std::nullopt;
    QStringList out;
    for (const QString &part : name.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String(".."))
            return std::nullopt;
        if (part != QLatin1String("."))
            out.append(part);
    }
    return out;
}

bool linkTargetStaysInside(const QStringList &linkFolder, const QString &target)
{
    if (target.isEmpty() || target.startsWith(QLatin1Char('/')) || target.contains(QChar(u'\0')))
        return false;
    qsizetype depth = linkFolder.size();
    bool named = false;
    for (const QString &part : target.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String(".")) {
            continue;
        } else if (part == QLatin1String("..")) {
            if (named || depth == 0)
                return false;
            --depth;
        } else {
            named = true;
        }
    }
    return true;
}

} // namespace ZipEntryPath
