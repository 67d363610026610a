import QtQuick
import Blocksmith

// The capsule label of the bar accessories' controls: an optional symbol and a text on
// a pill-shaped fill.
Item {
    id: root

    // A system symbol's name; undefined or null: the text stands alone.
    property var icon: undefined
    // Localisation key in the main bundle, with optional format arguments.
    property string text
    property var textArguments: []
    property color foreground
    property color fill

    readonly property bool hasIcon: root.icon !== undefined && root.icon !== null
    readonly property alias textLabel: textLabel
    readonly property alias symbolFrame: symbolFrame
    readonly property alias fillShape: fillShape

    implicitWidth: row.implicitWidth + 32
    implicitHeight: row.implicitHeight + 24

    Rectangle {
        id: fillShape
        anchors.fill: parent
        radius: height / 2
        color: root.fill
    }
    Row {
        id: row
        anchors.centerIn: parent
        spacing: 8

        Item {
            id: symbolFrame
            visible: root.hasIcon
            width: 18
            height: 18
            anchors.verticalCenter: parent.verticalCenter
            KitSymbol {
                anchors.fill: parent
                name: root.hasIcon ? String(root.icon) : ""
                tint: root.foreground
            }
        }
        Text {
            id: textLabel
            anchors.verticalCenter: parent.verticalCenter
            text: Kit.localizedString(root.text, root.textArguments || [])
            textFormat: Text.PlainText
            font.pixelSize: KitStyle.bodySize
            font.weight: Font.Medium
            color: root.foreground
        }
    }
}
