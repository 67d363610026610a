import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Blocksmith

// A full-width capsule button with an icon and a bold title: filled with the tint when
// primary, a lighter tinted fill otherwise.
Item {
    id: root

    // Localisation key of the title, looked up in the main bundle.
    property string text
    // An image of the application's asset catalogue, or else a system symbol, of this name.
    property string icon
    property bool isPrimary: false
    // Run once per tap.
    property var action: null
    // The fill (primary) or the tint of fill and label (otherwise); the accent colour
    // unless the caller sets another.
    property color tint: Kit.accentColor

    readonly property color labelColor: root.isPrimary ? "white" : root.tint
    readonly property alias titleLabel: titleLabel
    readonly property alias iconImage: iconImage
    readonly property alias label: label
    readonly property alias pressed: button.pressed

    signal clicked()

    implicitWidth: button.implicitWidth
    implicitHeight: button.implicitHeight
    Layout.fillWidth: true
    opacity: enabled ? 1 : 0.45

    T.Button {
        id: button
        anchors.fill: parent
        // The style's own insets, on top of the label's minimum height: a 44-point target.
        topPadding: 10
        bottomPadding: 10
        leftPadding: 16
        rightPadding: 16
        implicitWidth: leftPadding + rightPadding + label.implicitWidth
        implicitHeight: topPadding + bottomPadding + label.implicitHeight
        Accessible.name: titleLabel.text
        // This Qt does not click a button on a screen reader's press by itself.
        Accessible.onPressAction: if (enabled) clicked()

        contentItem: Item {
            id: label
            implicitWidth: row.implicitWidth
            implicitHeight: Math.max(24, row.implicitHeight)

            Row {
                id: row
                anchors.centerIn: parent
                spacing: 4

                Item {
                    width: 18
                    height: 18
                    anchors.verticalCenter: parent.verticalCenter
                    Image {
                        id: iconImage
                        anchors.fill: parent
                        fillMode: Image.PreserveAspectFit
                        sourceSize: Qt.size(Math.ceil(18 * Screen.devicePixelRatio), Math.ceil(18 * Screen.devicePixelRatio))
                        source: Kit.iconSource(root.icon, root.labelColor)
                    }
                }
                Text {
                    id: titleLabel
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, Math.max(0, label.width - 22))
                    text: Kit.localizedString(root.text)
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.pixelSize: KitStyle.bodySize
                    font.bold: true
                    color: root.labelColor
                }
            }
        }

        background: Rectangle {
            radius: Math.min(99, height / 2)
            color: root.isPrimary ? root.tint : Qt.rgba(root.tint.r, root.tint.g, root.tint.b, 0.15)
            opacity: button.pressed ? 0.75 : 1
        }

        onClicked: {
            if (typeof root.action === "function")
                root.action()
            root.clicked()
        }
    }
}
