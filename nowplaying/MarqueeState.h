#pragma once

#include <QObject>
#include <QString>

// When a one-line text scrolls: when it is wider than the width it is given. The view
// measures the text and reports the width it has; this decides the form (static or
// scrolling), whether the scroll runs, and where the scrolling text stands (offset).
// The scroll restarts from rest whenever the text changes; a change of width alone
// switches the form at once. Each pass waits startDelay at rest, then moves both
// copies left by the text's width and a gap of twice its height, in the time the
// text's width takes at 30 points a second; in whole points, on the shared clock,
// which wakes only for the ticks at which an offset changes.
class MarqueeState : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(double textWidth READ textWidth WRITE setTextWidth NOTIFY geometryChanged)
    Q_PROPERTY(double textHeight READ textHeight WRITE setTextHeight NOTIFY geometryChanged)
    Q_PROPERTY(double availableWidth READ availableWidth WRITE setAvailableWidth NOTIFY geometryChanged)
    Q_PROPERTY(double startDelay READ startDelay WRITE setStartDelay NOTIFY timingChanged)
    // The scrolling form: the text is wider than the width offered.
    Q_PROPERTY(bool scrolls READ scrolls NOTIFY geometryChanged)
    Q_PROPERTY(bool animate READ animate NOTIFY animateChanged)
    Q_PROPERTY(double travel READ travel NOTIFY geometryChanged)
    // Milliseconds of one pass's movement.
    Q_PROPERTY(int passDuration READ passDuration NOTIFY geometryChanged)
    Q_PROPERTY(int startDelayMs READ startDelayMs NOTIFY timingChanged)
    // How far left of its resting place the first copy stands now (0 or negative).
    Q_PROPERTY(double offset READ offset NOTIFY offsetChanged)
    Q_PROPERTY(bool isRunning READ isRunning NOTIFY runningChanged)

public:
    static constexpr double kPointsPerSecond = 30.0;

    explicit MarqueeState(QObject *parent = nullptr);
    ~MarqueeState() override;

    QString text() const { return m_text; }
    void setText(const QString &text);
    double textWidth() const { return m_textWidth; }
    void setTextWidth(double width);
    double textHeight() const { return m_textHeight; }
    void setTextHeight(double height);
    double availableWidth() const { return m_availableWidth; }
    void setAvailableWidth(double width);
    double startDelay() const { return m_startDelay; }
    void setStartDelay(double seconds);

    bool scrolls() const { return m_availableWidth < m_textWidth; }
    bool animate() const { return m_animate; }
    double travel() const { return m_textWidth + 2 * m_textHeight; }
    int passDuration() const;
    int startDelayMs() const;
    double offset() const { return m_offset; }
    // The offset this long after the scroll started.
    double offsetAt(qint64 milliseconds) const;
    // The scroll is running (and moving the offset).
    bool isRunning() const { return m_running; }
    // The clock's tick.
    void advance(qint64 now);
    // When (on the clock's time line) the offset next changes after the time given,
    // or -1 while the scroll does not run.
    qint64 nextChangeAfter(qint64 now) const;

    // The view came on screen: the scroll runs when the text does not fit. Until the
    // view has been given a width the decision waits for it.
    Q_INVOKABLE void appear();
    Q_INVOKABLE void disappear();

Q_SIGNALS:
    void textChanged();
    void geometryChanged();
    void timingChanged();
    void animateChanged();
    void offsetChanged();
    void runningChanged();

private:
    void setAnimate(bool animate);
    void updateRunning();
    void setOffset(double offset);

    QString m_text;
    double m_textWidth = 0;
    double m_textHeight = 0;
    double m_availableWidth = 0;
    double m_startDelay = 0;
    bool m_animate = false;
    bool m_decisionPending = false;
    // Between appear() and disappear().
    bool m_shown = false;
    bool m_running = false;
    qint64 m_runStart = 0;
    double m_offset = 0;
    // Bumped on every text change and disappearance, so a restart queued for an
    // earlier text does nothing.
    quint64 m_generation = 0;
};
