import QtQuick
import QtQuick.Templates as T
import Blocksmith

// The round close symbol of a sheet's toolbar, in the plain style.
Item {
    id: root

    // Run once per tap.
    property var action: null
    readonly property alias symbol: symbol

    signal clicked()

    implicitWidth: KitStyle.minimumTouchSize
    implicitHeight: KitStyle.minimumTouchSize

    T.AbstractButton {
        id: button
        anchors.fill: parent
        opacity: pressed ? 0.6 : 1
        // The symbol alone says nothing to a screen reader.
        Accessible.name: Kit.localizedString("Shared.Close")
        // This Qt does not click a button on a screen reader's press by itself.
        Accessible.onPressAction: if (enabled) clicked()
        onClicked: {
            if (typeof root.action === "function")
                root.action()
            root.clicked()
        }

        // Sized as the title-2 text style sizes a symbol.
        KitSymbol {
            id: symbol
            anchors.centerIn: parent
            width: KitStyle.title2Size + 6
            height: width
            name: "xmark.circle.fill"
            tint: KitStyle.primary
        }
    }
}
