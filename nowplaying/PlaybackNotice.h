#pragma once

#include "managers/MediaPlayerManager.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

// The short notice that names a file the player could not play: one per action that
// met failures, however many entries it passed over. It hides itself after a while,
// or when closed; a newer failure replaces it.
class PlaybackNotice : public QObject
{
    Q_OBJECT
    Q_PROPERTY(MediaPlayerManager *mediaPlayer READ mediaPlayer WRITE setMediaPlayer NOTIFY mediaPlayerChanged)
    Q_PROPERTY(QString text READ text NOTIFY changed)
    Q_PROPERTY(bool isShown READ isShown NOTIFY changed)
    // Counts the notices raised, so that a view can tell a new one from the same one.
    Q_PROPERTY(int serial READ serial NOTIFY changed)

public:
    static constexpr int kShownFor = 8000; // ms: long enough to read a file's name twice

    explicit PlaybackNotice(QObject *parent = nullptr);

    MediaPlayerManager *mediaPlayer() const { return m_manager; }
    void setMediaPlayer(MediaPlayerManager *manager);
    QString text() const { return m_text; }
    bool isShown() const { return m_isShown; }
    int serial() const { return m_serial; }
    // For tests: the timer that hides the notice.
    QTimer *hideTimer() { return &m_hide; }

    Q_INVOKABLE void dismiss();
    // The text for the files of one action (at least one).
    static QString textFor(const QStringList &fileNames);

Q_SIGNALS:
    void mediaPlayerChanged();
    void changed();

private:
    void raise(const QStringList &fileNames);

    QPointer<MediaPlayerManager> m_manager;
    QString m_text;
    bool m_isShown = false;
    int m_serial = 0;
    QTimer m_hide;
};
