import QtQuick
import QtQuick.Controls
import QtTest
import Blocksmith
import Sonvale

// Every alert of the browser, and the progress card, as the platform draws an alert:
// a centred card over a dimmed backdrop that takes the taps, centred texts, buttons a
// finger's height side by side across the card with Cancel on the left, the name field
// a finger's height with the keyboard in it.
Item {
    id: host
    width: 430
    height: 932

    property int taps: 0
    // What lies under every alert: a tap that reaches it is counted.
    MouseArea {
        anchors.fill: parent
        onClicked: host.taps++
    }

    FilesScreen {
        id: files
        fileManager: FilesystemManager
        navigationManager: NavigationManager
        playlistManager: PlaylistManager
    }

    Component {
        id: rename
        RenameAlert {
            titleKey: "Alert.RenameFile.Title"
            placeholderKey: "Shared.NewFileName"
            name: "song"
            canChange: true
        }
    }
    Component {
        id: deletion
        MessageAlert {
            titleKey: "Alert.DeleteFile.Title"
            message: "Delete “Box”? This cannot be undone."
            confirmKey: "Shared.Yes"
            confirmIsDestructive: true
            cancelKey: "Shared.No"
        }
    }
    Component {
        id: error
        MessageAlert {
            titleKey: "Alert.ExtractingZIP.Error.Title"
            message: "The archive is damaged."
            cancelKey: "Shared.OK"
        }
    }
    Component {
        id: createPlaylist
        CreatePlaylistAlert { screen: files }
    }
    Component {
        id: progress
        ProgressAlert {
            title: "Alert.ExtractingZIP.Title"
            message: "Alert.ExtractingZIP.Text"
            percentage: 30
            cancelAction: function () {}
        }
    }

    TestCase {
        name: "Alerts"
        when: windowShown

        function init() { host.taps = 0 }

        function open(data) {
            const alert = createTemporaryObject(data.component, host)
            if (data.modal) {
                if (data.component === createPlaylist)
                    files.isCreatingPlaylist = true
                else
                    alert.presented = true
                tryVerify(() => alert.opened)
            }
            // Laid out.
            tryVerify(() => alert.frame.card.height > 0)
            return alert
        }
        function close(data, alert) {
            if (data.modal && alert.opened) {
                keyClick(Qt.Key_Escape)
                tryVerify(() => !alert.visible)
            }
            files.isCreatingPlaylist = false
            files.newPlaylistName = ""
        }
        function sceneRect(item) {
            const p = item.mapToItem(null, 0, 0)
            return Qt.rect(p.x, p.y, item.width, item.height)
        }
        function visibleButtons(frame) {
            const buttons = []
            for (let i = 0; i < frame.buttonRow.children.length; ++i) {
                if (frame.buttonRow.children[i].visible)
                    buttons.push(frame.buttonRow.children[i])
            }
            return buttons
        }

        function test_looksLikeThePlatformsAlert_data() {
            return [
                { tag: "rename", component: rename, modal: true, buttons: ["Cancel", "Change"], bold: "Change", field: true },
                { tag: "delete", component: deletion, modal: true, buttons: ["No", "Yes"], bold: "No", red: "Yes" },
                { tag: "error", component: error, modal: true, buttons: ["OK"], bold: "OK" },
                { tag: "create playlist", component: createPlaylist, modal: true, buttons: ["Cancel", "Create"], bold: "Create", field: true },
                { tag: "progress", component: progress, modal: false, buttons: ["Cancel"], bold: "Cancel" },
            ]
        }
        function test_looksLikeThePlatformsAlert(data) {
            const alert = open(data)
            const frame = alert.frame
            // The backdrop dims the whole window; the card stands in its middle.
            const backdrop = sceneRect(frame.backdrop)
            compare(backdrop, Qt.rect(0, 0, host.width, host.height))
            verify(frame.backdrop.opacity >= 0.2)
            const card = sceneRect(frame.card)
            fuzzyCompare(card.x + card.width / 2, host.width / 2, 1)
            fuzzyCompare(card.y + card.height / 2, host.height / 2, 1)
            verify(card.width >= 270 && card.width <= host.width - 64, card.width)
            compare(frame.titleLabel.horizontalAlignment, Text.AlignHCenter)
            compare(frame.messageLabel.horizontalAlignment, Text.AlignHCenter)
            verify(frame.titleLabel.text !== "")

            // The buttons: in one row across the card's whole width, each a finger's
            // height, in the order asked for; bold for the default, red for destruction.
            const buttons = visibleButtons(frame)
            compare(buttons.map(b => b.text), data.buttons)
            let x = card.x
            for (const button of buttons) {
                const r = sceneRect(button)
                fuzzyCompare(r.x, x, 1)
                fuzzyCompare(r.y + r.height, card.y + card.height, 1)
                verify(r.height >= 44, button.text + " is " + r.height + " high")
                x += r.width
                compare(button.contentItem.font.bold, button.text === data.bold, button.text)
                compare(Qt.colorEqual(button.contentItem.color, KitStyle.destructive), button.text === data.red, button.text)
            }
            fuzzyCompare(x, card.x + card.width, 1)
            if (buttons.length > 1)
                compare(buttons[0].role, AlertButton.Cancel)

            if (data.field) {
                const field = findChild(frame, "nameField")
                verify(field.height >= 44, field.height)
                fuzzyCompare(field.width, card.width - 32, 1)
                tryVerify(() => field.activeFocus)
            }
            close(data, alert)
        }

        // A tap or a touch on the dimmed backdrop reaches nothing behind it, and the
        // alert stays.
        function test_theBackdropTakesTheTaps_data() {
            return test_looksLikeThePlatformsAlert_data()
        }
        function test_theBackdropTakesTheTaps(data) {
            const alert = open(data)
            mouseClick(host, 12, 12)
            const touch = touchEvent(host)
            touch.press(0, host, 12, host.height - 12).commit()
            touch.release(0, host, 12, host.height - 12).commit()
            wait(0)
            compare(host.taps, 0)
            if (data.modal)
                verify(alert.opened)
            else
                verify(alert.visible)
            close(data, alert)
        }

        // Escape is the Cancel button: create-playlist's Cancel leaves no name, so no
        // playlist comes of it.
        function test_escapeCreatesNoPlaylist() {
            const before = PlaylistManager.playlists.length
            const alert = open({ component: createPlaylist, modal: true })
            keyClick(Qt.Key_A)
            compare(files.newPlaylistName, "a")
            keyClick(Qt.Key_Escape)
            tryVerify(() => !alert.visible)
            verify(!files.isCreatingPlaylist)
            compare(PlaylistManager.playlists.length, before)
            compare(files.newPlaylistName, "")
        }

        // Return in the name field chooses the default button, only while it may be
        // chosen.
        function test_returnChoosesChange() {
            let changes = 0
            const alert = open({ component: rename, modal: true })
            alert.changeChosen.connect(() => ++changes)
            alert.canChange = false
            keyClick(Qt.Key_Return)
            compare(changes, 0)
            verify(alert.opened)
            alert.canChange = true
            keyClick(Qt.Key_Return)
            compare(changes, 1)
            tryVerify(() => !alert.visible)
        }
    }
}
