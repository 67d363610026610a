import QtQuick
import QtTest
import Blocksmith

// The modal card, the pill and the modifier that chooses between them.
TestCase {
    id: testCase
    name: "LoadingOverlays"
    when: windowShown
    visible: true
    width: 400
    height: 700

    Component {
        id: modifiedView
        Rectangle {
            anchors.fill: parent
            property alias modifier: modifier
            ProgressAlertModifier { id: modifier }
        }
    }
    Component { id: overlay; LoadingOverlay { anchors.fill: parent } }
    Component { id: freeOverlay; LoadingOverlay {} }
    Component { id: pill; LoadingPill { anchors.fill: parent; isTablet: false } }

    function sceneRect(item) {
        return item.mapToItem(null, 0, 0, item.width, item.height)
    }

    function test_nothingWhileNotShowing_data() {
        return [
            { tag: "modal, unknown progress", isModal: true, progress: undefined },
            { tag: "modal, progress", isModal: true, progress: 0.5 },
            { tag: "pill", isModal: false, progress: 0.5 }
        ]
    }
    function test_nothingWhileNotShowing(data) {
        const view = createTemporaryObject(modifiedView, testCase, {
            "modifier.isModal": data.isModal, "modifier.progress": data.progress, "modifier.headerText": "Shared.Save" })
        waitForRendering(view)
        compare(view.modifier.overlay, null)
        compare(view.modifier.pill, null)
    }

    function test_progressBarOrSpinner() {
        const empty = createTemporaryObject(overlay, testCase, { progress: 0.0, headerText: "Alert.SavingTags.Title" })
        verify(empty.progressBar.visible)
        verify(!empty.spinner.visible)
        compare(empty.progressBar.fillBar.width, 0)
        compare(empty.identifiedParts()["LoadingProgressIndicator"], null)

        const half = createTemporaryObject(overlay, testCase, { progress: 0.5 })
        compare(half.progressBar.fillBar.width, half.progressBar.width / 2)

        const unknown = createTemporaryObject(overlay, testCase, { headerText: "Alert.SavingTags.Title" })
        verify(!unknown.progressBar.visible)
        verify(unknown.spinner.visible)
    }

    function test_cardWidth() {
        const withText = createTemporaryObject(freeOverlay, testCase, { headerText: "Alert.SavingTags.Title",
                                                                        width: 500, height: 600 })
        compare(withText.card.width, 350)
        const narrow = createTemporaryObject(freeOverlay, testCase, { headerText: "Alert.SavingTags.Title", width: 300, height: 600 })
        compare(narrow.card.width, 300 - 64)
        // The spinner alone keeps the card small, with no empty text area.
        const spinnerOnly = createTemporaryObject(overlay, testCase)
        verify(!spinnerOnly.texts.visible)
        compare(spinnerOnly.card.width, spinnerOnly.spinner.width + 32)
        compare(spinnerOnly.card.height, spinnerOnly.spinner.height + 32)
    }

    function test_textsGroup() {
        const bodyOnly = createTemporaryObject(overlay, testCase, { bodyText: "Shared.NoFilePlaying" })
        verify(!bodyOnly.header.visible)
        compare(bodyOnly.body.text, "Not Playing")
        compare(bodyOnly.body.y, 0) // no gap above it
        compare(bodyOnly.texts.height, bodyOnly.body.height)

        const missing = createTemporaryObject(overlay, testCase, { headerText: "No.Such.Header" })
        compare(missing.header.text, "No.Such.Header")
        verify(missing.header.font.bold)

        const pillBodyOnly = createTemporaryObject(pill, testCase, { bodyText: "No.Such.Body" })
        verify(!pillBodyOnly.header.visible)
        compare(pillBodyOnly.body.text, "No.Such.Body")
        compare(pillBodyOnly.body.y, 0)
    }

    function test_pillAlwaysSpins() {
        const view = createTemporaryObject(modifiedView, testCase, {
            "modifier.isModal": false, "modifier.isShowing": true, "modifier.progress": 0.5,
            "modifier.headerText": "Alert.SavingTags.Title" })
        tryVerify(function () { return view.modifier.pill !== null })
        verify(view.modifier.pill.spinner.visible)
        compare(view.modifier.overlay, null)

        const bare = createTemporaryObject(pill, testCase)
        verify(!bare.texts.visible)
        compare(bare.capsule.width, bare.spinner.width + 16)
    }

    function test_pillTopInset_data() {
        return [ { tag: "tablet", isTablet: true, top: 64 }, { tag: "phone", isTablet: false, top: 8 } ]
    }
    function test_pillTopInset(data) {
        const form = createTemporaryObject(pill, testCase, { isTablet: data.isTablet, headerText: "Shared.Save" })
        compare(form.pillFrame.y, data.top)
        // Centred across, 8 points beside the capsule.
        compare(form.pillFrame.x, (form.width - form.pillFrame.width) / 2)
        compare(form.capsule.x, 8)
    }

    function test_showAndHide() {
        const view = createTemporaryObject(modifiedView, testCase, { "modifier.headerText": "Shared.Save" })
        view.modifier.isShowing = true
        verify(view.modifier.overlay !== null)
        // It fades in, to black at 0.7.
        tryCompare(view.modifier.overlay.backdrop, "opacity", 0.7)
        view.modifier.isShowing = false
        tryCompare(view.modifier, "overlay", null)
    }

    function test_switchingFormsMorphsTheSharedParts() {
        const view = createTemporaryObject(modifiedView, testCase, {
            "modifier.isShowing": true, "modifier.isModal": true,
            "modifier.headerText": "Alert.SavingTags.Title", "modifier.bodyText": "Shared.NoFilePlaying" })
        tryVerify(function () { return view.modifier.overlay !== null })
        const form = view.modifier.overlay
        tryCompare(form.backdrop, "opacity", 0.7)
        const card = sceneRect(form.card)
        const header = sceneRect(form.header)

        view.modifier.isModal = false
        const next = view.modifier.pill
        verify(next !== null)
        // At first the capsule stands where the card was, the header where its header was.
        const start = sceneRect(next.capsule)
        fuzzyCompare(start.x, card.x, 1)
        fuzzyCompare(start.width, card.width, 1)
        fuzzyCompare(start.height, card.height, 1)
        const headerStart = sceneRect(next.header)
        fuzzyCompare(headerStart.y + headerStart.height / 2, header.y + header.height / 2, 1)
        // The card's own parts give way at once; the dimmed backdrop fades out.
        compare(form.card.opacity, 0)
        verify(form.backdrop.opacity > 0)

        tryCompare(view.modifier, "overlay", null)
        tryCompare(next.morph, "progress", 1)
        const end = sceneRect(next.capsule)
        fuzzyCompare(end.y, sceneRect(next.pillFrame).y, 0.5)
        verify(end.width < card.width)

        // And back: the card grows out of the capsule.
        view.modifier.isModal = true
        const back = view.modifier.overlay
        const backStart = sceneRect(back.card)
        fuzzyCompare(backStart.y, end.y, 1)
        fuzzyCompare(backStart.width, end.width, 1)
        tryCompare(view.modifier, "pill", null)
        tryCompare(back.morph, "progress", 1)
        fuzzyCompare(sceneRect(back.card).width, card.width, 0.5)
    }

    function test_quickToggleKeepsOneForm() {
        const view = createTemporaryObject(modifiedView, testCase, { "modifier.headerText": "Shared.Save" })
        view.modifier.isShowing = true
        view.modifier.isShowing = false
        view.modifier.isShowing = true
        wait(400)
        verify(view.modifier.overlay !== null)
        compare(view.modifier.overlay.backdrop.opacity, 0.7)
        compare(view.modifier.pill, null)
    }
}
