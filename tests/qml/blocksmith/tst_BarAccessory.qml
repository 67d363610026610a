import QtQuick
import QtQuick.Controls
import QtTest
import Blocksmith

// The bar strip and its three capsule controls.
TestCase {
    id: testCase
    name: "BarAccessory"
    when: windowShown
    visible: true
    width: 400
    height: 400

    Component {
        id: strip
        BarAccessory {
            width: 400
            Rectangle { objectName: "content"; width: 120; height: 60 }
        }
    }
    Component { id: button; BarAccessoryButton { text: "Shared.Play" } }
    Component {
        id: menu
        BarAccessoryMenu {
            text: "Shared.More"
            MenuItem { objectName: "rename"; text: "Rename" }
        }
    }
    Component {
        id: picker
        BarAccessoryPicker {
            text: "Shared.Queue"
            selection: "b"
            pickerItems: [{ text: "Shared.Yes", tag: "a" }, { text: "Shared.No", tag: "b" }]
        }
    }

    function test_hairlineFacesTheContent() {
        const bar = createTemporaryObject(strip, testCase, { placement: BarAccessory.Placement.Bottom })
        waitForRendering(bar)
        // The content: full width on offer, centred, at its own height.
        compare(bar.height, 60)
        const content = findChild(bar, "content")
        compare(content.mapToItem(bar, 0, 0).x, (400 - 120) / 2)
        fuzzyCompare(bar.barSeparator.height, 1 / 3, 1e-9)
        compare(bar.barSeparator.width, 400)
        compare(bar.barSeparator.y, 0)

        // Replacing the placement moves the hairline at the next layout.
        bar.placement = BarAccessory.Placement.Top
        fuzzyCompare(bar.barSeparator.y, 60 - 1 / 3, 1e-9)
        fuzzyCompare(bar.barSeparator.height, 1 / 3, 1e-9)
    }

    function test_withoutIconTheTextStandsAlone() {
        const plain = createTemporaryObject(button, testCase)
        const withIcon = createTemporaryObject(button, testCase, { icon: "play.fill" })
        verify(!plain.label.symbolFrame.visible)
        verify(withIcon.label.symbolFrame.visible)
        compare(plain.label.implicitWidth, plain.label.textLabel.implicitWidth + 32)
        compare(withIcon.label.implicitWidth, withIcon.label.textLabel.implicitWidth + 18 + 8 + 32)
        compare(plain.label.textLabel.text, "Play")
        compare(plain.label.textLabel.font.weight, Font.Medium)
    }

    function test_buttonColours_data() {
        return [
            { tag: "primary, accent colour, dark text", props: { isTextLight: false },
              fill: Kit.accentColor, foreground: Qt.color("black") },
            { tag: "primary, light text by default", props: {},
              fill: Kit.accentColor, foreground: Qt.color("white") },
            { tag: "primary with its own colour", props: { accentColor: "#2a9d8f" },
              fill: Qt.color("#2a9d8f"), foreground: Qt.color("white") },
            { tag: "secondary ignores colour and lightness", props: { isSecondary: true, accentColor: "#2a9d8f", isTextLight: true },
              fill: Qt.rgba(KitStyle.primary.r, KitStyle.primary.g, KitStyle.primary.b, 0.1), foreground: KitStyle.primary }
        ]
    }
    function test_buttonColours(data) {
        const control = createTemporaryObject(button, testCase, data.props)
        compare(control.label.fillShape.color, data.fill)
        compare(control.label.textLabel.color, data.foreground)
    }

    function test_textKeysAndArguments() {
        const missing = createTemporaryObject(button, testCase, { text: "No.Such.Key" })
        compare(missing.label.textLabel.text, "No.Such.Key")
        const formatted = createTemporaryObject(button, testCase, { text: "Alert.ExtractingZIP.Text", textArguments: [12] })
        compare(formatted.label.textLabel.text, "Extracting… 12%")
    }

    function test_buttonTapRunsTheAction() {
        let runs = 0
        const control = createTemporaryObject(button, testCase, { action: function () { runs += 1 } })
        waitForRendering(control)
        verify(control.height >= 44)
        mouseClick(control)
        compare(runs, 1)
    }

    function test_menuOpensItsEntries() {
        const control = createTemporaryObject(menu, testCase)
        waitForRendering(control)
        compare(control.label.fillShape.color, Kit.accentColor)
        compare(control.label.textLabel.color, Qt.color("white"))
        compare(control.menu.count, 1)
        mouseClick(control)
        tryCompare(control.menu, "opened", true)
        control.menu.close()
    }

    function test_pickerWritesTheSelection() {
        const control = createTemporaryObject(picker, testCase)
        waitForRendering(control)
        compare(control.label.fillShape.color, Kit.accentColor)
        compare(control.menu.count, 2)
        // The current choice is marked.
        verify(!control.menu.itemAt(0).checked)
        verify(control.menu.itemAt(1).checked)
        compare(control.menu.itemAt(0).text, "Yes")

        mouseClick(control)
        tryCompare(control.menu, "opened", true)
        const first = control.menu.itemAt(0)
        mouseClick(first)
        compare(control.selection, "a")
        verify(control.menu.itemAt(0).checked)
        verify(!control.menu.itemAt(1).checked)
    }
}
