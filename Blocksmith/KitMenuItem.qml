import QtQuick
import QtQuick.Controls
import Blocksmith

// A menu entry a finger can hit: at least 44 high, named by its text for a screen
// reader, whose press chooses it.
MenuItem {
    implicitHeight: Math.max(KitStyle.minimumTouchSize, implicitContentHeight + topPadding + bottomPadding)
    font.pixelSize: KitStyle.bodySize
    Accessible.name: text
    // This Qt does not choose a menu entry on a screen reader's press by itself.
    Accessible.onPressAction: if (enabled) triggered()
}
