import QtQuick
import QtQuick.Controls
import Blocksmith
import Sonvale

// The root screen of the Files stack: where files can be browsed (the cloud while
// signed in, the device, a folder picked from the desktop) and the row that shows the
// documents folder in the desktop's file manager. The header's More button opens the
// More sheet. What the first frame does not show (the sheet, the picker, the alerts)
// is loaded when it is first needed.
Item {
    id: root

    readonly property alias screen: files
    readonly property string title: files.title
    // The More sheet is on screen (sliding in or out included).
    readonly property bool showsSheet: moreSheet.item ? moreSheet.item.shown : false
    // The header's trailing item.
    property Component headerTrailing: Component {
        ToolButton {
            id: moreButton
            objectName: "moreButton"
            implicitWidth: 44
            implicitHeight: 44
            text: Kit.localizedString("Shared.More")
            Accessible.name: text
            // This Qt does not click a button on a screen reader's press by itself.
            Accessible.onPressAction: if (enabled) clicked()
            onClicked: files.isPresentingMoreSheet = true
            // Framed only for keyboard focus, not where the pointer rests.
            background: Rectangle {
                visible: moreButton.down || moreButton.visualFocus
                radius: 8
                color: moreButton.down ? KitStyle.cellPressed : "transparent"
                border.width: moreButton.visualFocus ? 2 : 0
                border.color: Kit.accentColor
            }
            contentItem: Item {
                Image {
                    anchors.centerIn: parent
                    width: 24
                    height: 24
                    sourceSize: Qt.size(Math.ceil(24 * Screen.devicePixelRatio), Math.ceil(24 * Screen.devicePixelRatio))
                    source: Kit.symbolSource("ellipsis.circle", Kit.accentColor)
                }
            }
        }
    }

    FilesScreen {
        id: files
        fileManager: FilesystemManager
        navigationManager: NavigationManager
        playlistManager: PlaylistManager
    }
    StackView.onActivated: files.reloadRows()

    Rectangle {
        anchors.fill: parent
        color: KitStyle.groupedBackground
    }

    Flickable {
        id: list
        objectName: "filesList"
        anchors.fill: parent
        contentHeight: column.height
        boundsBehavior: Flickable.DragAndOvershootBounds
        onDragEnded: {
            if (list.verticalOvershoot < -64)
                files.refresh()
        }

        Column {
            id: column
            width: list.width
            topPadding: 12
            bottomPadding: 62 + 12
            spacing: 8

            ListSectionHeader {
                x: 32
                width: parent.width - 64
                text: "Shared.StorageLocations"
                Accessible.role: Accessible.StaticText
                Accessible.name: label.text
            }
            FilesSection {
                FilesListRow {
                    objectName: "cloudRow"
                    visible: files.showsCloudRow
                    image: "ListIcon.iCloud"
                    title: "Shared.iCloudDrive"
                    opensScreen: true
                    showsSeparator: true
                    onClicked: files.openCloudDrive()
                }
                FilesListRow {
                    objectName: "deviceRow"
                    image: "ListIcon.OnMyDevice"
                    title: "Shared.OnMyDevice"
                    opensScreen: true
                    showsSeparator: true
                    onClicked: files.openOnMyDevice()
                }
                FilesListRow {
                    objectName: "externalFolderRow"
                    title: "Shared.ExternalFolder"
                    onClicked: files.isSelectingExternalDirectory = true
                }
            }
            Item { width: 1; height: 16 }
            FilesSection {
                FilesListRow {
                    objectName: "openFilesAppRow"
                    image: "ListIcon.Files"
                    title: "Shared.OpenFilesApp"
                    onClicked: files.openFilesApp()
                }
            }
        }
    }
    Shortcut {
        sequences: [StandardKey.Refresh, "Ctrl+R"]
        enabled: root.visible && root.StackView.status === StackView.Active
        onActivated: files.refresh()
    }

    // The More sheet, once it exists (browser/MoreSheet.qml).
    Loader {
        id: moreSheet
        active: false
        source: "MoreSheet.qml"
        onLoaded: {
            item.presented = Qt.binding(() => files.isPresentingMoreSheet)
            item.dismissed.connect(() => files.isPresentingMoreSheet = false)
        }
    }
    Connections {
        target: files
        function onIsPresentingMoreSheetChanged() {
            if (!files.isPresentingMoreSheet || moreSheet.active)
                return
            if (Destinations.hasScreen("browser/MoreSheet.qml"))
                moreSheet.active = true
            else
                files.isPresentingMoreSheet = false
        }
        function onIsSelectingExternalDirectoryChanged() {
            if (!files.isSelectingExternalDirectory)
                return
            if (picker.status !== Loader.Ready)
                picker.setSource("../managers/DocumentPicker.qml", { allowedUTIs: ["public.folder"],
                                                                     titleKey: "FileBrowser.Picker.Folder" })
            picker.item.open()
        }
        function onIsPresentingRecoveryNoticeChanged() {
            if (files.isPresentingRecoveryNotice)
                recoveryNotice.active = true
        }
        function onIsCreatingPlaylistChanged() {
            if (files.isCreatingPlaylist && createPlaylist.status !== Loader.Ready)
                createPlaylist.setSource("CreatePlaylistAlert.qml", { screen: files })
        }
    }

    // By file name, not by type, so that their modules load only when first needed.
    Loader {
        id: picker
        objectName: "externalFolderPicker"
        onLoaded: {
            item.documentPicked.connect((path) => files.didPickExternalFolder(path))
            item.closed.connect(() => files.isSelectingExternalDirectory = false)
        }
    }
    // Nothing opens it yet; it is here for when something does.
    Loader {
        id: createPlaylist
    }
    // What the recovery of interrupted tag saves did, told while this screen is the
    // one in front (at start-up, or when the user comes back to it).
    Loader {
        id: recoveryNotice
        objectName: "recoveryNoticeLoader"
        active: false
        Component.onCompleted: if (files.isPresentingRecoveryNotice) active = true
        sourceComponent: MessageAlert {
            objectName: "recoveryNoticeAlert"
            titleKey: "Alert.TagRecovery.Title"
            message: files.recoveryNotice
            cancelKey: "Shared.OK"
            presented: files.isPresentingRecoveryNotice && root.visible && root.StackView.status === StackView.Active
            onDismissed: files.isPresentingRecoveryNotice = false
        }
    }
}
