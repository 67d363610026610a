import QtQuick

// The blurred picture of what lies under the now-playing strip. With shader effects a
// blur of it; without them (the software scene graph) the same picture rendered at an
// eighth of its size and drawn back smoothly, which smears it as widely. Either
// is rendered again only when what lies beneath changes, not for a step of the bar's
// scrolling title.
Item {
    id: root

    property Item sourceItem
    property rect sourceRect
    readonly property bool hasShaders: GraphicsInfo.api !== GraphicsInfo.Software

    ShaderEffectSource {
        id: beneath
        anchors.fill: parent
        visible: !root.hasShaders
        sourceItem: root.sourceItem
        sourceRect: root.sourceRect
        textureSize: root.hasShaders ? Qt.size(0, 0)
                                     : Qt.size(Math.max(1, Math.ceil(root.width / 8)), Math.max(1, Math.ceil(root.height / 8)))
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
