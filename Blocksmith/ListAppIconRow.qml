import QtQuick
import QtQuick.Layouts
import Blocksmith

// The preview of an application icon beside the icon's name. The whole row, spacer
// included, passes taps on to its container.
RowLayout {
    id: root

    // An AppIcon (Kit.appIcon(name, imageName)).
    property var icon: Kit.appIcon("")
    readonly property string previewImageName: root.icon ? root.icon.previewImageName : "AppIcon.Preview"
    readonly property alias nameLabel: nameLabel
    readonly property alias previewImage: preview

    spacing: 16
    Layout.fillWidth: true

    Item {
        id: frame
        Layout.preferredWidth: 60
        Layout.preferredHeight: 60
        Layout.minimumWidth: 60
        Layout.alignment: Qt.AlignVCenter

        Image {
            id: preview
            anchors.fill: parent
            clip: true
            fillMode: Image.Stretch
            sourceSize: Qt.size(Math.ceil(60 * Screen.devicePixelRatio), Math.ceil(60 * Screen.devicePixelRatio))
            source: Kit.mainBundle.imageSource(root.previewImageName)
            // The rounded mask needs shaders; the software renderer shows square corners.
            // The effect is in a file of its own, loaded only where it is drawn.
            layer.enabled: GraphicsInfo.api !== GraphicsInfo.Software
            layer.effect: layer.enabled ? Qt.createComponent("AppIconMask.qml") : null
        }
        Rectangle {
            anchors.fill: parent
            radius: 14
            color: "transparent"
            border.width: 1
            border.color: KitStyle.thickMaterial
        }
    }

    Text {
        id: nameLabel
        Layout.alignment: Qt.AlignVCenter
        text: Kit.mainBundle.localizedString(root.icon ? root.icon.name : "")
        textFormat: Text.PlainText
        font.pixelSize: KitStyle.bodySize
        color: KitStyle.primary
    }

    Item {
        Layout.fillWidth: true
    }
}
