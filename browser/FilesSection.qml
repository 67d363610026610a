import QtQuick
import Blocksmith

// One section of the Files list: its rows on a rounded card, inset from the edges.
Item {
    id: root

    default property alias rows: column.data

    width: parent ? parent.width : implicitWidth
    implicitHeight: column.implicitHeight

    Rectangle {
        x: 16
        width: root.width - 32
        height: column.height
        radius: 10
        color: KitStyle.cellBackground
    }
    Column {
        id: column
        x: 16
        width: root.width - 32
        clip: true
    }
}
