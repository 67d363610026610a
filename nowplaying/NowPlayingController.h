#pragma once

#include "managers/QueueListModel.h"
#include "nowplaying/NPQueueTip.h"
#include "nowplaying/NowPlayingState.h"
#include "nowplaying/OutputDeviceModel.h"

#include <QList>
#include <QTimer>
#include <memory>

class AudioPlayer;

// The now-playing sheet: album, title and artist lines, elapsed and total time for the
// seek slider (refreshed every half second while the sheet is shown and the slider is
// not dragged), the transport and repeat controls, the output picker, the queue's
// actions and the two-step clear-queue button.
class NowPlayingController : public NowPlayingState
{
    Q_OBJECT
    Q_PROPERTY(QString albumLine READ albumLine NOTIFY linesChanged)
    Q_PROPERTY(QString artistLine READ artistLine NOTIFY linesChanged)
    // Seconds. The slider writes the elapsed time while it is dragged.
    Q_PROPERTY(double currentDuration READ currentDuration WRITE setCurrentDuration NOTIFY timesChanged)
    Q_PROPERTY(double totalDuration READ totalDuration NOTIFY timesChanged)
    Q_PROPERTY(bool isSeekbarSeeking READ isSeekbarSeeking NOTIFY seekingChanged)
    // The refresh runs while the sheet is shown.
    Q_PROPERTY(bool isShown READ isShown WRITE setShown NOTIFY shownChanged)
    Q_PROPERTY(QString repeatSymbol READ repeatSymbol NOTIFY repeatChanged)
    Q_PROPERTY(double repeatOpacity READ repeatOpacity NOTIFY repeatChanged)
    // The repeat button's accessible name: the mode it is in.
    Q_PROPERTY(QString repeatLabel READ repeatLabel NOTIFY repeatChanged)
    Q_PROPERTY(bool isClearQueueButtonConfirming READ isClearQueueButtonConfirming NOTIFY clearQueueChanged)
    Q_PROPERTY(QString clearQueueTextKey READ clearQueueTextKey NOTIFY clearQueueChanged)
    Q_PROPERTY(QueueListModel *queue READ queue NOTIFY mediaPlayerChanged)
    Q_PROPERTY(OutputDeviceModel *outputs READ outputs CONSTANT)
    Q_PROPERTY(NPQueueTip *queueTip READ queueTip CONSTANT)

public:
    static constexpr int kRefreshInterval = 500; // ms

    explicit NowPlayingController(QObject *parent = nullptr);

    QString albumLine() const { return m_album; }
    QString artistLine() const { return m_artist; }
    double currentDuration() const { return m_currentDuration; }
    void setCurrentDuration(double seconds);
    double totalDuration() const { return m_totalDuration; }
    bool isSeekbarSeeking() const { return m_isSeekbarSeeking; }
    bool isShown() const { return m_isShown; }
    void setShown(bool shown);
    QString repeatSymbol() const;
    double repeatOpacity() const;
    QString repeatLabel() const;
    bool isClearQueueButtonConfirming() const { return m_isClearQueueButtonConfirming; }
    QString clearQueueTextKey() const;
    QueueListModel *queue() const;
    OutputDeviceModel *outputs() { return &m_outputs; }
    NPQueueTip *queueTip() { return &m_queueTip; }

    // The list appeared: the clear-queue button is unarmed again.
    void appear() override;

    // Back: the entry before; the times read 0 of 0 until the next refresh.
    Q_INVOKABLE void backButtonAction();
    Q_INVOKABLE void pauseButtonAction() { pause(); }
    Q_INVOKABLE void repeatButtonAction();
    // First tap arms the button, the second clears the queue and disarms it.
    Q_INVOKABLE void clearQueueAction();
    // The slider's drag started (true) or ended (false): at the end the player moves
    // to the dragged time.
    Q_INVOKABLE void onSeekEditingChanged(bool editing);
    // The half-second refresh.
    Q_INVOKABLE void onTimerTick();

    // The queue list's actions, by row.
    Q_INVOKABLE void playQueueEntry(int row);
    // The entry at `from` ends up at row `to`.
    Q_INVOKABLE void moveQueueEntry(int from, int to);
    Q_INVOKABLE void deleteQueueEntry(int row);
    // The current entry cannot be removed from the list.
    Q_INVOKABLE bool canDeleteQueueEntry(int row) const;

Q_SIGNALS:
    void timesChanged();
    void seekingChanged();
    void shownChanged();
    void repeatChanged();
    void clearQueueChanged();

protected:
    void readLines() override;
    void managerChanged() override;

private:
    void setTimes(double current, double total);
    bool linesAreFor(const std::shared_ptr<AudioPlayer> &player) const;
    void setClearQueueButtonConfirming(bool confirming);

    QString m_album;
    QString m_artist;
    double m_currentDuration = 0;
    double m_totalDuration = 0;
    bool m_isSeekbarSeeking = false;
    bool m_isShown = false;
    bool m_isClearQueueButtonConfirming = false;
    // The player the lines were read with: a refresh that finds another (or none)
    // reads them again, so a title never outlives its player.
    std::weak_ptr<AudioPlayer> m_linesPlayer;
    bool m_linesHadPlayer = false;
    QTimer m_refresh;
    OutputDeviceModel m_outputs;
    NPQueueTip m_queueTip;
};
