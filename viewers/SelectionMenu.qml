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

    KitMenuItem {
        objectName: "copyMenuItem"
        text: Kit.localizedString("Shared.Copy")
        enabled: menu.canCopy
        onTriggered: menu.copyChosen()
    }
    KitMenuItem {
        objectName: "selectAllMenuItem"
        text: Kit.localizedString("Shared.SelectAll")
        onTriggered: menu.selectAllChosen()
    }
}
