#pragma once

// The reference the screen benches hold the folder screen against: a window of the
// phone's size with a bare ListView of `rows` one-line text rows, made by show().
inline constexpr char kBareListWindow[] = R"(
import QtQuick
import QtQuick.Controls
ApplicationWindow {
    width: 430; height: 860; visible: true
    property int rows: 12000
    function show() { loader.active = true }
    function hide() { loader.active = false }
    Loader {
        id: loader
        anchors.fill: parent
        active: false
        sourceComponent: ListView {
            objectName: "benchList"
            model: rows
            delegate: Text { width: ListView.view.width; padding: 12; text: "Row " + index; font.pixelSize: 17 }
        }
    }
}
)";
