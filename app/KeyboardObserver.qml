import QtQuick
import Sonvale

// Put on a screen that brings up the keyboard: while the screen is shown, the
// now-playing bar's keyboard flag follows the on-screen keyboard.
QtObject {
    property bool active: true

    property Connections connections: Connections {
        target: Qt.inputMethod
        enabled: active
        function onVisibleChanged() {
            NowPlayingBarManager.isKeyboardShowing = Qt.inputMethod.visible
        }
    }
}
