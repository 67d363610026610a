import QtQuick
import Qt5Compat.GraphicalEffects

// What lies under the strip, blurred: fully down to 80 % of its height, fading out
// to nothing at its bottom edge. Takes no input.
Item {
    id: root

    property Item sourceItem

    FastBlur {
        id: blur
        anchors.fill: parent
        radius: 20
        visible: false
        source: ShaderEffectSource {
            sourceItem: root.sourceItem
            sourceRect: Qt.rect(0, 0, root.width, root.height)
        }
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
