import QtQuick
import Blocksmith

// The non-modal loading form: a small capsule at the top of the area with a spinner and
// the two texts; the rest stays visible and usable.
Item {
    id: root

    // The namespace its parts are identified in (a GeometryNamespace); may be null.
    property GeometryNamespace namespace: null
    // Localisation keys in the main bundle; undefined or null: not shown.
    property var headerText: undefined
    property var bodyText: undefined
    // The tablet idiom puts the pill lower, clear of the taller top bars.
    property bool isTablet: Kit.isTabletScreen(Screen.width, Screen.height)

    readonly property bool hasHeader: root.headerText !== undefined && root.headerText !== null
    readonly property bool hasBody: root.bodyText !== undefined && root.bodyText !== null
    readonly property bool hasTexts: root.hasHeader || root.hasBody
    readonly property real topInset: root.isTablet ? 64 : 8

    readonly property alias capsule: window
    readonly property alias pillFrame: pill
    readonly property alias header: header
    readonly property alias body: body
    readonly property alias texts: texts
    readonly property alias spinner: spinner
    readonly property alias morph: morph

    function identifiedParts() {
        return {
            "LoadingWindow": window,
            "LoadingProgressIndicator": spinner,
            "LoadingProgressHeader": root.hasHeader ? header : null,
            "LoadingProgressText": root.hasBody ? body : null
        }
    }
    function releaseGeometry() {
        if (root.namespace)
            root.namespace.release(root.identifiedParts())
    }
    function beginMorph() {
        const released = root.pendingFrames
        root.pendingFrames = ({})
        if (Object.keys(released).length === 0)
            return []
        texts.forceLayout()
        row.forceLayout()
        const matched = morph.begin(released, root.identifiedParts())
        morph.fadeIn()
        return matched
    }
    // Hides the parts the next form carries on; alone, the pill leaves through the top.
    function leave(matched, done) {
        morph.hide(matched)
        if (matched.length > 0) {
            morph.fadeOut(done)
        } else {
            slide.done = done
            slide.from = root.slideOffset
            slide.to = root.hiddenOffset
            slide.restart()
        }
    }

    // How far up the pill sits while it moves in or out: above the area's top edge.
    readonly property real hiddenOffset: -(pill.y + pill.height + 8)
    property real slideOffset: 0
    property var pendingFrames: ({})

    Component.onCompleted: {
        root.pendingFrames = root.namespace ? root.namespace.take() : ({})
        if (Object.keys(root.pendingFrames).length === 0) {
            slide.from = root.hiddenOffset
            slide.to = 0
            slide.restart()
        } else {
            Qt.callLater(root.beginMorph)
        }
    }

    FormMorph {
        id: morph
        duration: 250
    }

    // A spring of response 0.5 s without overshoot, at double speed.
    NumberAnimation {
        id: slide
        property var done: null
        target: root
        property: "slideOffset"
        duration: 250
        easing.type: Easing.OutCubic
        onFinished: {
            const callback = slide.done
            slide.done = null
            if (callback)
                callback()
        }
    }

    Item {
        id: pill
        // 8 points beside the capsule, and the top inset above it.
        width: window.width + 16
        height: window.height
        x: (root.width - width) / 2
        y: root.topInset
        transform: Translate { y: root.slideOffset }

        Rectangle {
            id: window
            objectName: "LoadingWindow"
            x: 8
            width: row.implicitWidth + 16
            height: row.implicitHeight + 8
            radius: height / 2
            color: KitStyle.secondarySystemBackground
            opacity: morph.opacityOf("LoadingWindow")
            transform: Matrix4x4 { matrix: morph.transformOf("LoadingWindow") }
            // Shaders only; the software renderer draws the pill without its shadow.
            layer.enabled: GraphicsInfo.api !== GraphicsInfo.Software
            layer.effect: layer.enabled ? Qt.createComponent("PillShadow.qml") : null
        }

        Row {
            id: row
            x: window.x + 8
            y: 4
            spacing: 4

            KitSpinner {
                id: spinner
                objectName: "LoadingProgressIndicator"
                anchors.verticalCenter: parent.verticalCenter
                width: 18
                height: 18
                opacity: morph.opacityOf("LoadingProgressIndicator")
                transform: Matrix4x4 { matrix: morph.transformOf("LoadingProgressIndicator") }
            }

            Column {
                id: texts
                objectName: "loadingTexts"
                visible: root.hasTexts
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2

                // Long texts are cut rather than pushing the pill off the screen.
                readonly property real maximumTextWidth: Math.max(40, root.width - 16 - 16 - 18 - 4 - 16)

                Text {
                    id: header
                    objectName: "LoadingProgressHeader"
                    visible: root.hasHeader
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: Math.min(implicitWidth, texts.maximumTextWidth)
                    text: root.hasHeader ? Kit.localizedString(String(root.headerText)) : ""
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.pixelSize: KitStyle.captionSize
                    font.bold: true
                    color: KitStyle.primary
                    opacity: morph.opacityOf("LoadingProgressHeader")
                    transform: Matrix4x4 { matrix: morph.transformOf("LoadingProgressHeader") }
                }
                Text {
                    id: body
                    objectName: "LoadingProgressText"
                    visible: root.hasBody
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: Math.min(implicitWidth, texts.maximumTextWidth)
                    text: root.hasBody ? Kit.localizedString(String(root.bodyText)) : ""
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.pixelSize: KitStyle.caption2Size
                    color: KitStyle.secondary
                    opacity: morph.opacityOf("LoadingProgressText")
                    transform: Matrix4x4 { matrix: morph.transformOf("LoadingProgressText") }
                }
            }
        }
    }
}
