import QtQuick
import QtTest
import Blocksmith

// The licences screen: one section per record, in list order, with the whole text.
TestCase {
    id: testCase
    name: "Licenses"
    when: windowShown
    visible: true
    width: 390
    height: 700

    Component { id: licensesView; LicensesView { anchors.fill: parent } }

    function lines(count) {
        const all = []
        for (let i = 1; i <= count; ++i)
            all.push("Line " + i)
        return all.join("\n")
    }

    function test_sectionsFollowTheListOrder() {
        const view = createTemporaryObject(licensesView, testCase, {
            licenses: [Kit.license("zlib", "zlib licence"), { libraryName: "TagLib", text: "LGPL" }] })
        waitForRendering(view)
        compare(view.listView.count, 2)
        const first = view.listView.itemAtIndex(0)
        const second = view.listView.itemAtIndex(1)
        compare(first.header.label.text, "zlib")
        compare(second.header.label.text, "TagLib")
        verify(first.y < second.y)
        compare(first.licenseText.text, "zlib licence")
        compare(first.header.bundle, Kit.mainBundle)
    }

    function test_wholeTextMonospaced() {
        const view = createTemporaryObject(licensesView, testCase, { licenses: [Kit.license("Long", lines(21))] })
        waitForRendering(view)
        const text = view.listView.itemAtIndex(0).licenseText
        compare(text.lineCount, 21)
        compare(text.text, lines(21))
        compare(text.font.family, Kit.fixedFontFamily)
        compare(text.font.pixelSize, KitStyle.captionSize)
        compare(text.textFormat, Text.PlainText)
    }

    function test_nameThatIsAKeyIsLocalised() {
        const view = createTemporaryObject(licensesView, testCase, { licenses: [Kit.license("Shared.Play", "x")] })
        waitForRendering(view)
        compare(view.listView.itemAtIndex(0).header.label.text, "Play")
    }

    function test_emptyListUnderItsTitle() {
        const view = createTemporaryObject(licensesView, testCase)
        waitForRendering(view)
        compare(view.listView.count, 0)
        compare(view.title, Kit.moduleBundle.localizedString("ViewTitle.Attributions"))
        verify(view.title !== "ViewTitle.Attributions")
    }
}
