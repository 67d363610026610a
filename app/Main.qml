import QtQuick
import QtQuick.Controls

// Shown by the application once it is placed on its screen (filling a phone's or a
// tablet's; a resizable window on a desktop).
ApplicationWindow {
    id: window
    width: 430
    height: 860
    minimumWidth: 320
    minimumHeight: 480
    visible: false
    title: Qt.application.displayName

    MainTabView {
        anchors.fill: parent
    }
}
