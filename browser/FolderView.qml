import QtQuick
import QtQuick.Controls
import Blocksmith as Kit
import Sonvale

// The screen of one folder: its name as a large title that gives way to the compact
// one in the header as the list scrolls, Play All and Shuffle, one row per item, and
// when the folder is empty the no-files tip (at the root of a storage location) or the
// hint (in a listed sub-folder). Pull down, F5 or Ctrl+R lists the folder again.
Item {
    id: root

    // A fileBrowser value.
    property var viewPath
    readonly property alias screen: screen
    readonly property alias list: list
    readonly property string title: screen.title
    // The compact title in the header, shown once the title row has gone under it.
    property real titleOpacity: screen.isCompactTitleVisible ? 1 : 0
    Behavior on titleOpacity { NumberAnimation { duration: 1750; easing.type: Easing.InOutQuad } }
    // Rows animate when they come and go, but not on the first listing, which may
    // arrive after the screen is shown.
    property bool animatesRows: false
    readonly property int pullDistance: 64

    FolderScreen {
        id: screen
        viewPath: root.viewPath
        fileManager: FilesystemManager
        mediaPlayer: MediaPlayerManager
        navigationManager: NavigationManager
    }

    Connections {
        target: screen.state
        function onIsInitialLoadCompletedChanged() { Qt.callLater(() => root.animatesRows = true) }
    }

    StackView.onActivated: root.appear()
    Component.onCompleted: {
        if (!root.StackView.view)
            root.appear()
    }
    function appear() {
        screen.onAppear()
    }
    function refresh() {
        screen.refreshFiles()
    }

    Rectangle {
        anchors.fill: parent
        color: Kit.KitStyle.cellBackground
    }

    ListView {
        id: list
        objectName: "folderList"
        anchors.fill: parent
        model: screen.rows
        reuseItems: true
        focus: true
        keyNavigationEnabled: true
        boundsBehavior: Flickable.DragAndOvershootBounds
        Accessible.role: Accessible.List
        Accessible.name: screen.title

        header: Column {
            id: header
            width: list.width
            readonly property alias titleItem: titleRow

            // The pull-to-refresh indicator, above the title while the list is pulled down.
            Item {
                width: parent.width
                height: 0
                Accessible.ignored: true
                Loader {
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: Math.min(0, list.verticalOvershoot) / 2 - 14
                    active: list.verticalOvershoot < -8
                    sourceComponent: BusyIndicator {
                        width: 28
                        height: 28
                        running: true
                        opacity: Math.min(1, -list.verticalOvershoot / root.pullDistance)
                    }
                }
            }
            TextEdit {
                id: titleRow
                objectName: "titleRow"
                x: 16
                width: parent.width - 32
                topPadding: 4
                bottomPadding: 8
                text: screen.title
                textFormat: TextEdit.PlainText
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.Wrap
                font.pixelSize: 34
                font.bold: true
                color: Kit.KitStyle.primary
                selectionColor: Kit.Kit.accentColor
                opacity: screen.isLargeTitleVisible ? 1 : 0
                Behavior on opacity { NumberAnimation { duration: 350; easing.type: Easing.InOutQuad } }
                Accessible.role: Accessible.StaticText
                Accessible.name: screen.title
                onHeightChanged: root.trackTitle()
            }
            Row {
                id: playButtons
                x: 16
                width: parent.width - 32
                topPadding: 8
                bottomPadding: 16
                spacing: 8
                Kit.ActionButton {
                    objectName: "playAllButton"
                    width: (playButtons.width - playButtons.spacing) / 2
                    text: "Shared.PlayAll"
                    icon: "Play"
                    isPrimary: true
                    enabled: screen.containsAudio
                    action: function () { screen.playAll() }
                }
                Kit.ActionButton {
                    objectName: "shuffleButton"
                    width: (playButtons.width - playButtons.spacing) / 2
                    text: "Shared.Shuffle"
                    icon: "Shuffle"
                    enabled: screen.containsAudio
                    action: function () { screen.shuffleAll() }
                }
            }
            Rectangle {
                width: parent.width
                height: 1 / Screen.devicePixelRatio
                color: Kit.KitStyle.separator
            }
        }

        delegate: FolderRow {
            screen: root.screen
            onContextMenuRequested: (x, y) => root.openContextMenu(index, this, x, y)
        }

        // The tag section while the folder holds an MP3 file, then the clear inset:
        // the last rows scroll up above the now-playing bar.
        footer: Column {
            width: list.width
            Item {
                objectName: "tagSection"
                visible: screen.containsMP3
                width: parent.width
                height: visible ? editAllTags.implicitHeight + 32 : 0
                Kit.ActionButton {
                    id: editAllTags
                    objectName: "editAllTagsButton"
                    anchors { left: parent.left; right: parent.right; margins: 16; verticalCenter: parent.verticalCenter }
                    text: "Shared.EditTag.All"
                    icon: "Tag"
                    action: function () { screen.editAllTags() }
                }
            }
            Item {
                width: parent.width
                height: 62
            }
        }

        add: Transition {
            enabled: root.animatesRows
            NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 350 }
        }
        remove: Transition {
            enabled: root.animatesRows
            NumberAnimation { property: "opacity"; to: 0; duration: 350 }
        }
        displaced: Transition {
            enabled: root.animatesRows
            NumberAnimation { property: "y"; duration: 350; easing.type: Easing.InOutQuad }
        }

        onContentYChanged: root.trackTitle()
        // A row left swiped open closes as the list moves.
        onMovementStarted: screen.swipe.close()
        onDragEnded: {
            if (list.verticalOvershoot < -root.pullDistance)
                root.refresh()
        }
        // The current row is marked once the keyboard is used to move through the list.
        property bool keyboardUsed: false
        highlight: Rectangle {
            z: 2
            color: Kit.KitStyle.cellPressed
            visible: list.keyboardUsed && list.activeFocus
        }
        highlightMoveDuration: 0
        Keys.onPressed: (event) => {
            if (event.key === Qt.Key_Up || event.key === Qt.Key_Down)
                list.keyboardUsed = true
            event.accepted = false
        }
        Keys.onReturnPressed: screen.activate(list.currentIndex)
        Keys.onEnterPressed: screen.activate(list.currentIndex)
    }

    // While a row stands swiped open, a touch anywhere but on its button only closes it.
    MouseArea {
        objectName: "swipeCloser"
        anchors.fill: list
        enabled: screen.swipe.openRow >= 0
        onPressed: (mouse) => {
            const open = list.itemAtIndex(screen.swipe.openRow)
            const button = open ? open.actionButton : null
            if (button && button.contains(mapToItem(button, mouse.x, mouse.y))) {
                mouse.accepted = false
                return
            }
            screen.swipe.close()
        }
    }

    // Where the title row's top is, from the line under the header.
    function trackTitle() {
        const header = list.headerItem
        if (header)
            screen.trackScrollOffset(header.titleItem.mapToItem(list, 0, 0).y, header.titleItem.height)
    }

    // The empty state, over the middle of the list; a closed tip leaves it empty.
    Loader {
        anchors.centerIn: parent
        width: Math.min(parent.width, 480)
        active: screen.showsNoFilesTip || screen.emptyState === FolderScreen.Hint
        sourceComponent: screen.showsNoFilesTip ? noFilesTip : hint
    }
    Component {
        id: noFilesTip
        Item {
            objectName: "noFilesTip"
            implicitHeight: tip.implicitHeight + 40
            FBNoFilesTip {
                id: tip
                anchors { fill: parent; margins: 20 }
                tip: screen.noFilesTip
            }
        }
    }
    Component {
        id: hint
        HintOverlay {
            objectName: "folderHint"
            image: "questionmark.folder"
            text: "FileBrowser.Hint"
        }
    }

    Shortcut {
        sequences: [StandardKey.Refresh, "Ctrl+R"]
        enabled: root.visible
        onActivated: root.refresh()
    }

    // A row's menu, made when first asked for.
    Loader {
        id: contextMenu
        active: false
        sourceComponent: FBContextMenu {}
    }
    function openContextMenu(row, rowItem, x, y) {
        if (screen.isDeleting)
            return
        contextMenu.active = true
        contextMenu.item.openFor(screen, row, rowItem, x, y)
    }

    // The prompts, each shown while its flag of the screen's state is up.
    RenameAlert {
        id: renameFileAlert
        objectName: "renameFileAlert"
        titleKey: "Alert.RenameFile.Title"
        placeholderKey: "Shared.NewFileName"
        presented: screen.state.isRenamingFile
        name: screen.state.newFileName
        canChange: screen.state.canRenameFile
        onNameEdited: (text) => screen.state.newFileName = text
        onChangeChosen: screen.renameFile()
        onCancelChosen: screen.cancelFileRename()
        onDismissed: screen.state.isRenamingFile = false
    }
    RenameAlert {
        id: renameDirectoryAlert
        objectName: "renameDirectoryAlert"
        titleKey: "Alert.RenameDirectory.Title"
        placeholderKey: "Shared.NewDirectoryName"
        presented: screen.state.isRenamingDirectory
        name: screen.state.newDirectoryName
        canChange: screen.state.canRenameDirectory
        onNameEdited: (text) => screen.state.newDirectoryName = text
        onChangeChosen: screen.renameDirectory()
        onCancelChosen: screen.cancelDirectoryRename()
        onDismissed: screen.state.isRenamingDirectory = false
    }
    // The error alert: an extraction, a rename or a delete that failed.
    MessageAlert {
        id: extractionErrorAlert
        objectName: "extractionErrorAlert"
        titleKey: screen.state.errorTitle
        message: screen.state.errorText
        cancelKey: "Shared.OK"
        presented: screen.state.isErrorAlertPresenting
        onDismissed: screen.state.isErrorAlertPresenting = false
    }
    MessageAlert {
        id: deleteAlert
        objectName: "deleteAlert"
        titleKey: "Alert.DeleteFile.Title"
        message: screen.deleteMessage
        confirmKey: "Shared.Yes"
        confirmIsDestructive: true
        cancelKey: "Shared.No"
        presented: screen.state.isDeletingFileOrDirectory
        onConfirmChosen: screen.deleteItem()
        onCancelChosen: screen.cancelDeletion()
        onDismissed: screen.state.isDeletingFileOrDirectory = false
    }

    // While a delete in this folder runs: the kit's loading card over the rows, which
    // takes every tap, and says what is under way.
    Loader {
        id: deletionCard
        objectName: "deletionCard"
        anchors.fill: parent
        z: 1000
        active: screen.isDeleting
        sourceComponent: Item {
            Accessible.role: Accessible.AlertMessage
            Accessible.name: Kit.Kit.localizedString("Alert.DeletingFile.Title")
            Kit.LoadingOverlay {
                anchors.fill: parent
                headerText: "Alert.DeletingFile.Title"
            }
        }
    }

    // The extraction's progress card over the list while the archive is extracted.
    Loader {
        id: extractionCard
        objectName: "extractionCard"
        anchors.fill: parent
        z: 1000
        active: screen.state.isExtractingZIP
        sourceComponent: ProgressAlert {
            title: "Alert.ExtractingZIP.Title"
            message: "Alert.ExtractingZIP.Text"
            percentage: screen.state.extractionPercentage
            cancelAction: function () { screen.cancelExtraction() }
        }
    }
}
