import QtQuick
import QtQuick.Controls
import Blocksmith
import Sonvale

// The menu of one row of a folder screen, made afresh from the row's item (and the
// disk) each time it opens: menu.openFor(screen, row, rowItem, x, y).
KitMenu {
    id: menu
    objectName: "folderContextMenu"

    readonly property alias entries: entries

    FBContextMenuModel { id: entries }
    // Named after the row it belongs to.
    property string itemName
    title: menu.itemName

    function openFor(screen, row, rowItem, x, y) {
        entries.screen = screen
        menu.itemName = rowItem && rowItem.name !== undefined ? rowItem.name : ""
        entries.build(row)
        while (menu.count > 0)
            menu.takeItem(0).destroy()
        for (let i = 0; i < entries.count; ++i) {
            const entry = entries.at(i)
            if (entry.isDivider)
                menu.addItem(separator.createObject(null))
            else
                menu.addItem(entryItem.createObject(null, { entryIndex: i, text: entry.title,
                                                           symbol: entry.symbol, destructive: entry.isDestructive }))
        }
        menu.popup(rowItem, x, y)
    }

    Component {
        id: entryItem
        KitMenuItem {
            id: item
            property int entryIndex: -1
            property string symbol
            property bool destructive: false
            readonly property color tint: item.destructive ? KitStyle.destructive : KitStyle.primary
            objectName: "menuEntry" + entryIndex
            icon.source: Kit.symbolSource(item.symbol)
            icon.color: item.tint
            icon.width: 20
            icon.height: 20
            palette.windowText: item.tint
            palette.text: item.tint
            onTriggered: entries.trigger(item.entryIndex)
        }
    }
    Component {
        id: separator
        MenuSeparator {}
    }
}
