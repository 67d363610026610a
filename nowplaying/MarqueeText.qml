import QtQuick
import Blocksmith
import Sonvale

// One line of text. When it is wider than the room it is given it scrolls from right
// to left without end, a pause before each pass, with both ends of the strip faded;
// otherwise it rests where `alignment` puts it. The text is shown as it is (never a
// localisation key).
Item {
    id: root

    property string text
    property font font
    property color color: KitStyle.primary
    property real leftFade: 0
    property real rightFade: 0
    // Seconds before each pass.
    property real startDelay: 0
    property int alignment: Qt.AlignTop | Qt.AlignLeft
    // Never wider than the text.
    property bool isCompact: false
    readonly property alias marquee: marquee
    readonly property bool scrolling: marquee.isRunning
    // Without shader effects (the software scene graph) the strip is painted instead;
    // it looks the same.
    readonly property bool hasShaders: GraphicsInfo.api !== GraphicsInfo.Software

    implicitWidth: isCompact ? metrics.advanceWidth : 0
    implicitHeight: metrics.height
    height: metrics.height

    Accessible.role: Accessible.StaticText
    Accessible.name: root.text

    TextMetrics {
        id: metrics
        font: root.font
        text: root.text
    }

    MarqueeState {
        id: marquee
        text: root.text
        textWidth: metrics.advanceWidth
        textHeight: metrics.height
        availableWidth: root.width
        startDelay: root.startDelay
    }

    // Made hidden (under a hidden parent), it waits for being shown.
    Component.onCompleted: if (visible) marquee.appear()
    Component.onDestruction: marquee.disappear()
    onVisibleChanged: visible ? marquee.appear() : marquee.disappear()

    Text {
        id: resting
        visible: !marquee.scrolls
        anchors.fill: parent
        text: root.text
        font: root.font
        color: root.color
        textFormat: Text.PlainText
        maximumLineCount: 1
        horizontalAlignment: root.alignment & Qt.AlignRight ? Text.AlignRight
                             : root.alignment & Qt.AlignHCenter ? Text.AlignHCenter : Text.AlignLeft
        verticalAlignment: root.alignment & Qt.AlignBottom ? Text.AlignBottom
                           : root.alignment & Qt.AlignVCenter ? Text.AlignVCenter : Text.AlignTop
    }

    // The scrolling form: the strip reaches leftFade beyond the leading edge, so text
    // leaving on that side fades out there rather than being cut.
    Item {
        id: strip
        visible: marquee.scrolls
        x: -root.leftFade
        width: root.width + root.leftFade
        height: root.height

        MarqueeStrip {
            objectName: "marqueeStrip"
            visible: !root.hasShaders
            width: parent.width
            height: Math.ceil(root.height)
            text: root.text
            font: root.font
            color: root.color
            // Still while hidden: a step would ask for a frame nobody sees. It follows
            // the offset itself, with no binding to evaluate for a step.
            marquee: visible ? root.marquee : null
            travel: root.marquee.travel
            leftFade: root.leftFade
            rightFade: root.rightFade
        }

        // With them: one picture of the text and its gap, rendered again only when the
        // text changes; the shader draws both copies from it and fades the ends, so a
        // step of the scroll is one frame of the window and no re-rendered layer.
        Text {
            id: picture
            visible: false
            text: root.text
            font: root.font
            color: root.color
            textFormat: Text.PlainText
        }
        ShaderEffectSource {
            id: pictureTexture
            visible: false
            sourceItem: root.hasShaders ? picture : null
            sourceRect: Qt.rect(0, 0, Math.ceil(marquee.travel), Math.ceil(root.height))
        }
        ShaderEffect {
            objectName: "marqueeShader"
            width: parent.width
            height: Math.ceil(root.height)
            visible: root.hasShaders
            readonly property var source: pictureTexture
            readonly property real stripWidth: width
            // Hidden, it reads no offset, so a step evaluates nothing here.
            readonly property real offset: visible ? marquee.offset : 0
            readonly property real restX: root.leftFade
            readonly property real travel: marquee.travel
            readonly property real textureWidth: Math.ceil(marquee.travel)
            readonly property real leftFade: root.leftFade
            readonly property real rightFade: root.rightFade
            fragmentShader: "qrc:/nowplaying/shaders/marquee.frag.qsb"
        }
    }
}
