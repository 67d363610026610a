import QtQuick
import QtTest
import Sonvale

Item {
    id: host
    width: 400
    height: 700

    property int percent: 0
    property string titleKey: "Alert.ExtractingZIP.Title"
    property var cancel: null

    Component {
        id: card
        ProgressAlert {
            title: host.titleKey
            message: "Alert.ExtractingZIP.Text"
            percentage: host.percent
            cancelAction: host.cancel
        }
    }
    Component {
        id: cardWithMessage
        ProgressAlert {
            title: "Alert.ReadingTags.Title"
            percentage: host.percent
        }
    }

    TestCase {
        name: "ProgressAlert"
        when: windowShown

        function init() {
            host.percent = 0
            host.titleKey = "Alert.ExtractingZIP.Title"
            host.cancel = null
        }

        function test_percentage_data() {
            return [
                { tag: "within", percent: 42, position: 0.42, shown: "42" },
                { tag: "above 100: the bar is full, the text tells", percent: 150, position: 1, shown: "150" },
                { tag: "below 0: only the top is clamped", percent: -5, position: 0, shown: "-5" },
            ]
        }
        function test_percentage(data) {
            host.percent = data.percent
            const alert = createTemporaryObject(card, host)
            fuzzyCompare(alert.progressBar.visualPosition, data.position, 0.001)
            compare(alert.shownMessage, "Extracting… " + data.shown + "%")
        }

        function test_messageReplacesEveryPlaceholder_data() {
            return [
                { tag: "none", key: "A message without a number", text: "A message without a number" },
                { tag: "twice", key: "%1 of %1", text: "7 of 7" },
            ]
        }
        function test_messageReplacesEveryPlaceholder(data) {
            host.percent = 7
            const alert = createTemporaryObject(cardWithMessage, host, { message: data.key })
            compare(alert.shownMessage, data.text)
        }

        function test_cancelButtonOnlyWithAnAction() {
            let alert = createTemporaryObject(card, host)
            verify(!alert.cancelButton.visible)
            alert.destroy()

            let calls = 0
            host.cancel = function () { ++calls }
            alert = createTemporaryObject(card, host)
            verify(alert.cancelButton.visible)
            compare(alert.cancelButton.text, "Cancel")
            mouseClick(alert.cancelButton)
            compare(calls, 1)
            keyClick(Qt.Key_Escape)
            compare(calls, 2)
        }

        function test_keepsWhatItWasShownWithButFollowsThePercentage() {
            const alert = createTemporaryObject(card, host)
            compare(alert.Accessible.name, "Extracting Archive")
            host.titleKey = "Alert.SavingTags.Title"
            host.cancel = function () {}
            host.percent = 60
            compare(alert.Accessible.name, "Extracting Archive")
            verify(!alert.isCancellable)
            compare(alert.shownMessage, "Extracting… 60%")
            fuzzyCompare(alert.progressBar.visualPosition, 0.6, 0.001)
        }

        function test_backdropDimsByScheme() {
            const alert = createTemporaryObject(card, host)
            alert.isDarkScheme = false
            compare(alert.backdrop.opacity, 0.2)
            alert.isDarkScheme = true
            compare(alert.backdrop.opacity, 0.5)
            // It covers its whole area and keeps 32 from the sides.
            compare(alert.width, host.width)
            compare(alert.card.width, host.width - 64)
        }

        function test_takesNoTouchesAway() {
            let tapped = false
            const under = createTemporaryObject(underneath, host)
            under.clicked.connect(function () { tapped = true })
            createTemporaryObject(card, host)
            mouseClick(host, 10, 10)
            verify(!tapped)
        }
    }

    Component {
        id: underneath
        MouseArea { anchors.fill: parent }
    }
}
