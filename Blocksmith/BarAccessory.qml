import QtQuick
import Blocksmith

// A strip along the top or the bottom edge of a screen, on the bar material, with a
// hairline on the side that faces the screen's content.
Item {
    id: root

    // The screen edge the strip belongs to. QML wants enumerators capitalised; use them
    // qualified (BarAccessory.Placement.Top), as Item has a Top and a Bottom of its own.
    enum Placement { Top, Bottom }

    property int placement: BarAccessory.Placement.Bottom
    // The strip's content: framed to the full width, centred, at its own height.
    default property Item content: null
    readonly property alias barSeparator: barSeparator
    readonly property alias contentFrame: contentFrame

    implicitWidth: root.content ? root.content.implicitWidth : 0
    implicitHeight: root.content ? root.content.height : 0

    onContentChanged: {
        if (!root.content)
            return
        root.content.parent = contentFrame
        root.content.anchors.horizontalCenter = contentFrame.horizontalCenter
        root.content.anchors.verticalCenter = contentFrame.verticalCenter
    }

    Rectangle {
        anchors.fill: parent
        color: KitStyle.barMaterial
    }

    Item {
        id: contentFrame
        anchors.fill: parent
    }

    // One third of a point high; drawn as one device pixel where a third is less.
    Item {
        id: barSeparator
        objectName: "barSeparator"
        width: root.width
        height: 1 / 3
        y: root.placement === BarAccessory.Placement.Bottom ? 0 : root.height - height

        Rectangle {
            width: parent.width
            height: Math.max(parent.height, 1 / Screen.devicePixelRatio)
            y: root.placement === BarAccessory.Placement.Bottom ? 0 : parent.height - height
            color: KitStyle.primary
            opacity: 0.2
        }
    }
}
