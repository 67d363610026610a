import QtQuick
import QtQuick.Controls
import Blocksmith
import Sonvale

// The recognised lines over the picture: invisible text at each line's place and
// size, selectable by mouse (Ctrl+C copies) and, by a long press, selected whole with
// a Copy button. Laid out once at the fitted size and scaled with the zoom, so zooming
// lays out nothing again.
Item {
    id: root

    required property ImageViewerModel viewer
    property Item selectedLine: null
    readonly property alias lines: lines

    Item {
        id: textLayer
        width: Math.max(1, root.viewer.zoom.contentWidth / Math.max(0.01, root.viewer.zoom.zoom))
        height: Math.max(1, root.viewer.zoom.contentHeight / Math.max(0.01, root.viewer.zoom.zoom))
        transform: Scale { xScale: root.width / textLayer.width; yScale: root.height / textLayer.height }

        Repeater {
            id: lines
            model: root.viewer.lines
            delegate: Item {
                id: line
                required property string text
                required property rect rect
                required property int index
                readonly property alias textEdit: edit
                x: rect.x * textLayer.width
                y: rect.y * textLayer.height
                width: rect.width * textLayer.width
                height: rect.height * textLayer.height

                TextEdit {
                    id: edit
                    objectName: "recognizedLine"
                    text: line.text
                    readOnly: true
                    selectByMouse: true
                    textFormat: TextEdit.PlainText
                    wrapMode: TextEdit.NoWrap
                    color: "transparent"
                    selectedTextColor: "transparent"
                    selectionColor: Qt.rgba(0.0, 0.48, 1.0, 0.35)
                    font.pixelSize: Math.max(4, line.height * 0.8)
                    transformOrigin: Item.TopLeft
                    transform: Scale {
                        xScale: line.width / Math.max(1, edit.implicitWidth)
                        yScale: line.height / Math.max(1, edit.implicitHeight)
                    }
                    Accessible.role: Accessible.StaticText
                    Accessible.name: line.text
                    Accessible.selectableText: true
                    onSelectedTextChanged: if (selectedText.length > 0) root.selectedLine = line

                    TapHandler {
                        longPressThreshold: 0.5
                        onLongPressed: {
                            edit.selectAll()
                            root.selectedLine = line
                        }
                    }
                }
            }
        }
    }

    // Over the selected line, at its own size whatever the zoom.
    Button {
        id: copyButton
        objectName: "copyTextButton"
        visible: root.selectedLine !== null && root.selectedLine.textEdit.selectedText.length > 0
        text: Kit.localizedString("ImageViewer.Copy")
        // Taking focus would end the line's selection under the pointer.
        focusPolicy: Qt.NoFocus
        icon.source: Kit.symbolSource("doc.on.doc", palette.buttonText)
        x: root.selectedLine ? Math.max(0, Math.min(root.width - width,
              root.selectedLine.x * root.width / textLayer.width)) : 0
        y: root.selectedLine ? Math.max(0, root.selectedLine.y * root.height / textLayer.height - height - 4) : 0
        onClicked: {
            root.viewer.copyText(root.selectedLine.textEdit.selectedText)
            root.selectedLine.textEdit.deselect()
            root.selectedLine = null
        }
    }
}
