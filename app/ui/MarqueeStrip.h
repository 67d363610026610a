#pragma once

#include "nowplaying/MarqueeState.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <atomic>
#include <memory>


// The scrolling form of a marquee line for scene graphs without shader effects (the
// software one): the two copies of the text drawn from one picture of it, and both
// ends of the strip faded, as the shader does elsewhere. The picture is drawn again
// only when the text, its font or colour change. A step of the scroll touches no item:
// the strip's node copies the picture's rows at the new offset, fades the ends and
// asks for a frame of the window, so the window neither synchronises items nor
// re-checks the pointer's hover, and repaints only the strip.
class MarqueeStrip : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY pictureChanged)
    Q_PROPERTY(QFont font READ font WRITE setFont NOTIFY pictureChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY pictureChanged)
    // Where the offset comes from (MarqueeState::offset); none keeps the strip at rest.
    Q_PROPERTY(MarqueeState *marquee READ marquee WRITE setMarquee NOTIFY layoutChanged)
    // Points. How far left of its resting place (leftFade) the first copy stands (0 or
    // negative), the distance from one copy to the next, and the two fades.
    Q_PROPERTY(double offset READ offset NOTIFY offsetChanged)
    Q_PROPERTY(double travel READ travel WRITE setTravel NOTIFY layoutChanged)
    Q_PROPERTY(double leftFade READ leftFade WRITE setLeftFade NOTIFY layoutChanged)
    Q_PROPERTY(double rightFade READ rightFade WRITE setRightFade NOTIFY layoutChanged)

public:
    explicit MarqueeStrip(QQuickItem *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    QFont font() const { return m_font; }
    void setFont(const QFont &font);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    MarqueeState *marquee() const { return m_marquee; }
    void setMarquee(MarqueeState *marquee);
    double offset() const { return m_offset->load(); }
    double travel() const { return m_travel; }
    void setTravel(double travel);
    double leftFade() const { return m_leftFade; }
    void setLeftFade(double fade);
    double rightFade() const { return m_rightFade; }
    void setRightFade(double fade);

    // The strip's opacity at x points from its left end (the mask both forms share):
    // the outer 2 points of each end are always hidden.
    static double maskAt(double x, double stripWidth, double leftFade, double rightFade);
    // The strip as drawn at an offset: the picture's two copies, the ends faded, in
    // device pixels (for each width, height and ratio the strip may have).
    static QImage compose(const QImage &picture, double offset, double travel, double stripWidth, double leftFade,
                          double rightFade);

Q_SIGNALS:
    void pictureChanged();
    void layoutChanged();
    void offsetChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *data) override;

private:
    void invalidatePicture();
    void setLayoutValue(double &member, double value);
    void followOffset();
    QImage picture(qreal devicePixelRatio) const;

    QString m_text;
    QFont m_font;
    QColor m_color;
    QPointer<MarqueeState> m_marquee;
    // Read by the strip's node as it prepares a frame, maybe on the render thread.
    std::shared_ptr<std::atomic<double>> m_offset = std::make_shared<std::atomic<double>>(0.0);
    double m_travel = 0;
    double m_leftFade = 0;
    double m_rightFade = 0;
    bool m_pictureDirty = true;
};
