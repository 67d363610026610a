import QtQuick
import Blocksmith

// A list section's header with the room around it that the editor's sections share.
Item {
    id: root

    // Localisation key.
    property string text

    implicitHeight: header.implicitHeight + 18
    Accessible.role: Accessible.Heading
    Accessible.name: header.label.text

    ListSectionHeader {
        id: header
        x: 20
        y: 12
        width: parent.width - 40
        text: root.text
    }
}
