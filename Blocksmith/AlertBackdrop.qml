import QtQuick

// The dimmed area behind a modal card. It takes every touch, click and wheel turn
// that lands on it, so nothing behind the card reacts while the card shows; its
// opacity is how much it dims.
Rectangle {
    color: "black"

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        hoverEnabled: true
        onWheel: (wheel) => wheel.accepted = true
    }
}
