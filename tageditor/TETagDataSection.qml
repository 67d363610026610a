pragma ComponentBehavior: Bound
import QtQuick
import Blocksmith
import Sonvale

// The nine fields of the tag form under the "Tag Data" header, with the tokens tip
// above the header.
Column {
    id: root

    required property var screen
    readonly property alias rows: rows
    readonly property alias tip: tip

    spacing: 0

    NPQueueTip {
        id: tip
        objectName: "tokensTip"
        tip: root.screen.tokensTip
        width: parent.width
    }
    SectionHeading {
        width: parent.width
        text: "TagEditor.TagData"
    }
    Rectangle {
        width: parent.width
        height: rowColumn.implicitHeight
        radius: 10
        color: KitStyle.cellBackground

        Column {
            id: rowColumn
            width: parent.width
            Repeater {
                id: rows
                model: root.screen.rows
                delegate: Column {
                    id: rowItem
                    required property var model
                    required property int index
                    width: rowColumn.width
                    ListInputRow {
                        x: 16
                        width: parent.width - 32
                        height: Math.max(implicitHeight, KitStyle.listRowHeight)
                        model: rowItem.model
                        screen: root.screen
                    }
                    Rectangle {
                        visible: rowItem.index < 8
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
