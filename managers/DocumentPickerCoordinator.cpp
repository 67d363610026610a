#include "managers/DocumentPickerCoordinator.h"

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
            filters << QStringLiteral("Audio (*.mp3 *.m4a *.wav *.alac *.MP3 *.M4A *.WAV *.ALAC)");
        else if (type == QLatin1String("public.image"))
            filters << QStringLiteral("Images (*.png *.jpg *.jpeg *.tif *.tiff *.heic *.PNG *.JPG *.JPEG *.TIF *.TIFF *.HEIC)");
    }
    return filters;
}

void DocumentPickerCoordinator::didPickDocuments(const QList<QUrl> &urls)
{
    if (urls.isEmpty())
        return;
    const QUrl &first = urls.first();
    Q_EMIT documentPicked(first.isLocalFile() ? first.toLocalFile() : first.toString());
}
