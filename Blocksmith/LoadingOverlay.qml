import QtQuick
import Blocksmith

// The modal loading form: the whole area dimmed, and a card in its middle with a header,
// a body text and a progress bar when the fraction done is known, a spinner when not.
Item {
    id: root

    // The namespace its parts are identified in (a GeometryNamespace); may be null.
    property GeometryNamespace namespace: null
    // Localisation keys in the main bundle; undefined or null: not shown.
    property var headerText: undefined
    property var bodyText: undefined
    // The fraction done out of 1.0; undefined or null: unknown.
    property var progress: undefined

    readonly property bool hasHeader: root.headerText !== undefined && root.headerText !== null
    readonly property bool hasBody: root.bodyText !== undefined && root.bodyText !== null
    readonly property bool hasProgress: root.progress !== undefined && root.progress !== null
    readonly property bool hasTexts: root.hasHeader || root.hasBody
    readonly property int cardPadding: 16

    readonly property alias backdrop: backdrop
    readonly property alias card: window
    readonly property alias header: header
    readonly property alias body: body
    readonly property alias texts: texts
    readonly property alias spinner: spinner
    readonly property alias progressBar: progressBar
    readonly property alias morph: morph

    function identifiedParts() {
        return {
            "LoadingWindow": window,
            "LoadingProgressIndicator": root.hasProgress ? null : spinner,
            "LoadingProgressHeader": root.hasHeader ? header : null,
            "LoadingProgressText": root.hasBody ? body : null
        }
    }
    function releaseGeometry() {
        if (root.namespace)
            root.namespace.release(root.identifiedParts())
    }
    // Starts the morph from the frames the form before released; returns the
    // identifiers that morph. With none, the overlay fades in.
    function beginMorph() {
        const released = root.pendingFrames
        root.pendingFrames = ({})
        if (Object.keys(released).length === 0)
            return []
        texts.forceLayout()
        content.forceLayout()
        const matched = morph.begin(released, root.identifiedParts())
        morph.fadeIn()
        return matched
    }
    // Hides the parts the next form carries on and fades the rest out; then `done`.
    function leave(matched, done) {
        morph.hide(matched)
        morph.fadeOut(done)
    }

    property var pendingFrames: ({})
    Component.onCompleted: {
        root.pendingFrames = root.namespace ? root.namespace.take() : ({})
        if (Object.keys(root.pendingFrames).length === 0)
            morph.fadeIn()
        else
            Qt.callLater(root.beginMorph)
    }

    FormMorph {
        id: morph
        // A spring of response 0.5 s and damping 0.85, at double speed.
        duration: 250
    }

    // Takes the taps, so the view below stays untouched while the card shows.
    AlertBackdrop {
        id: backdrop
        objectName: "loadingBackdrop"
        anchors.fill: parent
        opacity: 0.7 * morph.revealOpacity
    }

    Item {
        id: card
        // With a text or a progress bar the card takes all the width on offer, at most
        // 350 and 32 from each edge; a spinner alone keeps it small.
        width: root.hasTexts || root.hasProgress
               ? Math.max(0, Math.min(350, root.width - 64))
               : content.implicitWidth + 2 * root.cardPadding
        height: content.implicitHeight + 2 * root.cardPadding
        anchors.centerIn: parent

        Rectangle {
            id: window
            objectName: "LoadingWindow"
            anchors.fill: parent
            radius: 16
            color: KitStyle.regularMaterial
            opacity: morph.opacityOf("LoadingWindow")
            transform: Matrix4x4 { matrix: morph.transformOf("LoadingWindow") }
        }

        Column {
            id: content
            x: root.cardPadding
            y: root.cardPadding
            width: card.width - 2 * root.cardPadding
            spacing: 12

            Column {
                id: texts
                objectName: "loadingTexts"
                visible: root.hasTexts
                width: parent.width
                spacing: 6

                Text {
                    id: header
                    objectName: "LoadingProgressHeader"
                    visible: root.hasHeader
                    width: parent.width
                    text: root.hasHeader ? Kit.localizedString(String(root.headerText)) : ""
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    font.pixelSize: KitStyle.bodySize
                    font.bold: true
                    color: KitStyle.primary
                    opacity: morph.opacityOf("LoadingProgressHeader")
                    transform: Matrix4x4 { matrix: morph.transformOf("LoadingProgressHeader") }
                }
                Text {
                    id: body
                    objectName: "LoadingProgressText"
                    visible: root.hasBody
                    width: parent.width
                    text: root.hasBody ? Kit.localizedString(String(root.bodyText)) : ""
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    font.pixelSize: KitStyle.bodySize
                    color: KitStyle.secondary
                    opacity: morph.opacityOf("LoadingProgressText")
                    transform: Matrix4x4 { matrix: morph.transformOf("LoadingProgressText") }
                }
            }

            KitProgressBar {
                id: progressBar
                objectName: "loadingProgressBar"
                visible: root.hasProgress
                width: parent.width
                value: root.hasProgress ? Number(root.progress) : 0
                opacity: morph.revealOpacity
            }

            KitSpinner {
                id: spinner
                objectName: "LoadingProgressIndicator"
                visible: !root.hasProgress
                anchors.horizontalCenter: parent.horizontalCenter
                width: 24
                height: 24
                opacity: morph.opacityOf("LoadingProgressIndicator")
                transform: Matrix4x4 { matrix: morph.transformOf("LoadingProgressIndicator") }
            }
        }
    }
}
