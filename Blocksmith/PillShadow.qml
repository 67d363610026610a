import QtQuick
import Qt5Compat.GraphicalEffects

// LoadingPill's shadow, where shaders draw it: radius 3, 3 down, black at 0.33. A file
// of its own, so that the effects' module (8 MB) is loaded only where it is used.
DropShadow {
    radius: 3
    samples: 7
    horizontalOffset: 0
    verticalOffset: 3
    color: Qt.rgba(0, 0, 0, 0.33)
    transparentBorder: true
}
