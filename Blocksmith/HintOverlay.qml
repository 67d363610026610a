import QtQuick
import Blocksmith

// A large symbol above a centred hint text.
Item {
    id: root

    // A system symbol's name.
    property string image
    // Localisation key, looked up in the main bundle.
    property string text
    readonly property alias textLabel: textLabel
    readonly property alias symbol: symbol

    implicitWidth: column.implicitWidth
    implicitHeight: column.implicitHeight

    Column {
        id: column
        anchors.centerIn: parent
        spacing: 8
        padding: 16

        // As a symbol of the system font at 32 points, regular weight, in its own
        // colours (multicolour rendering).
        KitSymbol {
            id: symbol
            anchors.horizontalCenter: parent.horizontalCenter
            width: 36
            height: 36
            name: root.image
            tinted: false
            opacity: 0.8
        }
        Text {
            id: textLabel
            anchors.horizontalCenter: parent.horizontalCenter
            // Wraps, every line centred, when the hint is narrower than the text.
            width: root.width > 32 ? Math.min(implicitWidth, root.width - 32) : implicitWidth
            text: Kit.localizedString(root.text)
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            font.pixelSize: KitStyle.bodySize
            color: KitStyle.secondary
        }
    }
}
