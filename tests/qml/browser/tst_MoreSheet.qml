import QtQuick
import QtTest
import Blocksmith
import Sonvale
import SonvaleTest

// The More sheet as the Files screen shows it: bound to a flag it sets back when it closes.
Item {
    id: stage
    width: 390
    height: 800

    property bool presenting: false
    readonly property var path: NavigationManager.moreTabPath
    readonly property string key: "CloudStoresFiles"

    Component {
        id: sheetComponent
        MoreSheet {
            presented: stage.presenting
            onDismissed: stage.presenting = false
        }
    }

    // As the Files screen holds it.
    Component {
        id: loaderComponent
        Loader {
            source: "qrc:/Sonvale/browser/MoreSheet.qml"
            onLoaded: {
                item.presented = Qt.binding(() => stage.presenting)
                item.dismissed.connect(() => { stage.presenting = false })
            }
        }
    }

    TestCase {
        id: test
        name: "MoreSheet"
        when: windowShown

        function init() {
            stage.path.truncate(0)
            UserDefaults.remove(stage.key)
            stage.presenting = false
        }

        function openSheet() {
            const sheet = createTemporaryObject(sheetComponent, stage)
            stage.presenting = true
            tryCompare(sheet, "opened", true)
            tryVerify(() => sheet.content !== null)
            return sheet
        }
        function view(sheet) { return sheet.content }
        function current(sheet) { return sheet.content.stack.currentItem }
        function closeByTappingOutside(sheet) {
            mouseClick(stage, stage.width / 2, 20)
            tryCompare(sheet, "shown", false)
            compare(stage.presenting, false)
        }
        // In the window's coordinates: the grabber moves with the sheet.
        function dragGrabber(sheet, dy, from) {
            const handle = from || sheet.grabber
            const start = handle.mapToItem(stage, handle.width / 2, handle.height / 2)
            mousePress(stage, start.x, start.y)
            // 10 points every 16 ms: a slow drag, no flick (the events carry the delay).
            const steps = Math.ceil(Math.abs(dy) / 10)
            for (let i = 1; i <= steps; ++i)
                mouseMove(stage, start.x, start.y + dy * i / steps, 16)
            mouseRelease(stage, start.x, start.y + dy, Qt.LeftButton, Qt.NoModifier, 100)
        }

        function test_listHoldsTheRepositoryAndAttributionsRows() {
            const sheet = openSheet()
            const list = current(sheet)
            compare(list.objectName, "moreList")
            compare(list.rows.rows, ["repository", "attributions"])
            verify(!list.callerSectionsColumn.visible)
            compare(list.githubRepoName, "veldrass/Sonvale")
            compare(String(list.rows.repositoryUrl), "https://github.com/veldrass/Sonvale")
            compare(view(sheet).title, Kit.moduleBundle.localizedString("ViewTitle.More"))
            verify(view(sheet).closeButton.visible)
            verify(!findChild(view(sheet).stack, "backButton").visible)
            // Opens at the medium height, with the drag indicator.
            compare(sheet.detent, MoreSheet.Detent.Medium)
            compare(sheet.sheetHeight, stage.height / 2)
            verify(sheet.grabber.visible)
            // A finger's height to tap, though the indicator drawn in it is small.
            verify(sheet.grabber.width >= 44 && sheet.grabber.height >= 44, sheet.grabber.width + " x " + sheet.grabber.height)
        }

        function test_loadedByTheFilesScreen() {
            const loader = createTemporaryObject(loaderComponent, stage)
            tryCompare(loader, "status", Loader.Ready)
            stage.presenting = true
            tryCompare(loader.item, "opened", true)
            keyClick(Qt.Key_Escape)
            tryCompare(loader.item, "shown", false)
            compare(stage.presenting, false)
        }

        function test_closeButtonClosesTheSheet() {
            const sheet = openSheet()
            mouseClick(view(sheet).closeButton)
            tryCompare(sheet, "shown", false)
            compare(stage.presenting, false)
        }

        // The licences screen stays on the More path while the sheet is closed.
        function test_licencesScreenComesBackAfterClosing() {
            let sheet = openSheet()
            mouseClick(findChild(current(sheet), "attributionsRow"))
            compare(stage.path.count, 1)
            compare(stage.path.at(0).kind, 7)
            let licences = current(sheet)
            compare(licences.title, Kit.moduleBundle.localizedString("ViewTitle.Attributions"))
            compare(licences.sections.recordCount, Attributions.licenses.length) // the components, then the licence texts
            compare(licences.listView.itemAtIndex(0).header.label.text, "Qt 6")
            verify(!view(sheet).closeButton.visible)
            verify(findChild(view(sheet).stack, "backButton").visible)

            closeByTappingOutside(sheet)
            stage.presenting = true
            tryCompare(sheet, "opened", true)
            tryVerify(() => sheet.content !== null && current(sheet) !== null)
            compare(current(sheet).title, Kit.moduleBundle.localizedString("ViewTitle.Attributions"))
            compare(stage.path.count, 1)

            mouseClick(findChild(view(sheet).stack, "backButton"))
            compare(stage.path.count, 0)
            compare(current(sheet).objectName, "moreList")
            verify(view(sheet).closeButton.visible)
        }

        function test_escapeGoesBackThenCloses() {
            const sheet = openSheet()
            stage.path.append(ViewPaths.moreAttributions())
            keyClick(Qt.Key_Escape)
            compare(stage.path.count, 0)
            verify(sheet.shown)
            keyClick(Qt.Key_Escape)
            tryCompare(sheet, "shown", false)
            compare(stage.presenting, false)
        }

        function test_otherValuesShowABlankPage() {
            const sheet = openSheet()
            stage.path.append(ViewPaths.fileBrowserRoot(StorageLocation.local))
            compare(current(sheet).title, "")
            verify(current(sheet).licenses === undefined)
            verify(!view(sheet).closeButton.visible)
        }

        function test_dragMovesBetweenHeightsAndCloses_data() {
            return [
                { tag: "root", depth: 0 },
                { tag: "licences", depth: 1 },
            ]
        }
        function test_dragMovesBetweenHeightsAndCloses(data) {
            const sheet = openSheet()
            if (data.depth)
                stage.path.append(ViewPaths.moreAttributions())
            dragGrabber(sheet, -300)
            tryCompare(sheet, "detent", MoreSheet.Detent.Large)
            tryCompare(sheet, "sheetHeight", sheet.largeHeight)
            dragGrabber(sheet, 120)
            tryCompare(sheet, "sheetHeight", sheet.largeHeight)
            verify(sheet.shown)
            dragGrabber(sheet, 330)
            tryCompare(sheet, "detent", MoreSheet.Detent.Medium)
            dragGrabber(sheet, 250)
            tryCompare(sheet, "shown", false)
            compare(stage.presenting, false)
            compare(stage.path.count, data.depth)
        }

        // The bar of the screen shown moves the sheet as well, on the licences screen too.
        function test_barDragClosesTheSheet() {
            const sheet = openSheet()
            stage.path.append(ViewPaths.moreAttributions())
            dragGrabber(sheet, -200, view(sheet).stack.toolBar)
            tryCompare(sheet, "detent", MoreSheet.Detent.Large)
            dragGrabber(sheet, 600, view(sheet).stack.toolBar)
            tryCompare(sheet, "shown", false)
            compare(stage.presenting, false)
            compare(stage.path.count, 1)
        }

        function test_grabberButtonSwitchesTheHeight() {
            const sheet = openSheet()
            mouseClick(sheet.grabber)
            compare(sheet.detent, MoreSheet.Detent.Large)
            mouseClick(sheet.grabber)
            compare(sheet.detent, MoreSheet.Detent.Medium)
            verify(sheet.shown)
        }

        function test_promptOpensWhenTheSettingTurnsOn() {
            const sheet = openSheet()
            const prompt = view(sheet).prompt
            verify(!prompt.visible)
            UserDefaults.setValue(stage.key, false)
            verify(!prompt.visible)
            UserDefaults.setValue(stage.key, true)
            tryCompare(prompt, "opened", true)
            compare(prompt.titleText.text, "Your Files Are Still On Your Device")
            verify(prompt.explanationText.text.indexOf("move those files to Cloud Drive") > 0)
            compare(prompt.explanationText.text.split("\n\n").length, 3)
            compare(prompt.moveToCloudButton.text, "Move Files to Cloud Drive")
            compare(prompt.moveManuallyButton.text, "Move Files Manually")
            // What it covers cannot be used meanwhile.
            verify(!view(sheet).closeButton.enabled)
            verify(!view(sheet).stack.enabled)
            verify(!sheet.grabber.enabled)

            // Not to be swiped, tapped or escaped away; the primary button does nothing.
            keyClick(Qt.Key_Escape)
            mouseClick(stage, stage.width / 2, 10)
            for (let i = 0; i < 3; ++i)
                mouseClick(prompt.moveToCloudButton)
            wait(50)
            verify(prompt.opened)
            verify(UserDefaults.boolValue(stage.key))

            mouseClick(prompt.closeButton)
            tryCompare(prompt, "visible", false)
            verify(!UserDefaults.boolValue(stage.key))
            verify(sheet.opened)
            verify(view(sheet).closeButton.enabled)
        }

        function test_moveManuallyLeavesTheSettingOn() {
            const sheet = openSheet()
            const prompt = view(sheet).prompt
            UserDefaults.setValue(stage.key, true)
            tryCompare(prompt, "opened", true)
            mouseClick(prompt.moveManuallyButton)
            tryCompare(prompt, "visible", false)
            verify(UserDefaults.boolValue(stage.key))
            verify(sheet.opened)
        }

        function test_valueAtOpeningOpensNothing() {
            UserDefaults.setValue(stage.key, true)
            const sheet = openSheet()
            wait(50)
            verify(!view(sheet).prompt.visible)
            UserDefaults.setValue(stage.key, false)
            verify(!view(sheet).prompt.visible)
        }

        function test_controlsHaveNames() {
            const sheet = openSheet()
            const list = current(sheet)
            compare(view(sheet).closeButton.children[0].Accessible.name, "Close")
            compare(findChild(list, "repositoryRow").Accessible.name, Kit.moduleBundle.localizedString("More.GitHub"))
            compare(findChild(list, "attributionsRow").Accessible.name, Kit.moduleBundle.localizedString("More.Attributions"))
            compare(sheet.grabber.Accessible.name, "Sheet Grabber")
            compare(findChild(view(sheet).stack, "backButton").Accessible.name, "Back")
        }
    }
}
