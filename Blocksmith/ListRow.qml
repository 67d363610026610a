import QtQuick
import QtQuick.Layouts
import Blocksmith

// An icon, a title and an optional subtitle. Texts and the image come from `bundle`.
RowLayout {
    id: root

    // Name of the image at the leading end, looked up in `bundle`.
    property string image
    // Localisation key of the first line; shown as it is when `bundle` has no text for it.
    property string title
    // Second line, looked up in `bundle`; undefined or null: there is none.
    property var subtitle: undefined
    // The row ends with a flexible spacer and so spreads over the width it is given.
    property bool includeSpacer: false
    property QtObject bundle: Kit.mainBundle

    readonly property bool hasSubtitle: root.subtitle !== undefined && root.subtitle !== null
    readonly property alias titleLabel: titleLabel
    readonly property alias subtitleLabel: subtitleLabel
    readonly property alias imageItem: imageItem

    spacing: 16
    Layout.fillWidth: root.includeSpacer

    // A fixed frame, so a missing image does not move the texts.
    Item {
        Layout.preferredWidth: 30
        Layout.preferredHeight: 30
        Layout.minimumWidth: 30
        Layout.alignment: Qt.AlignVCenter

        Image {
            id: imageItem
            anchors.fill: parent
            fillMode: Image.Stretch
            sourceSize: Qt.size(Math.ceil(30 * Screen.devicePixelRatio), Math.ceil(30 * Screen.devicePixelRatio))
            source: root.bundle ? root.bundle.imageSource(root.image) : ""
        }
    }

    ColumnLayout {
        id: texts
        spacing: 2
        Layout.alignment: Qt.AlignVCenter
        Layout.fillWidth: true
        Layout.maximumWidth: implicitWidth

        Text {
            id: titleLabel
            Layout.fillWidth: true
            text: root.bundle ? root.bundle.localizedString(root.title) : root.title
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.pixelSize: KitStyle.bodySize
            color: KitStyle.primary
        }
        Text {
            id: subtitleLabel
            Layout.fillWidth: true
            visible: root.hasSubtitle
            text: root.hasSubtitle ? (root.bundle ? root.bundle.localizedString(String(root.subtitle)) : String(root.subtitle)) : ""
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.pixelSize: KitStyle.captionSize
            color: KitStyle.secondary
        }
    }

    Item {
        visible: root.includeSpacer
        Layout.fillWidth: true
    }
}
