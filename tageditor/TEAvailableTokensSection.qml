pragma ComponentBehavior: Bound
import QtQuick
import Blocksmith
import Sonvale

// The seven filename tokens, each with what it stands for.
Column {
    id: root

    // AvailableTokens.
    required property var tokens
    readonly property alias rows: rows

    SectionHeading {
        width: parent.width
        text: "TagEditor.Tokens.Title"
    }
    Rectangle {
        width: parent.width
        height: tokenColumn.implicitHeight
        radius: 10
        color: KitStyle.cellBackground

        Column {
            id: tokenColumn
            width: parent.width
            Repeater {
                id: rows
                model: root.tokens
                delegate: Column {
                    id: tokenItem
                    required property string tokenLine
                    required property string tokenDescription
                    required property int index
                    width: tokenColumn.width
                    Item {
                        width: parent.width
                        height: tokenRow.implicitHeight + 20
                        TEAvailableTokenRow {
                            id: tokenRow
                            x: 16
                            y: 10
                            width: parent.width - 32
                            tokenLine: tokenItem.tokenLine
                            tokenDescription: tokenItem.tokenDescription
                        }
                    }
                    Rectangle {
                        visible: tokenItem.index < 6
                        x: 16
                        width: parent.width - 16
                        height: 1 / Screen.devicePixelRatio
                        color: KitStyle.separator
                    }
                }
            }
        }
    }
}
