pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Blocksmith

// A capsule label in the accent colour whose menu lists choices; picking one writes its
// tag to `selection`.
Item {
    id: root

    // Localisation key of the label.
    property string text
    // A system symbol before the text; undefined or null: none.
    property var icon: undefined
    // The choices: [{ text: localisation key, tag: the selection value it stands for }, ...].
    property var pickerItems: []
    // The chosen value: marks the current choice; written when the user picks another.
    property var selection
    readonly property alias menu: menu
    readonly property alias label: label

    implicitWidth: label.implicitWidth
    implicitHeight: Math.max(KitStyle.minimumTouchSize, label.implicitHeight)

    // Picks the choice at `index`, as a tap on its menu entry does.
    function pick(index) {
        const choice = root.pickerItems[index]
        if (choice !== undefined)
            root.selection = choice.tag
    }

    T.AbstractButton {
        id: button
        anchors.fill: parent
        opacity: pressed ? 0.7 : 1
        onClicked: menu.opened ? menu.close() : menu.open()

        BarButtonLabel {
            id: label
            anchors.fill: parent
            icon: root.icon
            text: root.text
            foreground: "white"
            fill: Kit.accentColor
        }
    }

    Menu {
        id: menu
        y: root.height + 4

        Instantiator {
            model: root.pickerItems
            delegate: KitMenuItem {
                required property var modelData
                required property int index
                text: Kit.localizedString(modelData.text)
                checkable: true
                checked: modelData.tag === root.selection
                onTriggered: root.pick(index)
            }
            onObjectAdded: (index, object) => menu.insertItem(index, object)
            onObjectRemoved: (index, object) => menu.removeItem(object)
        }
    }
}
