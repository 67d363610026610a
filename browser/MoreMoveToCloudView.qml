import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Blocksmith

// The move-to-cloud prompt: a sheet over the More sheet that cannot be swiped or
// escaped away, closed only by its own buttons. Its texts are fixed English.
Popup {
    id: prompt
    objectName: "moveToCloudPrompt"

    property bool presented: false
    readonly property alias closeButton: closeButton
    readonly property alias moveToCloudButton: moveToCloudButton
    readonly property alias moveManuallyButton: moveManuallyButton
    readonly property alias titleText: titleText
    readonly property alias explanationText: explanationText

    // The close symbol: the flag goes off, then the prompt closes.
    signal closeAndTurnOffFileSync()
    // Closes the prompt; the flag stays on.
    signal moveFilesManually()
    // Has no effect.
    signal moveFilesToCloud()

    readonly property string title: "Your Files Are Still On Your Device"
    readonly property string explanation:
        "Cloud Drive sync has been turned on, but your files are still stored on your device. "
        + "Before you can use those files, you will need to move those files to Cloud Drive. "
        + "Sonvale can help move all your locally stored files to Cloud Drive automatically.\n\n"
        + "If you would like to move your files manually, open the Files app, then move your "
        + "files from On My Device > Sonvale to Cloud Drive > Sonvale.\n\n"
        + "You can turn Cloud Drive sync off at any time in the Sonvale app from More > "
        + "Cloud Drive Sync > Files."

    // 1 while it slides in or out, 0 when shown.
    property real slide: 0

    parent: Overlay.overlay
    modal: true
    dim: true
    padding: 0
    closePolicy: Popup.NoAutoClose
    // Keys go to the prompt while it is shown, so Escape reaches nothing beneath it.
    focus: true
    x: 0
    width: parent ? parent.width : 0
    height: Math.max(0, (parent ? parent.height : 0) - 54)
    y: (parent ? parent.height : 0) - height + slide * height

    enter: Transition { NumberAnimation { property: "slide"; from: 1; to: 0; duration: 220; easing.type: Easing.OutCubic } }
    exit: Transition { NumberAnimation { property: "slide"; from: 0; to: 1; duration: 180; easing.type: Easing.InCubic } }

    onPresentedChanged: presented ? open() : close()

    background: Rectangle {
        color: KitStyle.cellBackground
        radius: 12
        Rectangle {
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
            height: parent.radius
            color: parent.color
        }
    }

    component PromptButton: T.Button {
        id: button
        property bool isPrimary: false
        width: parent ? parent.width : implicitWidth
        leftPadding: 16
        rightPadding: 16
        topPadding: 8
        bottomPadding: 8
        implicitHeight: Math.max(KitStyle.minimumTouchSize, topPadding + bottomPadding + implicitContentHeight)
        Accessible.name: text
        // This Qt does not click a button on a screen reader's press by itself.
        Accessible.onPressAction: if (enabled) clicked()
        contentItem: Text {
            text: button.text
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
            font.pixelSize: KitStyle.bodySize
            font.bold: true
            color: button.isPrimary ? "white" : Kit.accentColor
            Accessible.ignored: true
        }
        background: Rectangle {
            radius: 16
            color: button.isPrimary ? Kit.accentColor : Qt.rgba(Kit.accentColor.r, Kit.accentColor.g, Kit.accentColor.b, 0.15)
            opacity: button.pressed ? 0.75 : 1
        }
    }

    // Named on the popup's own item, the dialog a screen reader meets.
    Component.onCompleted: {
        contentItem.parent.Accessible.name = prompt.title
        if (presented)
            open()
    }

    contentItem: Item {

        // The bar: no title, the close symbol at its trailing end.
        Item {
            id: bar
            anchors { left: parent.left; right: parent.right; top: parent.top }
            height: 52
            CloseButton {
                id: closeButton
                objectName: "promptCloseButton"
                anchors { right: parent.right; rightMargin: 8; verticalCenter: parent.verticalCenter }
                action: function () { prompt.closeAndTurnOffFileSync() }
            }
        }

        Column {
            id: texts
            anchors { left: parent.left; right: parent.right; top: bar.bottom; margins: 16 }
            spacing: 16

            Text {
                id: titleText
                width: parent.width
                text: prompt.title
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                font.pixelSize: 34
                font.bold: true
                color: KitStyle.primary
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Text {
                id: explanationText
                width: parent.width
                text: prompt.explanation
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                font.pixelSize: KitStyle.bodySize
                color: KitStyle.primary
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }

        // The spacer between the texts and the buttons is what is left of the height.
        Column {
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: 16 }
            spacing: 16

            PromptButton {
                id: moveToCloudButton
                objectName: "moveToCloudButton"
                isPrimary: true
                text: "Move Files to Cloud Drive"
                onClicked: prompt.moveFilesToCloud()
            }
            PromptButton {
                id: moveManuallyButton
                objectName: "moveManuallyButton"
                text: "Move Files Manually"
                onClicked: prompt.moveFilesManually()
            }
        }
    }
}
