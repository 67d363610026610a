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

    // A long text is laid out passage by passage under one header; together the
    // passages show the whole text.
    function test_longTextInPassages() {
        const paragraphs = []
        for (let i = 0; i < 40; ++i)
            paragraphs.push(lines(14))
        const longText = paragraphs.join("\n\n")
        const view = createTemporaryObject(licensesView, testCase, {
            licenses: [Kit.license("Qt 6", longText), Kit.license("zlib", "zlib licence")] })
        waitForRendering(view)
        verify(view.listView.count > 10)
        const shown = []
        let headers = []
        for (let i = 0; i < view.listView.count; ++i) {
            view.listView.positionViewAtIndex(i, ListView.Contain)
            const item = view.listView.itemAtIndex(i)
            if (item.header.visible)
                headers.push(item.header.label.text)
            if (item.header.label.text === "Qt 6")
                shown.push(item.licenseText.text)
        }
        compare(headers, ["Qt 6", "zlib"])
        compare(shown.join("\n"), longText)
    }

    function test_nonAsciiAndFormFeedsShownAsText() {
        const text = "Copyright \u00a9 2002 Luk\u00e1\u0161 Lalinsk\u00fd\n\f\nTERMS AND CONDITIONS\n"
        const view = createTemporaryObject(licensesView, testCase, { licenses: [Kit.license("TagLib", text)] })
        waitForRendering(view)
        const shown = view.listView.itemAtIndex(0).licenseText
        compare(shown.text, text)
        compare(shown.lineCount, 4)
        compare(shown.Accessible.name, text)
    }

    function test_emptyListUnderItsTitle() {
        const view = createTemporaryObject(licensesView, testCase)
        waitForRendering(view)
        compare(view.listView.count, 0)
        compare(view.title, Kit.moduleBundle.localizedString("ViewTitle.Attributions"))
        verify(view.title !== "ViewTitle.Attributions")
    }
}
