import QtQuick
import QtQuick.Templates as T
import Blocksmith

// A tappable row of the Files list: an icon and a title (ListRow), or a plain title
// in the accent colour for a row that is a button and not a place; a chevron for a
// row that opens a screen.
T.AbstractButton {
    id: row

    // Asset name of the icon; "" for a plain title.
    property string image
    // Localisation key.
    property string title
    property bool opensScreen: false
    property bool showsSeparator: false

    width: parent ? parent.width : implicitWidth
    leftPadding: 16
    rightPadding: 16
    topPadding: 10
    bottomPadding: 10
    implicitHeight: Math.max(KitStyle.listRowHeight, topPadding + bottomPadding + implicitContentHeight)
    text: Kit.localizedString(row.title)
    Accessible.name: row.text
    // This Qt does not click a button on a screen reader's press by itself.
    Accessible.onPressAction: if (enabled) clicked()

    contentItem: Item {
        implicitHeight: row.image !== "" ? listRow.implicitHeight : plain.implicitHeight

        ListRow {
            id: listRow
            visible: row.image !== ""
            anchors { left: parent.left; right: chevron.left; verticalCenter: parent.verticalCenter }
            image: row.image
            title: row.title
            includeSpacer: true
        }
        Text {
            id: plain
            visible: row.image === ""
            anchors { left: parent.left; right: chevron.left; verticalCenter: parent.verticalCenter }
            text: row.text
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.pixelSize: KitStyle.bodySize
            color: Kit.accentColor
        }
        Image {
            id: chevron
            anchors { right: parent.right; verticalCenter: parent.verticalCenter }
            visible: row.opensScreen
            width: row.opensScreen ? 12 : 0
            height: 12
            fillMode: Image.PreserveAspectFit
            sourceSize: Qt.size(Math.ceil(12 * Screen.devicePixelRatio), Math.ceil(12 * Screen.devicePixelRatio))
            source: row.opensScreen ? Kit.symbolSource("chevron.right", KitStyle.secondary) : ""
        }
    }

    background: Rectangle {
        color: row.down || row.visualFocus ? KitStyle.cellPressed : "transparent"
        Rectangle {
            visible: row.showsSeparator
            anchors.bottom: parent.bottom
            x: row.image !== "" ? 62 : 16
            width: parent.width - x
            height: 1 / Screen.devicePixelRatio
            color: KitStyle.separator
        }
    }
}
