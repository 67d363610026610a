import QtQuick
import QtQuick.Controls
import Blocksmith

// A menu as wide as its widest entry, up to the window's width less a margin on each
// side, so that entries read whole at a phone's width; entries may come and go after
// it is made.
Menu {
    id: menu

    function fitWidth() {
        // Every entry counts: before the menu shows, none of them is visible yet.
        let widest = 0
        for (let i = 0; i < menu.count; ++i) {
            const entry = menu.itemAt(i)
            if (entry)
                widest = Math.max(widest, entry.implicitWidth)
        }
        const room = Overlay.overlay ? Overlay.overlay.width - 16 : Infinity
        menu.width = Math.min(room, Math.max(menu.implicitWidth, widest + menu.leftPadding + menu.rightPadding))
    }
    onAboutToShow: fitWidth()
    onCountChanged: if (menu.visible) fitWidth()
}
