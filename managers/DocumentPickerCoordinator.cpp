#include "managers/DocumentPickerCoordinator.h"

#include "platform/PictureLibrary.h"
#include "platform/PosixFiles.h"
#include "platform/SystemFilePicker.h"

#include <QDir>
#include <array>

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

// What each content type offers: its label and its extensions.
struct Offer {
    QLatin1StringView type;
    QLatin1StringView label;
    const char *extensions; // separated by spaces
};
const std::array<Offer, 2> kOffers{{
    {QLatin1StringView("public.audio"), QLatin1StringView("Audio"), "mp3 m4a wav alac"},
    // What the image decoder reads.
    {QLatin1StringView("public.image"), QLatin1StringView("Images"),
     "png jpg jpeg jpe jfif tif tiff gif bmp webp heic heif"},
}};

QStringList extensionsOf(const Offer &offer)
{
    return QString::fromLatin1(offer.extensions).split(QLatin1Char(' '));
}

QStringList patterns(const Offer &offer)
{
    QStringList patterns;
    for (const QString &extension : extensionsOf(offer))
        patterns << anyCasePattern(QLatin1StringView(extension.toLatin1()));
    return patterns;
}

template <typename Fn>
void forEachOffer(const QStringList &types, Fn fn)
{
    for (const QString &type : types)
        for (const Offer &offer : kOffers)
            if (type == offer.type)
                fn(offer);
}

} // namespace

DocumentPickerCoordinator::DocumentPickerCoordinator(QObject *parent)
    : QObject(parent)
{
}

DocumentPickerCoordinator::~DocumentPickerCoordinator() = default;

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
    forEachOffer(m_allowedUTIs, [&filters](const Offer &offer) {
        filters << QString(offer.label) + QStringLiteral(" (") + patterns(offer).join(QLatin1Char(' ')) + QLatin1Char(')');
    });
    return filters;
}

QStringList DocumentPickerCoordinator::extensions() const
{
    QStringList extensions;
    forEachOffer(m_allowedUTIs, [&extensions](const Offer &offer) { extensions << extensionsOf(offer); });
    return extensions;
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

QString DocumentPickerCoordinator::startFolderPath() const
{
    return PosixFiles::pathFromFileUrl(startFolder());
}

void DocumentPickerCoordinator::didPickPath(const QString &path)
{
    if (!path.isEmpty())
        Q_EMIT documentPicked(path);
}

void DocumentPickerCoordinator::didPickDocuments(const QList<QUrl> &urls)
{
    if (urls.isEmpty())
        return;
    const QUrl &first = urls.first();
    Q_EMIT documentPicked(first.isLocalFile() ? PosixFiles::pathFromFileUrl(first) : first.toString());
}

void DocumentPickerCoordinator::present(const QString &title, const QString &acceptLabel)
{
    freeze();
    if (m_systemPick)
        return;
    const std::shared_ptr<SystemFilePicker> picker = SystemFilePicker::current();
    if (!picker) {
        Q_EMIT ownPickerNeeded();
        return;
    }
    FilePickerOptions options;
    options.title = title;
    options.acceptLabel = acceptLabel;
    options.folders = picksFolder();
    forEachOffer(m_allowedUTIs, [&options](const Offer &offer) {
        options.filters.append({QString(offer.label), patterns(offer)});
    });
    options.startFolder = startFolderPath();
    m_systemPick = picker->start(options);
    SystemFilePick *pick = m_systemPick.get();
    // Each ends the pick first: a slot may present again.
    connect(pick, &SystemFilePick::picked, this, [this](const QList<QUrl> &urls) {
        m_systemPick.release()->deleteLater();
        didPickDocuments(urls);
        Q_EMIT systemPickerClosed();
    });
    connect(pick, &SystemFilePick::cancelled, this, [this] {
        m_systemPick.release()->deleteLater();
        Q_EMIT systemPickerClosed();
    });
    connect(pick, &SystemFilePick::unavailable, this, [this] {
        m_systemPick.release()->deleteLater();
        Q_EMIT ownPickerNeeded();
    });
}
