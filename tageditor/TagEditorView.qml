import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Blocksmith
import Sonvale

// The tag editor for one MP3 file or several: the album-art header with its pickers,
// the tag form and the token help, the save bar, and while the tags are read or saved
// a progress card over everything. While a field has focus a bar above the keyboard
// offers Done, and in the track field the track-number token.
Item {
    id: root
    objectName: "tagEditorView"

    // A tagEditorSingle or tagEditorMultiple value.
    property var viewPath
    // The header shows the file's name or "Multiple Files"; the stack's bar shows none.
    readonly property string title: ""
    readonly property alias screen: screen
    readonly property alias content: content
    readonly property alias flick: flick
    readonly property alias dataSection: dataSection
    readonly property alias tokensSection: tokensSection
    readonly property alias saveButton: saveButton
    readonly property alias pickerButton: pickerButton
    readonly property alias keyboardBar: keyboardBar
    readonly property alias photoPicker: photoPicker
    readonly property alias filePicker: filePicker
    readonly property alias readingCard: readingCard
    readonly property alias savingCard: savingCard
    readonly property alias tile: tile

    TagEditorScreen {
        id: screen
        viewPath: root.viewPath
        nowPlayingBarManager: NowPlayingBarManager
    }

    StackView.onActivating: screen.appear()
    StackView.onDeactivating: screen.screenDisappeared()
    StackView.onRemoved: screen.screenDisappeared()
    // The stack sets its attached properties after completion: look once it has.
    Component.onCompleted: Qt.callLater(() => { if (!root.StackView.view) screen.appear() })

    Connections {
        target: Qt.inputMethod
        enabled: !root.StackView.view || root.StackView.status === StackView.Active
        function onVisibleChanged() {
            if (Qt.inputMethod.visible)
                screen.keyboardWillShow()
            else
                screen.keyboardWillHide()
        }
    }

    // The focused field scrolls into view.
    Connections {
        target: screen
        function onFocusedFieldChanged() {
            const row = dataSection.rows.itemAt(screen.focusedField)
            if (!row)
                return
            const top = row.mapToItem(flick.contentItem, 0, 0).y
            if (top < flick.contentY)
                flick.contentY = Math.max(0, top - 8)
            else if (top + row.height > flick.contentY + flick.height)
                flick.contentY = Math.min(flick.contentHeight - flick.height, top + row.height - flick.height + 8)
        }
        function onIsSelectingFileChanged() {
            if (screen.isSelectingFile)
                filePicker.open()
        }
    }

    Rectangle {
        anchors.fill: parent
        color: KitStyle.groupedBackground
    }

    Item {
        id: content
        anchors.fill: parent
        enabled: !screen.isSaving

        Flickable {
            id: flick
            objectName: "tagEditorList"
            anchors { left: parent.left; right: parent.right; top: header.bottom; bottom: saveBar.top }
            contentWidth: width
            contentHeight: sections.implicitHeight + 32
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            Column {
                id: sections
                x: 16
                y: 8
                width: flick.width - 32
                spacing: 8

                FailureBanner {
                    width: parent.width
                    message: screen.failureMessage
                    onDismissed: screen.dismissFailure()
                }
                TETagDataSection {
                    id: dataSection
                    width: parent.width
                    screen: screen
                }
                TEAvailableTokensSection {
                    id: tokensSection
                    width: parent.width
                    tokens: screen.tokens
                }
            }
        }

        // The album-art header.
        Rectangle {
            id: header
            anchors { left: parent.left; right: parent.right; top: parent.top }
            height: headerRow.implicitHeight + 30
            color: KitStyle.barMaterial

            Row {
                id: headerRow
                x: 20
                y: 10
                width: parent.width - 40
                spacing: 16

                AlbumArtTile {
                    id: tile
                    width: 100
                    height: 100
                    source: ImageSources.memory(screen.albumArtKey)
                }
                Column {
                    width: headerRow.width - tile.width - headerRow.spacing
                    spacing: 8

                    Text {
                        objectName: "tagEditorTitle"
                        width: parent.width
                        text: screen.title
                        textFormat: Text.PlainText
                        font.pixelSize: KitStyle.bodySize
                        font.bold: true
                        color: KitStyle.primary
                        wrapMode: Text.Wrap
                        maximumLineCount: 3
                        elide: Text.ElideRight
                        Accessible.role: Accessible.Heading
                        Accessible.name: text
                    }
                    Row {
                        spacing: 6
                        CapsuleButton {
                            id: pickerButton
                            objectName: "albumArtPicker"
                            text: Kit.localizedString("TagEditor.SelectAlbumArt")
                            onClicked: photoPicker.openAtPictures()
                            onPressAndHold: pickerMenu.popup(pickerButton, 0, pickerButton.height)
                            // A secondary click or the Menu key opens the same menu as a long press.
                            TapHandler {
                                acceptedButtons: Qt.RightButton
                                onTapped: pickerMenu.popup(pickerButton, 0, pickerButton.height)
                            }
                            Keys.onMenuPressed: pickerMenu.popup(pickerButton, 0, pickerButton.height)
                        }
                        // The menu's way in for a screen reader and anyone without a long press.
                        T.AbstractButton {
                            id: moreButton
                            objectName: "albumArtMore"
                            width: KitStyle.minimumTouchSize
                            height: KitStyle.minimumTouchSize
                            anchors.verticalCenter: pickerButton.verticalCenter
                            Accessible.role: Accessible.ButtonMenu
                            Accessible.name: Kit.localizedString("Shared.More")
                            Accessible.onPressAction: clicked()
                            onClicked: pickerMenu.popup(moreButton, 0, moreButton.height)
                            contentItem: Item {
                                Image {
                                    anchors.centerIn: parent
                                    width: 26
                                    height: 26
                                    sourceSize: Qt.size(Math.ceil(26 * Screen.devicePixelRatio), Math.ceil(26 * Screen.devicePixelRatio))
                                    source: Kit.symbolSource("ellipsis.circle", Kit.accentColor)
                                    fillMode: Image.PreserveAspectFit
                                    opacity: moreButton.pressed ? 0.5 : 1
                                }
                            }
                        }
                    }
                }
            }
            Rectangle {
                anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                height: Math.max(1 / Screen.devicePixelRatio, 0.33)
                color: Qt.rgba(KitStyle.primary.r, KitStyle.primary.g, KitStyle.primary.b, 0.2)
            }
        }

        Menu {
            id: pickerMenu
            margins: 8
            KitMenuItem {
                objectName: "fromFilesItem"
                text: Kit.localizedString("TagEditor.SelectAlbumArt.FromFiles")
                onTriggered: screen.showFilePicker()
            }
        }

        // The save bar, the bar over the keyboard while a field has focus, and the room
        // for the now-playing bar.
        Column {
            id: saveBar
            anchors { left: parent.left; right: parent.right; bottom: keyboardSpace.top }
            spacing: 0

            Item {
                width: parent.width
                height: 56 + 8
                SaveButton {
                    id: saveButton
                    anchors.centerIn: parent
                    fullWidth: parent.width - 32
                    height: 56
                    saveLabel: screen.saveLabel
                    onClicked: screen.save()
                }
            }
            // Above the keyboard while a field has focus.
            Rectangle {
                id: keyboardBar
                objectName: "keyboardBar"
                visible: screen.showsKeyboardBar
                width: parent.width
                height: 48
                color: KitStyle.barMaterial

                CapsuleButton {
                    objectName: "trackNumberTokenButton"
                    visible: screen.showsTrackNumberToken
                    anchors { left: parent.left; leftMargin: 12; verticalCenter: parent.verticalCenter }
                    isProminent: false
                    focusPolicy: Qt.NoFocus
                    text: Kit.localizedString("TagEditor.Tokens.TrackNumber")
                    Accessible.description: "%TRACKNUMBER%"
                    onClicked: screen.insertTrackNumberToken()
                }
                T.Button {
                    id: doneButton
                    objectName: "doneButton"
                    anchors { right: parent.right; rightMargin: 12; verticalCenter: parent.verticalCenter }
                    focusPolicy: Qt.NoFocus
                    padding: 8
                    implicitWidth: Math.max(KitStyle.minimumTouchSize, leftPadding + rightPadding + implicitContentWidth)
                    implicitHeight: Math.max(KitStyle.minimumTouchSize, topPadding + bottomPadding + implicitContentHeight)
                    text: Kit.localizedString("Shared.Done")
                    Accessible.name: text
                    Accessible.onPressAction: clicked()
                    onClicked: screen.dismissKeyboard()
                    contentItem: Text {
                        text: doneButton.text
                        textFormat: Text.PlainText
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        font.pixelSize: KitStyle.bodySize
                        font.bold: true
                        color: Kit.accentColor
                        opacity: doneButton.pressed ? 0.5 : 1
                    }
                    background: null
                }
            }
            // The now-playing bar's room; none while the keyboard is up.
            Item {
                objectName: "bottomSpacer"
                width: parent.width
                height: screen.bottomSpacerHeight
                Behavior on height { NumberAnimation { easing.type: Easing.OutQuad; duration: 250 } }
            }
        }

        Item {
            id: keyboardSpace
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
            height: Qt.inputMethod.visible ? Qt.inputMethod.keyboardRectangle.height / Screen.devicePixelRatio : 0
        }
    }

    Loader {
        id: readingCard
        anchors.fill: parent
        active: screen.showsReadingCard
        sourceComponent: ProgressAlert {
            title: "Alert.ReadingTags.Title"
            message: "Alert.ReadingTags.Text"
            percentage: screen.editor.initialLoadPercentage
        }
    }
    Loader {
        id: savingCard
        anchors.fill: parent
        active: screen.showsSavingCard
        sourceComponent: ProgressAlert {
            title: "Alert.SavingTags.Title"
            message: "Alert.SavingTags.Text"
            percentage: screen.editor.savePercentage
        }
    }

    // Pictures (the photo library's stand-in) and image files: the dialogs are made
    // when first asked for, so opening the editor does not wait for them.
    Loader {
        id: photoPicker
        function openAtPictures() {
            if (status !== Loader.Ready)
                setSource("../managers/DocumentPicker.qml", { allowedUTIs: ["public.image"], startsAtPictures: true,
                                                              titleKey: "TagEditor.Picker.Pictures" })
            item.open()
        }
        Connections {
            target: photoPicker.item
            function onDocumentPicked(path) { screen.photoPicked(path) }
        }
    }
    Loader {
        id: filePicker
        function open() {
            if (status !== Loader.Ready)
                setSource("../managers/DocumentPicker.qml", { allowedUTIs: ["public.image"],
                                                              titleKey: "TagEditor.Picker.Files" })
            item.open()
        }
        Connections {
            target: filePicker.item
            function onDocumentPicked(path) { screen.albumArtFilePicked(path) }
            function onClosed() { screen.filePickerClosed() }
        }
    }
}
