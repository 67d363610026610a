import QtQuick
import QtQuick.Controls
import Blocksmith
import Sonvale

// Copy and Select All over a selection of text, in rows a finger can hit. A long
// press and a secondary click open it alike.
Menu {
    id: menu

    property bool canCopy: false
    signal copyChosen()
    signal selectAllChosen()

    MenuItem {
        objectName: "copyMenuItem"
        text: Kit.localizedString("Shared.Copy")
        implicitHeight: KitStyle.minimumTouchSize
        enabled: menu.canCopy
        Accessible.name: text
        // This Qt does not click a menu entry on a screen reader's press by itself.
        Accessible.onPressAction: triggered()
        onTriggered: menu.copyChosen()
    }
    MenuItem {
        objectName: "selectAllMenuItem"
        text: Kit.localizedString("Shared.SelectAll")
        implicitHeight: KitStyle.minimumTouchSize
        Accessible.name: text
        Accessible.onPressAction: triggered()
        onTriggered: menu.selectAllChosen()
    }
}
