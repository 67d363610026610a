import QtQuick
import QtQuick.Layouts
import QtTest
import Blocksmith

// ActionButton, CloseButton, LargeButtonLabel and the kit's HintOverlay.
TestCase {
    id: testCase
    name: "Buttons"
    when: windowShown
    visible: true
    width: 400
    height: 400

    Component {
        id: buttonInColumn
        ColumnLayout {
            width: 360
            property alias button: button
            property int runs: 0
            ActionButton { id: button; text: "Shared.Play"; icon: "Play"; action: function () { parent.runs += 1 } }
        }
    }
    Component { id: closeButton; CloseButton {} }
    Component { id: largeLabel; LargeButtonLabel {} }
    Component { id: hint; HintOverlay {} }

    function test_iconIsTheAssetElseTheSymbol_data() {
        return [
            { tag: "application asset", icon: "Play", kind: "icon", loads: true },
            { tag: "system symbol", icon: "repeat", kind: "icon", loads: true },
            { tag: "neither", icon: "no.such.thing", kind: "", loads: false }
        ]
    }
    function test_iconIsTheAssetElseTheSymbol(data) {
        const holder = createTemporaryObject(buttonInColumn, testCase, { "button.icon": data.icon })
        const image = holder.button.iconImage
        compare(image.width, 18)
        compare(image.height, 18)
        if (data.loads) {
            tryCompare(image, "status", Image.Ready)
            verify(image.source.toString().indexOf("/" + data.kind + "/") > 0)
        } else {
            compare(image.source.toString(), "")
        }
    }

    function test_fullWidthAndMinimumHeight() {
        const holder = createTemporaryObject(buttonInColumn, testCase)
        waitForRendering(holder)
        // A short title still spreads over the whole width.
        compare(holder.button.width, 360)
        verify(holder.button.label.height >= 24)
        // The style's insets come on top: a finger-sized target.
        verify(holder.button.height >= 44)
    }

    function test_primaryChangesOnlyTheStyle() {
        const primary = createTemporaryObject(buttonInColumn, testCase, { "button.isPrimary": true })
        const bordered = createTemporaryObject(buttonInColumn, testCase, { "button.isPrimary": false, y: 100 })
        waitForRendering(bordered)
        compare(primary.button.titleLabel.text, bordered.button.titleLabel.text)
        compare(primary.button.titleLabel.font.bold, true)
        compare(primary.button.width, bordered.button.width)
        compare(primary.button.height, bordered.button.height)
        compare(primary.button.labelColor, Qt.color("white"))
        compare(bordered.button.labelColor, Kit.accentColor)
        mouseClick(primary.button)
        mouseClick(bordered.button)
        compare(primary.runs, 1)
        compare(bordered.runs, 1)
    }

    function test_tapRunsTheActionOnce() {
        const holder = createTemporaryObject(buttonInColumn, testCase)
        waitForRendering(holder)
        mouseClick(holder.button)
        compare(holder.runs, 1)
        mouseClick(holder.button)
        compare(holder.runs, 2)
        // Replacing the action takes effect at once.
        let other = 0
        holder.button.action = function () { other += 1 }
        mouseClick(holder.button)
        compare(other, 1)
        compare(holder.runs, 2)
        holder.button.enabled = false
        mouseClick(holder.button)
        compare(other, 1)
    }

    function test_missingKeyShowsTheKeyInBold() {
        const holder = createTemporaryObject(buttonInColumn, testCase, { "button.text": "No.Such.Key" })
        compare(holder.button.titleLabel.text, "No.Such.Key")
        verify(holder.button.titleLabel.font.bold)
    }

    function test_closeButton() {
        let closes = 0
        const button = createTemporaryObject(closeButton, testCase, { action: function () { closes += 1 } })
        waitForRendering(button)
        verify(button.width >= 44 && button.height >= 44)
        tryCompare(button.symbol, "status", Image.Ready)
        verify(button.symbol.source.toString().indexOf("xmark.circle.fill") > 0)
        mouseClick(button)
        compare(closes, 1)
    }

    function test_largeButtonLabel() {
        const withIcon = createTemporaryObject(largeLabel, testCase, { iconName: "play.fill", text: "Shared.Save" })
        const without = createTemporaryObject(largeLabel, testCase, { text: "Shared.Save" })
        compare(without.textLabel.text, "Save")
        verify(withIcon.symbol.visible)
        verify(!without.symbol.visible)
        // Only the padded text, with its 10 points on either side.
        compare(without.implicitWidth, without.textLabel.implicitWidth + 20)
        compare(without.textLabel.mapToItem(without.row, 0, 0).x, 10)
        compare(without.implicitHeight, without.textLabel.contentHeight + 16)
        verify(withIcon.implicitWidth > without.implicitWidth + withIcon.symbol.width)
    }

    function test_hintOverlay() {
        const overlay = createTemporaryObject(hint, testCase, { image: "questionmark.folder", text: "FileBrowser.Hint" })
        compare(overlay.textLabel.text, "No Files")
        tryCompare(overlay.symbol, "status", Image.Ready)
        verify(overlay.symbol.y < overlay.textLabel.y)
        const missing = createTemporaryObject(hint, testCase, { image: "questionmark.folder", text: "No.Such.Hint" })
        compare(missing.textLabel.text, "No.Such.Hint")
        compare(missing.textLabel.horizontalAlignment, Text.AlignHCenter)
    }

    function test_hintWrapsIntoCentredLines() {
        const overlay = createTemporaryObject(hint, testCase, {
            image: "questionmark.folder", width: 160,
            text: "A hint far too long to stand on a single line of a narrow screen" })
        waitForRendering(overlay)
        verify(overlay.textLabel.lineCount > 1)
        verify(overlay.textLabel.width <= 160 - 32)
        // The block is centred under the symbol.
        const textCentre = overlay.textLabel.mapToItem(overlay, overlay.textLabel.width / 2, 0).x
        const symbolCentre = overlay.symbol.mapToItem(overlay, overlay.symbol.width / 2, 0).x
        fuzzyCompare(textCentre, symbolCentre, 1)
    }
}
