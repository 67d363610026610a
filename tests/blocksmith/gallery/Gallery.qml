import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Blocksmith

// Every component of the kit on one page, for looking at (not part of the app).
Rectangle {
    id: root
    width: 1280
    height: 960
    color: "#d9dbe0"

    component Caption: Text {
        font.pixelSize: 13
        font.bold: true
        color: "#3a3d44"
    }
    component Panel: Rectangle {
        default property alias content: inner.data
        property string caption
        Layout.fillWidth: true
        implicitHeight: inner.implicitHeight + 40
        radius: 8
        color: KitStyle.groupedBackground
        border.color: "#b8bcc6"
        Caption { x: 12; y: 8; text: parent.caption }
        ColumnLayout {
            id: inner
            x: 12; y: 30
            width: parent.width - 24
            spacing: 8
        }
    }
    // A phone-sized frame for a whole screen.
    component Screen_: Rectangle {
        default property alias content: holder.data
        property string caption
        Layout.fillWidth: true
        Layout.preferredHeight: 300
        radius: 8
        color: "#b8bcc6"
        Caption { x: 12; y: 6; text: parent.caption }
        Item {
            id: holder
            anchors { fill: parent; topMargin: 26; margins: 2 }
            clip: true
        }
    }

    RowLayout {
        anchors { fill: parent; margins: 16 }
        spacing: 16

        ColumnLayout {
            Layout.preferredWidth: 400
            Layout.fillWidth: false
            Layout.alignment: Qt.AlignTop
            spacing: 12

            Panel {
                caption: "ListRow · ListSectionHeader · ListAppIconRow"
                ListSectionHeader { text: "Shared.StorageLocations"; Layout.fillWidth: true }
                ListRow { image: "ListIcon.OnMyDevice"; title: "Shared.OnMyDevice" }
                ListRow { image: "ListIcon.iCloud"; title: "Shared.iCloudDrive"; subtitle: "veldrass/Sonvale"; includeSpacer: true }
                ListRow { image: "Missing.Image"; title: "No.Such.Key" }
                ListSectionHeader {
                    Layout.fillWidth: true
                    text: "A very long section header that cannot fit on one line of this panel"
                }
                ListAppIconRow { icon: Kit.appIcon("Shared.More") }
            }

            Panel {
                caption: "ActionButton · CloseButton · LargeButtonLabel"
                RowLayout {
                    spacing: 8
                    ActionButton { text: "Shared.PlayAll"; icon: "Play"; isPrimary: true; Layout.preferredWidth: 1 }
                    ActionButton { text: "Shared.Shuffle"; icon: "Shuffle"; isPrimary: false; Layout.preferredWidth: 1 }
                }
                ActionButton { text: "Shared.EditTag.All"; icon: "Tag" }
                ActionButton { text: "NowPlaying.ClearQueue"; icon: "repeat"; tint: "#d93025" }
                ActionButton { text: "Playlists.AddFiles"; icon: "no.such.symbol"; enabled: false }
                RowLayout {
                    CloseButton {}
                    LargeButtonLabel { iconName: "play.fill"; text: "Shared.Save" }
                    LargeButtonLabel { text: "Shared.Cancel" }
                }
            }

            Panel {
                caption: "HintOverlay"
                HintOverlay {
                    Layout.fillWidth: true
                    image: "questionmark.folder"
                    text: "FileBrowser.Hint"
                }
            }
        }

        ColumnLayout {
            Layout.preferredWidth: 390
            Layout.fillWidth: false
            Layout.alignment: Qt.AlignTop
            spacing: 12

            Screen_ {
                caption: "MoreList (a caller's section, repository and attributions rows)"
                Layout.preferredHeight: 330
                MoreList {
                    anchors.fill: parent
                    githubRepoName: "veldrass/Sonvale"
                    attributionsViewPath: "attributions"
                    Rectangle {
                        x: 16; width: parent.width - 32; height: 52; radius: 10
                        color: KitStyle.cellBackground
                        ListRow { x: 16; anchors.verticalCenter: parent.verticalCenter; image: "ListIcon.Files"; title: "Shared.OpenFilesApp" }
                    }
                }
            }
            Screen_ {
                caption: "LicensesView"
                Layout.preferredHeight: 380
                LicensesView {
                    anchors.fill: parent
                    licenses: [
                        Kit.license("TagLib", "Copyright (C) 2002 - 2008 by Scott Wheeler\n\nThis library is free software; you can\nredistribute it and/or modify it under the\nterms of the GNU Lesser General Public License."),
                        Kit.license("libzip", "Copyright (C) 1999-2020 Dieter Baron and Thomas Klausner\n\nRedistribution and use in source and binary forms,\nwith or without modification, are permitted.")
                    ]
                }
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            spacing: 12

            Screen_ {
                caption: "BarAccessory (top and bottom) · Button · Menu · Picker"
                Layout.preferredHeight: 250
                Rectangle { anchors.fill: parent; color: KitStyle.cellBackground }
                BarAccessory {
                    anchors { left: parent.left; right: parent.right; top: parent.top }
                    placement: BarAccessory.Placement.Top
                    RowLayout {
                        spacing: 8
                        BarAccessoryButton { text: "Shared.Play"; icon: "play.fill" }
                        BarAccessoryButton { text: "Shared.Cancel"; isSecondary: true }
                        BarAccessoryButton { text: "Shared.Delete"; accentColor: "#f5c542"; isTextLight: false }
                    }
                }
                BarAccessory {
                    anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                    placement: BarAccessory.Placement.Bottom
                    RowLayout {
                        spacing: 8
                        BarAccessoryMenu {
                            text: "Shared.More"
                            icon: "ellipsis.circle"
                            MenuItem { text: "Rename" }
                        }
                        BarAccessoryPicker {
                            text: "Shared.Queue"
                            icon: "repeat"
                            selection: 1
                            pickerItems: [{ text: "Shared.Yes", tag: 1 }, { text: "Shared.No", tag: 2 }]
                        }
                    }
                }
            }
            RowLayout {
                spacing: 12
                Screen_ {
                    caption: "LoadingOverlay (progress)"
                    LoadingOverlay {
                        anchors.fill: parent
                        headerText: "Alert.ExtractingZIP.Title"
                        bodyText: "Shared.DropFilesFileName"
                        progress: 0.4
                    }
                }
                Screen_ {
                    caption: "LoadingOverlay (spinner only)"
                    LoadingOverlay { anchors.fill: parent }
                }
            }
            RowLayout {
                spacing: 12
                Screen_ {
                    caption: "LoadingPill"
                    Layout.preferredHeight: 150
                    Rectangle { anchors.fill: parent; color: KitStyle.cellBackground }
                    LoadingPill {
                        anchors.fill: parent
                        isTablet: false
                        headerText: "Alert.ReadingTags.Title"
                        bodyText: "Shared.NoFilePlaying"
                    }
                }
                Screen_ {
                    caption: "ProgressAlertModifier (pill)"
                    Layout.preferredHeight: 150
                    Rectangle {
                        anchors.fill: parent
                        color: KitStyle.cellBackground
                        Text { anchors.centerIn: parent; text: "the modified view"; color: KitStyle.secondary }
                        ProgressAlertModifier {
                            isModal: false
                            isShowing: true
                            headerText: "Alert.SavingTags.Title"
                        }
                    }
                }
            }
        }
    }
}
