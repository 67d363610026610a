import QtQuick
import Blocksmith

// A system symbol by name, scaled to fit its frame with its aspect ratio kept. A name
// without a symbol leaves the frame empty.
Image {
    id: root

    property string name
    // The symbol is drawn in this colour unless `tinted` is false.
    property color tint: KitStyle.primary
    property bool tinted: true

    fillMode: Image.PreserveAspectFit
    smooth: true
    sourceSize: Qt.size(Math.max(1, Math.ceil(width * Screen.devicePixelRatio)),
                        Math.max(1, Math.ceil(height * Screen.devicePixelRatio)))
    source: root.tinted ? Kit.symbolSource(root.name, root.tint) : Kit.symbolSource(root.name)
}
