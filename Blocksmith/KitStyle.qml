pragma Singleton
import QtQuick
import Blocksmith

// The kit's text sizes and colours, taken from the system palette so light and dark
// themes both work. Sizes are in logical pixels and sized for touch.
QtObject {
    readonly property SystemPalette palette: SystemPalette { colorGroup: SystemPalette.Active }

    // Text styles.
    readonly property int bodySize: 17
    readonly property int captionSize: 12
    readonly property int caption2Size: 11
    readonly property int title2Size: 22

    // The smallest side of anything a finger taps.
    readonly property int minimumTouchSize: 44
    readonly property int listRowHeight: 52

    readonly property color primary: palette.windowText
    readonly property color secondary: Qt.rgba(primary.r, primary.g, primary.b, 0.6)
    readonly property color separator: Qt.rgba(primary.r, primary.g, primary.b, 0.2)
    readonly property color groupedBackground: palette.window
    readonly property color cellBackground: palette.base
    readonly property color cellPressed: Qt.rgba(primary.r, primary.g, primary.b, 0.08)
    readonly property color secondarySystemBackground: palette.window
    // What a destructive action is drawn in.
    readonly property color destructive: "#ff3b30"
    // Translucent fills that stand in for the platform's blurred materials.
    readonly property color regularMaterial: Qt.rgba(palette.base.r, palette.base.g, palette.base.b, 0.94)
    readonly property color barMaterial: Qt.rgba(palette.window.r, palette.window.g, palette.window.b, 0.94)
    readonly property color thickMaterial: Qt.rgba(palette.mid.r, palette.mid.g, palette.mid.b, 0.55)
}
