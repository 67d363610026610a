import QtQuick
import QtQuick.Controls
import Blocksmith

// An alert over the whole window (AlertFrame): shown while `presented` is true. A
// button ends it through choose(); Escape is the Cancel button, pressed. However it
// closes, dismissed() follows, so the owner can set its flag back to false.
Popup {
    id: alert

    property bool presented: false
    property string title
    property string message

    default property alias content: frame.content
    property alias buttons: frame.buttons
    readonly property alias frame: frame

    signal dismissed()

    // Runs a button's choice and closes the alert.
    function choose(action) {
        alert.closedByButton = true
        if (typeof action === "function")
            action()
        alert.close()
    }

    property bool closedByButton: false

    parent: Overlay.overlay
    x: 0
    y: 0
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    padding: 0
    modal: true
    // The frame dims; the overlay's own dimming would come on top of it.
    dim: false
    focus: true
    visible: alert.presented
    closePolicy: Popup.CloseOnEscape
    background: null

    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 150; easing.type: Easing.OutQuad }
    }
    exit: Transition {
        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 150; easing.type: Easing.InQuad }
    }

    // Counted among the alerts shown from showing until closed, or until it goes.
    property bool counted: false
    function setCounted(shown) {
        if (shown === alert.counted)
            return
        alert.counted = shown
        ModalAlerts.shownCount += shown ? 1 : -1
    }
    Component.onDestruction: alert.setCounted(false)

    onAboutToShow: {
        alert.closedByButton = false
        alert.setCounted(true)
    }
    onClosed: {
        alert.setCounted(false)
        if (!alert.closedByButton) {
            const cancel = frame.cancelButton()
            if (cancel)
                cancel.clicked()
        }
        alert.dismissed()
    }

    // The popup's own item is the dialog a screen reader meets; it is named after the
    // alert's title (a popup takes no accessible name of its own in this Qt).
    Component.onCompleted: frame.parent.Accessible.name = Qt.binding(() => alert.title)

    contentItem: AlertFrame {
        id: frame
        title: alert.title
        message: alert.message
    }
}
