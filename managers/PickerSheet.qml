pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Blocksmith
import Sonvale

// The app's own picker, for sessions whose desktop has none: a sheet over the whole
// window with Cancel, the title and (for folders) Open; below them the way up and the
// folder shown; then the folder's rows, folders to walk into and the files that may
// be picked. A tap on a file picks it; Open picks the folder shown. Escape cancels.
// While it is shown, what lies behind it is kept from taps and from a screen reader.
Popup {
    id: sheet
    objectName: "pickerSheet"

    property string title
    property bool picksFolder: false
    property var extensions: []
    readonly property alias folder: folderModel.folder
    readonly property alias model: folderModel
    readonly property alias list: list
    readonly property alias cancelButton: cancelButton
    readonly property alias openButton: openButton
    readonly property alias upButton: upButton

    // `path` was chosen; the sheet is closing.
    signal picked(string path)
    // Closed without a pick (Cancel, Escape).
    signal cancelled()

    function present(startFolder) {
        sheet.choice = ""
        folderModel.open(startFolder)
        sheet.open()
    }
    function choose(path) {
        sheet.choice = path
        sheet.close()
    }

    property string choice

    parent: Overlay.overlay
    x: 0
    y: 0
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    padding: 0
    modal: true
    dim: true
    focus: true
    closePolicy: Popup.CloseOnEscape

    enter: Transition { NumberAnimation { property: "slide"; from: 1; to: 0; duration: 220; easing.type: Easing.OutCubic } }
    exit: Transition { NumberAnimation { property: "slide"; from: 0; to: 1; duration: 180; easing.type: Easing.InCubic } }
    property real slide: 0
    background: null

    // Counted among the alerts shown, so the screens behind are covered.
    property bool counted: false
    function setCounted(shown) {
        if (shown === sheet.counted)
            return
        sheet.counted = shown
        ModalAlerts.shownCount += shown ? 1 : -1
    }
    Component.onDestruction: sheet.setCounted(false)
    onAboutToShow: sheet.setCounted(true)
    onClosed: {
        sheet.setCounted(false)
        if (sheet.choice !== "")
            sheet.picked(sheet.choice)
        else
            sheet.cancelled()
    }

    // The popup's own item is the dialog a screen reader meets; it takes the title.
    Component.onCompleted: contentItem.parent.Accessible.name = Qt.binding(() => sheet.title)

    PickerFolderModel {
        id: folderModel
        foldersOnly: sheet.picksFolder
        extensions: sheet.extensions
    }

    contentItem: Item {
        Rectangle {
            id: frame
            anchors { left: parent.left; right: parent.right }
            height: parent.height - 10
            y: 10 + sheet.slide * parent.height
            color: KitStyle.groupedBackground
            radius: 12
            clip: true

            // Cancel, the title, Open.
            Item {
                id: bar
                anchors { left: parent.left; right: parent.right; top: parent.top }
                height: 52

                PickerBarButton {
                    id: cancelButton
                    objectName: "pickerCancel"
                    anchors { left: parent.left; leftMargin: 4; verticalCenter: parent.verticalCenter }
                    text: Kit.localizedString("Shared.Cancel")
                    onClicked: sheet.close()
                }
                Label {
                    objectName: "pickerTitle"
                    anchors.centerIn: parent
                    width: parent.width - 2 * (Math.max(cancelButton.width, openButton.width) + 12)
                    horizontalAlignment: Text.AlignHCenter
                    elide: Text.ElideRight
                    font.bold: true
                    font.pixelSize: KitStyle.bodySize
                    textFormat: Text.PlainText
                    color: KitStyle.primary
                    text: sheet.title
                }
                PickerBarButton {
                    id: openButton
                    objectName: "pickerOpen"
                    anchors { right: parent.right; rightMargin: 4; verticalCenter: parent.verticalCenter }
                    visible: sheet.picksFolder
                    enabled: sheet.picksFolder && folderModel.folder !== "" && !folderModel.unreadable
                    font.bold: true
                    text: Kit.localizedString("Picker.Open")
                    onClicked: sheet.choose(folderModel.folder)
                }
            }

            // The way up, named after where it leads, and the folder shown.
            Item {
                id: place
                anchors { left: parent.left; right: parent.right; top: bar.bottom }
                height: KitStyle.minimumTouchSize + 4

                PickerBarButton {
                    id: upButton
                    objectName: "pickerUp"
                    anchors { left: parent.left; leftMargin: 4; verticalCenter: parent.verticalCenter }
                    visible: folderModel.canGoUp
                    maximumWidth: parent.width * 0.45
                    text: "\u2039 " + folderModel.parentName
                    Accessible.name: Kit.localizedString("Picker.Up", [folderModel.parentName])
                    onClicked: folderModel.goUp()
                }
                Label {
                    objectName: "pickerFolderName"
                    anchors {
                        left: upButton.visible ? upButton.right : parent.left
                        right: parent.right
                        leftMargin: 12
                        rightMargin: 16
                        verticalCenter: parent.verticalCenter
                    }
                    horizontalAlignment: upButton.visible ? Text.AlignRight : Text.AlignLeft
                    elide: Text.ElideMiddle
                    font.pixelSize: KitStyle.bodySize
                    font.bold: true
                    textFormat: Text.PlainText
                    color: KitStyle.primary
                    text: folderModel.folderName
                }
                Rectangle {
                    anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                    height: 1 / Screen.devicePixelRatio
                    color: KitStyle.separator
                }
            }

            ListView {
                id: list
                objectName: "pickerRows"
                anchors { left: parent.left; right: parent.right; top: place.bottom; bottom: parent.bottom }
                clip: true
                model: folderModel
                boundsBehavior: Flickable.StopAtBounds
                ScrollIndicator.vertical: ScrollIndicator {}

                delegate: KitListRowButton {
                    id: row
                    required property int index
                    required property string name
                    required property string path
                    required property bool isFolder
                    objectName: "pickerRow"
                    width: ListView.view.width
                    showsSeparator: true
                    separatorInset: 62
                    Accessible.name: row.name
                    Accessible.description: row.isFolder ? Kit.localizedString("Picker.Folder") : ""
                    onClicked: {
                        if (row.isFolder)
                            folderModel.open(row.path)
                        else
                            sheet.choose(row.path)
                    }

                    contentItem: Item {
                        implicitHeight: 32
                        Image {
                            id: icon
                            anchors { left: parent.left; verticalCenter: parent.verticalCenter }
                            width: 30
                            height: 30
                            sourceSize: Qt.size(Math.ceil(30 * Screen.devicePixelRatio), Math.ceil(30 * Screen.devicePixelRatio))
                            source: Kit.mainBundle.imageSource(row.isFolder ? "Folder"
                                                               : sheet.picksImages ? "File.Image"
                                                               : sheet.picksAudio ? "File.Audio" : "File.Generic")
                        }
                        Text {
                            anchors {
                                left: icon.right; leftMargin: 16
                                right: chevron.visible ? chevron.left : parent.right; rightMargin: 8
                                verticalCenter: parent.verticalCenter
                            }
                            text: row.name
                            textFormat: Text.PlainText
                            elide: Text.ElideMiddle
                            font.pixelSize: KitStyle.bodySize
                            color: KitStyle.primary
                        }
                        KitSymbol {
                            id: chevron
                            anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                            visible: row.isFolder
                            width: 12
                            height: 16
                            name: "chevron.right"
                            tint: KitStyle.secondary
                        }
                    }
                }
            }

            Label {
                objectName: "pickerEmpty"
                anchors { left: list.left; right: list.right; top: list.top; topMargin: 40; margins: 24 }
                visible: !folderModel.loading && list.count === 0
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                font.pixelSize: KitStyle.bodySize
                color: KitStyle.secondary
                text: Kit.localizedString(folderModel.unreadable ? "Picker.Unreadable" : "Picker.Empty")
            }
        }
    }

    readonly property bool picksImages: extensions.indexOf("png") >= 0
    readonly property bool picksAudio: extensions.indexOf("mp3") >= 0
}
