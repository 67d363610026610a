import QtQuick
import Blocksmith

// A padded label of an optional symbol and a text, for a large button.
Item {
    id: root

    // A system symbol's name; undefined or null: no symbol.
    property var iconName: undefined
    // Localisation key, looked up in the main bundle.
    property string text
    // The label's foreground, as the enclosing button sets it.
    property color color: KitStyle.primary

    readonly property bool hasIcon: root.iconName !== undefined && root.iconName !== null
    readonly property alias textLabel: textLabel
    readonly property alias symbol: symbol
    readonly property alias row: row

    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 4
        leftPadding: 10
        rightPadding: 10

        KitSymbol {
            id: symbol
            visible: root.hasIcon
            anchors.verticalCenter: parent.verticalCenter
            width: KitStyle.bodySize + 3
            height: width
            name: root.hasIcon ? String(root.iconName) : ""
            tint: root.color
        }
        Text {
            id: textLabel
            anchors.verticalCenter: parent.verticalCenter
            topPadding: 8
            bottomPadding: 8
            text: Kit.localizedString(root.text)
            textFormat: Text.PlainText
            font.pixelSize: KitStyle.bodySize
            color: root.color
        }
    }
}
