#include "managers/DocumentPickerCoordinator.h"

#include "platform/PictureLibrary.h"
#include "platform/PosixFiles.h"

#include <QDir>

namespace {

// "*.[mM][pP]3": dialogs match patterns by letter case, names on disk come in any.
QString anyCasePattern(QLatin1StringView extension)
{
    QString pattern = QStringLiteral("*.");
    for (const QChar c : extension) {
        if (c.isLetter())
            pattern += QLatin1Char('[') + c.toLower() + c.toUpper() + QLatin1Char(']');
        else
            pattern += c;
    }
    return pattern;
}

QString filter(const QString &label, std::initializer_list<const char *> extensions)
{
    QStringList patterns;
    for (const char *extension : extensions)
        patterns << anyCasePattern(QLatin1StringView(extension));
    return label + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

} // namespace

DocumentPickerCoordinator::DocumentPickerCoordinator(QObject *parent)
    : QObject(parent)
{
}

void DocumentPickerCoordinator::setAllowedUTIs(const QStringList &types)
{
    if (m_frozen || types == m_allowedUTIs)
        return;
    m_allowedUTIs = types;
    Q_EMIT allowedUTIsChanged();
}

bool DocumentPickerCoordinator::picksFolder() const
{
    return m_allowedUTIs.contains(QLatin1String("public.folder"));
}

QStringList DocumentPickerCoordinator::nameFilters() const
{
    QStringList filters;
    for (const QString &type : m_allowedUTIs) {
        if (type == QLatin1String("public.audio"))
            filters << filter(QStringLiteral("Audio"), {"mp3", "m4a", "wav", "alac"});
        else if (type == QLatin1String("public.image")) // what the image decoder reads
            filters << filter(QStringLiteral("Images"), {"png", "jpg", "jpeg", "jpe", "jfif", "tif", "tiff", "gif",
                                                         "bmp", "webp", "heic", "heif"});
    }
    return filters;
}

void DocumentPickerCoordinator::setStartsAtPictures(bool value)
{
    if (m_startsAtPictures == value)
        return;
    m_startsAtPictures = value;
    Q_EMIT startsAtPicturesChanged();
}

QUrl DocumentPickerCoordinator::startFolder() const
{
    // A dialog told to open at a folder that does not exist opens at the working
    // directory instead.
    const QString pictures = m_startsAtPictures ? PictureLibrary::folder() : QString();
    if (!pictures.isEmpty() && QDir().mkpath(pictures))
        return QUrl::fromLocalFile(pictures);
    return QUrl::fromLocalFile(QDir::homePath());
}

void DocumentPickerCoordinator::didPickDocuments(const QList<QUrl> &urls)
{
    if (urls.isEmpty())
        return;
    const QUrl &first = urls.first();
    Q_EMIT documentPicked(first.isLocalFile() ? PosixFiles::pathFromFileUrl(first) : first.toString());
}
