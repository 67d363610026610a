import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Blocksmith
import Sonvale

// The queue tip as a popover: symbol, title and message in a rounded card whose arrow
// points at what it explains, from the card's bottom edge or, below what it explains,
// from its top edge. The close button retires it for good; `dismissed` only puts it
// away for now.
Item {
    id: root

    // An NPQueueTip.
    required property var tip
    property bool dismissed: false
    readonly property bool shown: tip.shouldDisplay && !dismissed
    // Qt.BottomEdge or Qt.TopEdge; x of the arrow's tip within the card.
    property int arrowEdge: Qt.BottomEdge
    property real arrowX: 34
    readonly property bool arrowOnTop: arrowEdge === Qt.TopEdge

    visible: shown
    implicitWidth: card.implicitWidth
    implicitHeight: card.implicitHeight + arrow.height

    Accessible.role: Accessible.Notification
    Accessible.name: root.tip.title

    Rectangle {
        id: card
        objectName: "queueTipCard"
        y: root.arrowOnTop ? arrow.height - 1 : 0
        width: parent.width
        implicitHeight: content.implicitHeight + 24
        radius: 14
        color: KitStyle.cellBackground
        border.width: 1
        border.color: KitStyle.separator

        RowLayout {
            id: content
            anchors { left: parent.left; right: parent.right; top: parent.top; margins: 12 }
            spacing: 12
            Image {
                Layout.alignment: Qt.AlignTop
                Layout.preferredWidth: 28
                Layout.preferredHeight: 28
                fillMode: Image.PreserveAspectFit
                sourceSize: Qt.size(Math.ceil(28 * Screen.devicePixelRatio), Math.ceil(28 * Screen.devicePixelRatio))
                source: Kit.symbolSource(root.tip.image, Kit.accentColor)
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Text {
                    Layout.fillWidth: true
                    text: root.tip.title
                    textFormat: Text.PlainText
                    font.pixelSize: KitStyle.bodySize
                    font.bold: true
                    color: KitStyle.primary
                    wrapMode: Text.Wrap
                }
                Text {
                    Layout.fillWidth: true
                    text: root.tip.message
                    textFormat: Text.PlainText
                    font.pixelSize: 15
                    color: KitStyle.secondary
                    wrapMode: Text.Wrap
                }
            }
            T.AbstractButton {
                id: close
                objectName: "queueTipClose"
                Layout.alignment: Qt.AlignTop
                // A finger's target around the small cross; it reaches into the card's margin
                // rather than pushing the texts aside.
                Layout.topMargin: -6
                Layout.rightMargin: -6
                implicitWidth: KitStyle.minimumTouchSize
                implicitHeight: KitStyle.minimumTouchSize
                Accessible.role: Accessible.Button
                Accessible.name: Kit.localizedString("Shared.Close")
                Accessible.onPressAction: clicked()
                onClicked: root.tip.invalidate()
                Image {
                    anchors.centerIn: parent
                    width: 14
                    height: 14
                    sourceSize: Qt.size(Math.ceil(14 * Screen.devicePixelRatio), Math.ceil(14 * Screen.devicePixelRatio))
                    source: Kit.symbolSource("xmark", KitStyle.secondary)
                }
            }
        }
    }
    // The arrow on the card's edge, drawn over the card's border there.
    Canvas {
        id: arrow
        objectName: "queueTipArrow"
        y: root.arrowOnTop ? 0 : card.height - 1
        x: root.arrowX - width / 2
        width: 20
        height: 10
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            ctx.fillStyle = KitStyle.cellBackground
            ctx.strokeStyle = KitStyle.separator
            const base = root.arrowOnTop ? height : 0
            const point = root.arrowOnTop ? 0 : height
            ctx.beginPath()
            ctx.moveTo(0, base)
            ctx.lineTo(width / 2, point)
            ctx.lineTo(width, base)
            ctx.fill()
            ctx.stroke()
        }
        Connections {
            target: root
            function onArrowEdgeChanged() { arrow.requestPaint() }
        }
    }
}
