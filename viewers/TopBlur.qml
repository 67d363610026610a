import QtQuick

// What lies under the strip, blurred: fully down to 80 % of its height, fading out
// to nothing at its bottom edge. Takes no input. Without shader effects (the software
// scene graph) the picture is rendered at an eighth of its size and drawn back
// smoothly over those 80 %, which smears it as widely; the last fifth stays sharp.
Item {
    id: root

    property Item sourceItem
    readonly property bool hasShaders: GraphicsInfo.api !== GraphicsInfo.Software

    ShaderEffectSource {
        id: beneath
        width: root.width
        height: root.hasShaders ? root.height : Math.round(root.height * 0.8)
        visible: !root.hasShaders
        sourceItem: root.sourceItem
        sourceRect: Qt.rect(0, 0, width, height)
        textureSize: root.hasShaders ? Qt.size(0, 0)
                                     : Qt.size(Math.max(1, Math.ceil(width / 8)), Math.max(1, Math.ceil(height / 8)))
        smooth: true
    }
    // Qt's effects are in a file of their own, loaded only where shaders draw them.
    Loader {
        anchors.fill: parent
        active: root.hasShaders
        source: "TopBlurEffect.qml"
        onLoaded: item.source = beneath
    }
}
