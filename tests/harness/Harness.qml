import QtQuick
import QtQuick.Controls
import Sonvale

ApplicationWindow {
    id: window
    width: 430
    height: 932
    visible: true
    title: "Sonvale"

    required property string mode
    required property string playlistId
    // The files the tag editor opens with ("tageditor" mode).
    required property var files
    property bool presentingMore: mode === "more"

    NavigationStack {
        id: files
        anchors.fill: parent
        navigationPath: NavigationManager.filesTabPath
        destination: function (value) { return Destinations.filesDestination(value) }
        rootComponent: Component {
            Item {
                property string title: "Harness"
                Button {
                    anchors.centerIn: parent
                    text: "More"
                    onClicked: window.presentingMore = true
                }
            }
        }
        Component.onCompleted: {
            if (window.mode === "tageditor") {
                const files = window.files.map(p => {
                    const name = p.substring(p.lastIndexOf("/") + 1)
                    const dot = name.lastIndexOf(".")
                    return ViewPaths.file(dot > 0 ? name.substring(0, dot) : name, dot > 0 ? name.substring(dot + 1) : "", p, FileType.audio)
                })
                NavigationManager.filesTabPath.append(files.length === 1 ? ViewPaths.tagEditorSingle(files[0])
                                                                         : ViewPaths.tagEditorMultiple(files))
                return
            }
            if (window.mode !== "playlist")
                return
            const playlist = PlaylistManager.playlists.find(p => p.id === window.playlistId)
            NavigationManager.filesTabPath.append(ViewPaths.playlist(playlist))
        }
    }

    MoreSheet {
        presented: window.presentingMore
        onDismissed: window.presentingMore = false
    }
}
