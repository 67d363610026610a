import QtQuick
import QtTest
import Blocksmith

// The More list with and without an attributions value, with and without sections of
// the caller's own. (A tap on the repository row, which opens the browser, is tested in
// tests/blocksmith with the opening caught.)
TestCase {
    id: testCase
    name: "MoreList"
    when: windowShown
    visible: true
    width: 390
    height: 600

    // Stands in for the enclosing stack's path.
    component FakePath: QtObject {
        property var values: []
        function append(value) { values = values.concat([value]) }
    }

    Component {
        id: plainList
        MoreList { anchors.fill: parent; githubRepoName: "veldrass/Sonvale" }
    }
    Component {
        id: listWithSections
        MoreList {
            anchors.fill: parent
            githubRepoName: "veldrass/Sonvale"
            attributionsViewPath: "attributions"
            Rectangle { objectName: "first"; width: parent.width; height: 52 }
            Rectangle { objectName: "second"; width: parent.width; height: 52 }
        }
    }
    Component { id: fakePath; FakePath {} }

    function visibleRows(list) {
        const rows = []
        if (list.repositoryRow.visible)
            rows.push("repository")
        if (list.attributionsRow.visible)
            rows.push("attributions")
        return rows
    }

    function test_rowsWithAndWithoutAttributions_data() {
        return [
            { tag: "no value", value: undefined, rows: ["repository"] },
            { tag: "null", value: null, rows: ["repository"] },
            { tag: "a value", value: "attributions", rows: ["repository", "attributions"] },
            { tag: "the number zero is a value", value: 0, rows: ["repository", "attributions"] }
        ]
    }
    function test_rowsWithAndWithoutAttributions(data) {
        const list = createTemporaryObject(plainList, testCase, { attributionsViewPath: data.value })
        waitForRendering(list)
        compare(visibleRows(list), data.rows)
        compare(list.showsAttributions, false)
        if (data.rows.length === 2)
            verify(list.attributionsRow.y > list.repositoryRow.y)
    }

    function test_repositoryRow() {
        const list = createTemporaryObject(plainList, testCase)
        compare(list.rows.repositoryUrl.toString(), "https://github.com/veldrass/Sonvale")
        const row = findChild(list, "repositoryListRow")
        compare(row.titleLabel.text, Kit.moduleBundle.localizedString("More.GitHub"))
        verify(row.titleLabel.text !== "More.GitHub")
        compare(row.subtitleLabel.text, "veldrass/Sonvale")
        compare(row.includeSpacer, true)
        compare(row.bundle, Kit.moduleBundle)
        tryCompare(row.imageItem, "status", Image.Ready)
        compare(list.title, Kit.moduleBundle.localizedString("ViewTitle.More"))
    }

    function test_invalidRepositoryPathLeavesTheRowOut() {
        const list = createTemporaryObject(plainList, testCase, { githubRepoName: "not a path", attributionsViewPath: 1 })
        waitForRendering(list)
        compare(visibleRows(list), ["attributions"])
        const empty = createTemporaryObject(plainList, testCase, { githubRepoName: "not a path" })
        verify(!empty.kitSection.visible)
    }

    function test_callerSectionsComeFirst() {
        const list = createTemporaryObject(listWithSections, testCase)
        waitForRendering(list)
        const first = findChild(list, "first")
        const second = findChild(list, "second")
        const kitTop = list.kitSection.mapToItem(list, 0, 0).y
        verify(first.mapToItem(list, 0, 0).y < second.mapToItem(list, 0, 0).y)
        verify(second.mapToItem(list, 0, 0).y + second.height <= kitTop)

        const alone = createTemporaryObject(plainList, testCase)
        waitForRendering(alone)
        verify(!alone.callerSectionsColumn.visible)
        // The kit section is the list's only section, at its top.
        compare(alone.kitSection.mapToItem(alone, 0, 0).y, kitTop - list.callerSectionsColumn.height - 24)
    }

    function test_attributionsRowAppendsExactlyOneValue() {
        const path = createTemporaryObject(fakePath, testCase)
        const value = { kind: "moreAttributions" }
        const list = createTemporaryObject(plainList, testCase, { attributionsViewPath: value, navigationPath: path })
        waitForRendering(list)
        mouseClick(list.attributionsRow)
        compare(path.values.length, 1)
        compare(path.values[0], value)
        // A hairline parts the two rows; none below the last.
        compare(list.attributionsRow.showsSeparator, false)
        compare(list.repositoryRow.showsSeparator, true)
    }

    function test_attributionsRowWithoutPathDoesNothing() {
        const list = createTemporaryObject(plainList, testCase, { attributionsViewPath: "attributions" })
        waitForRendering(list)
        mouseClick(list.attributionsRow)
        verify(list.attributionsRow.visible)
    }

    function test_attributionsRowTexts() {
        const list = createTemporaryObject(plainList, testCase, { attributionsViewPath: "attributions" })
        const row = findChild(list, "attributionsListRow")
        compare(row.titleLabel.text, Kit.moduleBundle.localizedString("More.Attributions"))
        verify(!row.subtitleLabel.visible)
        compare(row.includeSpacer, false)
        tryCompare(row.imageItem, "status", Image.Ready)
    }
}
