import QtQuick
import Qt5Compat.GraphicalEffects

// TopBlur's blur where shaders draw it: `source` blurred fully down to 80 % of the
// height, fading out to nothing at the bottom edge. A file of its own, so that the
// effects' module (8 MB) is loaded only where it is used.
Item {
    id: root

    property Item source

    FastBlur {
        id: blur
        anchors.fill: parent
        radius: 20
        visible: false
        source: root.source
    }
    LinearGradient {
        id: mask
        anchors.fill: parent
        visible: false
        start: Qt.point(0, 0)
        end: Qt.point(0, root.height)
        gradient: Gradient {
            GradientStop { position: 0.8; color: "black" }
            GradientStop { position: 1.0; color: "transparent" }
        }
    }
    OpacityMask {
        anchors.fill: parent
        source: blur
        maskSource: mask
    }
}
