#pragma once

#include <QObject>
#include <QString>

// The seek slider's state: where the fill stands within the range, what the two time
// labels read, and the drag. A drag is relative (the finger's horizontal travel, one
// full width for the whole range; a touch does not jump to the touched point); while
// it lasts the slider writes its value and changes from outside do not move it. The
// owner hears valueWritten (always within the range, never NaN) and editingChanged
// (true when a drag starts, false when it ends, each after the value was written).
class SeekSliderState : public QObject
{
    Q_OBJECT
    // The bound value, as the owner sets it.
    Q_PROPERTY(double value READ value WRITE setValue NOTIFY valueChanged)
    Q_PROPERTY(double lower READ lower WRITE setLower NOTIFY rangeChanged)
    Q_PROPERTY(double upper READ upper WRITE setUpper NOTIFY rangeChanged)
    Q_PROPERTY(bool isActive READ isActive NOTIFY activeChanged)
    // Committed position as a fraction of the range, and what the drag adds to it.
    Q_PROPERTY(double localRealProgress READ localRealProgress NOTIFY progressChanged)
    Q_PROPERTY(double localTempProgress READ localTempProgress NOTIFY progressChanged)
    // The elapsed value the left label shows.
    Q_PROPERTY(double progressDuration READ progressDuration NOTIFY progressChanged)
    // Whether the track shows a fill (the shown fraction is a number), and how much of
    // the track's width it covers.
    Q_PROPERTY(bool hasFill READ hasFill NOTIFY progressChanged)
    Q_PROPERTY(double fillFraction READ fillFraction NOTIFY progressChanged)
    Q_PROPERTY(QString elapsedText READ elapsedText NOTIFY progressChanged)
    Q_PROPERTY(QString remainingText READ remainingText NOTIFY progressChanged)

public:
    explicit SeekSliderState(QObject *parent = nullptr);

    double value() const { return m_value; }
    void setValue(double value);
    double lower() const { return m_lower; }
    void setLower(double lower);
    double upper() const { return m_upper; }
    void setUpper(double upper);
    bool isActive() const { return m_isActive; }
    double localRealProgress() const { return m_localRealProgress; }
    double localTempProgress() const { return m_localTempProgress; }
    double progressDuration() const { return m_progressDuration; }

    double shownFraction() const { return m_localRealProgress + m_localTempProgress; }
    bool hasFill() const;
    double fillFraction() const;
    QString elapsedText() const;
    QString remainingText() const;

    // The control appeared: the fill and labels follow the bound value.
    Q_INVOKABLE void appear();
    // The drag moved (the first call starts it): the horizontal translation since its
    // start, and the control's width.
    Q_INVOKABLE void dragChanged(double translationX, double width);
    Q_INVOKABLE void dragEnded();

    // Minutes and seconds, zero-padded, minutes not carried into hours ("62:00");
    // "" for a time that is not a number.
    static QString formatTime(double seconds);

Q_SIGNALS:
    void valueChanged();
    void rangeChanged();
    void activeChanged();
    void progressChanged();
    void valueWritten(double value);
    void editingChanged(bool editing);

private:
    double fractionOf(double value) const;
    double clampedShownFraction() const;
    double draggedValue() const;
    void commitFromValue();
    void writeValue();
    void setActive(bool active);

    double m_value = 0;
    double m_lower = 0;
    double m_upper = 0;
    bool m_isActive = false;
    double m_localRealProgress = 0;
    double m_localTempProgress = 0;
    double m_progressDuration = 0;
    double m_width = 0;
};
