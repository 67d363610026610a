import QtQuick
import Blocksmith

// Lays a loading form over the view it is placed in (as a child filling that view),
// driven by the caller's state: nothing, the modal LoadingOverlay, or the LoadingPill.
// Switching forms while shown morphs the parts the two share.
Item {
    id: root

    property bool isModal: true
    property bool isShowing: false
    property var headerText: undefined
    property var bodyText: undefined
    // Handed to the overlay; the pill does not take it.
    property var progress: undefined
    // Owned by the modifier for its whole life; both forms are given it.
    readonly property GeometryNamespace progressAlertNamespace: GeometryNamespace {}

    // "" (nothing), "overlay" or "pill", as the state asks for now.
    readonly property string chosenForm: !root.isShowing ? "" : (root.isModal ? "overlay" : "pill")
    // The forms while they are on screen, on their way in or out included.
    readonly property Item overlay: overlayLoader.item
    readonly property Item pill: pillLoader.item

    anchors.fill: parent
    z: 1000

    property string shownForm: ""
    onChosenFormChanged: root.show(root.chosenForm)
    Component.onCompleted: root.show(root.chosenForm)

    function loaderOf(form) {
        if (form === "overlay")
            return overlayLoader
        if (form === "pill")
            return pillLoader
        return null
    }

    function show(form) {
        const previous = root.shownForm
        if (form === previous)
            return
        root.shownForm = form
        const leaving = root.loaderOf(previous)
        const entering = root.loaderOf(form)
        if (leaving && leaving.item && entering)
            leaving.item.releaseGeometry()
        let matched = []
        if (entering) {
            // A form still on its way out is replaced by a fresh one at once.
            entering.active = false
            entering.active = true
            // Empty before the modifier is complete: the form then comes in on its own.
            if (entering.item)
                matched = entering.item.beginMorph()
        }
        if (leaving && leaving.item) {
            leaving.item.leave(matched, function () {
                if (root.shownForm !== previous)
                    leaving.active = false
            })
        }
    }

    Loader {
        id: overlayLoader
        anchors.fill: parent
        active: false
        sourceComponent: LoadingOverlay {
            namespace: root.progressAlertNamespace
            headerText: root.headerText
            bodyText: root.bodyText
            progress: root.progress
        }
    }

    Loader {
        id: pillLoader
        anchors.fill: parent
        active: false
        sourceComponent: LoadingPill {
            namespace: root.progressAlertNamespace
            headerText: root.headerText
            bodyText: root.bodyText
        }
    }
}
