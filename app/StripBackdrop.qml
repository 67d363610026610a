import QtQuick
import Sonvale

// The blurred picture of what lies under the now-playing strip. With shader effects a
// blur of it; without them (the software scene graph) the same picture rendered at an
// eighth of its size and drawn back smoothly, which smears it as widely. Either
// is rendered again only when what lies beneath changes, not for a step of the bar's
// scrolling title; without shaders it is also drawn again only then (LayerPicture).
Item {
    id: root

    property Item sourceItem
    property rect sourceRect
    readonly property bool hasShaders: GraphicsInfo.api !== GraphicsInfo.Software

    ShaderEffectSource {
        id: beneath
        anchors.fill: parent
        visible: false
        sourceItem: root.sourceItem
        sourceRect: root.sourceRect
        textureSize: root.hasShaders ? Qt.size(0, 0)
                                     : Qt.size(Math.max(1, Math.ceil(root.width / 8)), Math.max(1, Math.ceil(root.height / 8)))
        // The picture below draws the layer as it lies; the blur expects Qt's default.
        textureMirroring: root.hasShaders ? ShaderEffectSource.MirrorVertically : ShaderEffectSource.NoMirroring
        smooth: true
    }
    LayerPicture {
        objectName: "stripPicture"
        anchors.fill: parent
        visible: !root.hasShaders
        source: root.hasShaders ? null : beneath
        smooth: true
    }
    // Qt's effects are in a file of their own, loaded only where shaders draw them:
    // their module alone holds 8 MB and costs the first frame 40 ms.
    Loader {
        anchors.fill: parent
        active: root.hasShaders
        source: "StripBlur.qml"
        onLoaded: item.source = beneath
    }
}
