#pragma once

#include <QObject>

// When a touch on the now-playing bar opens or closes the sheet: a tap always; a drag
// (recognised after 10 points) only when it ends 25 points or more above its start.
class BarGesture : public QObject
{
    Q_OBJECT
    Q_PROPERTY(qreal dragThreshold READ dragThreshold CONSTANT)

public:
    using QObject::QObject;

    static constexpr qreal kDragThreshold = 10.0;
    static constexpr qreal kToggleTranslation = -25.0;

    qreal dragThreshold() const { return kDragThreshold; }
    // Vertical translation from the drag's start to its end, in the bar's points.
    Q_INVOKABLE static bool dragEndTogglesSheet(qreal translationY) { return translationY <= kToggleTranslation; }
};
