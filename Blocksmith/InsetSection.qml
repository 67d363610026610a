import QtQuick
import Blocksmith

// One section of an inset-grouped list: its rows on a rounded card, inset from the
// list's edges.
Item {
    id: root

    default property alias rows: column.data
    readonly property int inset: 16

    implicitHeight: column.implicitHeight

    Rectangle {
        x: root.inset
        width: root.width - 2 * root.inset
        height: column.height
        radius: 10
        color: KitStyle.cellBackground
    }
    Column {
        id: column
        x: root.inset
        width: root.width - 2 * root.inset
    }
}
