#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QQuickPaintedItem>
#include <QString>

// The scrolling form of a marquee line for scene graphs without shader effects (the
// software one): the two copies of the text drawn from one picture of it, and both
// ends of the strip faded, as the shader does elsewhere. The picture is drawn again
// only when the text, its font or colour change; a step of the scroll is two copies
// and one gradient over the strip's few pixels.
class MarqueeStrip : public QQuickPaintedItem
{
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY pictureChanged)
    Q_PROPERTY(QFont font READ font WRITE setFont NOTIFY pictureChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY pictureChanged)
    // Points. How far left of its resting place (leftFade) the first copy stands (0 or
    // negative), the distance from one copy to the next, and the two fades.
    Q_PROPERTY(double offset READ offset WRITE setOffset NOTIFY layoutChanged)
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
    double offset() const { return m_offset; }
    void setOffset(double offset);
    double travel() const { return m_travel; }
    void setTravel(double travel);
    double leftFade() const { return m_leftFade; }
    void setLeftFade(double fade);
    double rightFade() const { return m_rightFade; }
    void setRightFade(double fade);

    void paint(QPainter *painter) override;

    // The strip's opacity at x points from its left end (the mask both forms share):
    // the outer 2 points of each end are always hidden.
    static double maskAt(double x, double stripWidth, double leftFade, double rightFade);

Q_SIGNALS:
    void pictureChanged();
    void layoutChanged();

private:
    void invalidatePicture();
    void setLayoutValue(double &member, double value);
    const QImage &picture(qreal devicePixelRatio);

    QString m_text;
    QFont m_font;
    QColor m_color;
    double m_offset = 0;
    double m_travel = 0;
    double m_leftFade = 0;
    double m_rightFade = 0;
    QImage m_picture;
};
