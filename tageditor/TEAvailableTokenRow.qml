import QtQuick
import Blocksmith

// One token of the help list: the token as it is typed, which can be selected and
// copied, over what it stands for.
Column {
    id: root

    required property string tokenLine
    required property string tokenDescription
    readonly property alias line: line

    // The token's target reaches down over its description to a finger's height; the
    // description stands where it would without it.
    spacing: 2 - line.bottomPadding

    TextEdit {
        id: line
        objectName: "tokenLine"
        width: parent.width
        bottomPadding: Math.max(0, KitStyle.minimumTouchSize - contentHeight)
        text: root.tokenLine
        textFormat: TextEdit.PlainText
        readOnly: true
        selectByMouse: true
        persistentSelection: true
        font.family: "monospace"
        font.pixelSize: KitStyle.bodySize
        font.bold: true
        color: KitStyle.primary
        selectionColor: Kit.accentColor
        Accessible.role: Accessible.EditableText
        Accessible.name: root.tokenLine
        Accessible.description: root.tokenDescription
        Accessible.readOnly: true
        // A double tap (or click) takes the whole token, ready to copy.
        TapHandler {
            onDoubleTapped: line.selectAll()
        }
    }
    Text {
        width: parent.width
        text: root.tokenDescription
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: KitStyle.captionSize
        color: KitStyle.secondary
        Accessible.ignored: true
    }
}
