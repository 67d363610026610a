import QtQuick
import Blocksmith

// The bold one-line header of a list section, in the case its text was written in.
Item {
    id: root

    // Localisation key of the header, looked up in `bundle`.
    property string text
    property QtObject bundle: Kit.mainBundle
    readonly property alias label: label

    implicitWidth: label.implicitWidth
    implicitHeight: label.implicitHeight

    TextMetrics {
        id: natural
        font.pixelSize: KitStyle.bodySize
        font.bold: true
        text: label.text
    }

    Text {
        id: label
        anchors.fill: parent
        verticalAlignment: Text.AlignVCenter
        text: root.bundle ? root.bundle.localizedString(root.text) : root.text
        textFormat: Text.PlainText
        font.pixelSize: KitStyle.bodySize
        font.bold: true
        font.capitalization: Font.MixedCase
        // Letters close up a little before the text is cut in the middle.
        font.letterSpacing: root.width > 0 && natural.advanceWidth > root.width && label.text.length > 1
                            ? Math.max(-0.5, (root.width - natural.advanceWidth) / (label.text.length - 1)) : 0
        color: KitStyle.primary
        maximumLineCount: 1
        wrapMode: Text.NoWrap
        elide: Text.ElideMiddle
    }
}
