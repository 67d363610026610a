/*
 * Turns each non-empty list of file names from the manager's playbackFailed into one notice. raise
 * sets the text, shows the notice, bumps the serial and restarts the hide timer, so a newer
 * failure replaces the text and restarts the countdown. dismiss, whether from the timer or the
 * view, hides the notice and signals only if it was shown.
 */
#include "nowplaying/PlaybackNotice.h"

#include "platform/Bundle.h"

PlaybackNotice::PlaybackNotice(QObject *parent)
    : QObject(parent)
{
    m_hide.setSingleShot(true);
    m_hide.setInterval(kShownFor);
    connect(&m_hide, &QTimer::timeout, this, &PlaybackNotice::dismiss);
}

void PlaybackNotice::setMediaPlayer(MediaPlayerManager *manager)
{
    if (m_manager == manager)
        return;
    if (m_manager)
        disconnect(m_manager, nullptr, this, nullptr);
    m_manager = manager;
    if (manager)
        connect(manager, &MediaPlayerManager::playbackFailed, this, &PlaybackNotice::raise);
    Q_EMIT mediaPlayerChanged();
}

QString PlaybackNotice::textFor(const QStringList &fileNames)
{
    const Bundle &bundle = Bundle::main();
    // An empty list yields an empty name, so cases 0 and 1 share the single-file text.
    const QString first = fileNames.value(0);
    switch (fileNames.size()) {
    case 0:
    case 1:
        return bundle.localizedString(QStringLiteral("NowPlaying.CannotPlay")).arg(first);
    case 2:
        // Two files name only the first one; the key's text stands for the other.
        return bundle.localizedString(QStringLiteral("NowPlaying.CannotPlay.Two")).arg(first);
    default:
        // In one pass: a "%2" in a file's name stays as it is.
        return bundle.localizedString(QStringLiteral("NowPlaying.CannotPlay.More"))
            .arg(first, QString::number(fileNames.size() - 1));
    }
}

void PlaybackNotice::raise(const QStringList &fileNames)
{
    if (fileNames.isEmpty())
        return;
    m_text = textFor(fileNames);
    m_isShown = true;
    // Bumped even when the text repeats, so a view can tell a fresh failure from the notice it
    // already shows.
    ++m_serial;
    m_hide.start();
    Q_EMIT changed();
}

void PlaybackNotice::dismiss()
{
    // Stopping the timer first means a notice closed by hand leaves no pending timeout behind.
    m_hide.stop();
    if (!m_isShown)
        return;
    m_isShown = false;
    Q_EMIT changed();
}
