pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Blocksmith
import Sonvale

// The audio-output picker: a button that opens the list of the system's outputs with
// the one playback goes to checked; a choice moves playback there. Without any output
// the list says so (playback goes on, unheard).
NowPlayingButton {
    id: root

    // An OutputDeviceModel.
    property var outputs: null

    image: "airplayaudio"
    iconSize: 24
    padding: 8
    label: Kit.localizedString("NowPlaying.AudioOutput")
    Accessible.description: root.outputs && root.outputs.count > 0 ? root.outputs.currentName
                                                                    : Kit.localizedString("NowPlaying.AudioOutput.None")
    Accessible.role: Accessible.ButtonMenu
    onClicked: menu.opened ? menu.close() : menu.open()

    KitMenu {
        id: menu
        objectName: "outputMenu"
        y: -height - 4
        modal: true

        KitMenuItem {
            objectName: "noOutput"
            visible: !root.outputs || root.outputs.count === 0
            height: visible ? implicitHeight : 0
            enabled: false
            text: Kit.localizedString("NowPlaying.AudioOutput.None")
        }
        Instantiator {
            model: root.outputs
            delegate: KitMenuItem {
                required property int index
                required property string name
                required property bool isCurrent
                text: name
                checkable: true
                checked: isCurrent
                onTriggered: root.outputs.choose(index)
            }
            onObjectAdded: (index, object) => menu.insertItem(index + 1, object)
            onObjectRemoved: (index, object) => menu.removeItem(object)
        }
    }
}
