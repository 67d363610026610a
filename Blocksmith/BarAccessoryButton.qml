import QtQuick
import QtQuick.Templates as T
import Blocksmith

// A capsule button of a bar accessory: the accent colour (or `accentColor`) with white
// or black text, or a faint fill in the secondary style.
Item {
    id: root

    // Localisation key of the label, with optional format arguments ("%1", ...).
    property string text
    property var textArguments: []
    // A system symbol before the text; undefined or null: none.
    property var icon: undefined
    // The fill in the primary style; undefined or null: the application's accent colour.
    property var accentColor: undefined
    // In the primary style, white text and symbol when true, black when false.
    property bool isTextLight: true
    property bool isSecondary: false
    // Run once per tap.
    property var action: null

    readonly property bool hasAccentColor: root.accentColor !== undefined && root.accentColor !== null
    readonly property color foreground: root.isSecondary ? KitStyle.primary : (root.isTextLight ? "white" : "black")
    readonly property color fill: root.isSecondary
                                  ? Qt.rgba(KitStyle.primary.r, KitStyle.primary.g, KitStyle.primary.b, 0.1)
                                  : (root.hasAccentColor ? root.accentColor : Kit.accentColor)
    readonly property alias label: label

    signal clicked()

    implicitWidth: label.implicitWidth
    implicitHeight: Math.max(KitStyle.minimumTouchSize, label.implicitHeight)

    T.AbstractButton {
        id: button
        anchors.fill: parent
        opacity: pressed ? 0.7 : 1
        onClicked: {
            if (typeof root.action === "function")
                root.action()
            root.clicked()
        }

        BarButtonLabel {
            id: label
            anchors.fill: parent
            icon: root.icon
            text: root.text
            textArguments: root.textArguments
            foreground: root.foreground
            fill: root.fill
        }
    }
}
