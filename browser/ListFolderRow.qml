import QtQuick
import Blocksmith

// The content of a sub-folder's row: the folder picture beside the folder's name.
Item {
    id: root

    // Shown as it is.
    property string name
    property real pixelRatio: Screen.devicePixelRatio

    implicitHeight: Math.max(28, nameLabel.implicitHeight)

    Image {
        id: picture
        anchors.verticalCenter: parent.verticalCenter
        width: 28
        height: 28
        fillMode: Image.PreserveAspectFit
        sourceSize: Qt.size(Math.ceil(28 * root.pixelRatio), Math.ceil(28 * root.pixelRatio))
        // The system's cyan, in the light and the dark scheme.
        source: Kit.iconSource("Folder", KitStyle.palette.window.hslLightness < 0.5 ? "#64d2ff" : "#32ade6")
    }
    Text {
        id: nameLabel
        anchors { left: picture.right; leftMargin: 16; right: parent.right; verticalCenter: parent.verticalCenter }
        text: root.name
        textFormat: Text.PlainText
        maximumLineCount: 1
        elide: Text.ElideMiddle
        font.pixelSize: KitStyle.bodySize
        color: KitStyle.primary
    }
}
