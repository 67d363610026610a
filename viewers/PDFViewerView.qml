pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Sonvale

// A PDF document: its pages one under the other, the widest fitted to the width and
// every page centred in it. A finger or the mouse drags the pages and a flick carries
// them on; a pinch zooms. A file that is not a readable PDF (or asks for a password)
// leaves the view empty, without a word on screen; a screen reader hears that it could
// not be opened. A screen reader meets the document (its name, the page shown), then
// each page laid out and that page's text.
Item {
    id: root

    property var viewPath
    readonly property string title: viewer.title
    readonly property alias viewer: viewer
    readonly property alias pageView: pages

    PdfViewerModel {
        id: viewer
        viewPath: root.viewPath
    }

    ListView {
        id: pages
        objectName: "pdfView"
        anchors { left: parent.left; right: parent.right; top: parent.top; bottom: inset.top }
        clip: true
        model: viewer.pageCount
        spacing: 8
        boundsBehavior: Flickable.DragAndOvershootBounds
        flickableDirection: Flickable.AutoFlickIfNeeded
        pixelAligned: true
        Accessible.role: Accessible.Document
        Accessible.name: viewer.accessibleName

        // The page at the middle of the view is the one shown; at either end, the end's.
        function updateShownPage() {
            if (count === 0)
                return
            if (atYEnd && !atYBeginning) {
                viewer.shownPage = count - 1
                return
            }
            if (atYBeginning) {
                viewer.shownPage = 0
                return
            }
            const page = indexAt(contentX + width / 2, contentY + height / 2)
            if (page >= 0)
                viewer.shownPage = page
        }
        onContentYChanged: updateShownPage()
        onHeightChanged: updateShownPage()
        onContentHeightChanged: updateShownPage()

        // 1 fits the widest page to the width; a pinch changes it.
        property real zoom: 1
        readonly property real minimumZoom: 1
        readonly property real maximumZoom: 4
        // Points to pixels.
        readonly property real pageScale: viewer.widestPage > 0 ? width / viewer.widestPage * zoom : 0
        // Pages are drawn again at a new size when a pinch ends, not during it.
        property real drawnScale: pageScale
        contentWidth: Math.max(width, Math.ceil(viewer.widestPage * pageScale))

        // Where the pages stand, to see only: nothing for a screen reader to meet.
        ScrollIndicator.vertical: ScrollIndicator { Accessible.ignored: true }
        ScrollIndicator.horizontal: ScrollIndicator { Accessible.ignored: true }

        delegate: Item {
            id: pageSlot
            required property int index
            readonly property size points: viewer.pageSize(index)
            width: pages.contentWidth
            height: Math.round(points.height * pages.pageScale)
            Accessible.role: Accessible.Section
            Accessible.name: viewer.pageCount > 0 ? viewer.pageName(index) : ""

            // The paper: a page that paints no background of its own is white, as on
            // paper, and stands apart from the grey around it also before it is drawn.
            Rectangle {
                anchors.fill: pageImage
                color: "white"
            }

            Image {
                id: pageImage
                objectName: "pdfPage"
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.round(pageSlot.points.width * pages.pageScale)
                height: parent.height
                asynchronous: true
                // The address names the screen's open file, whose number another
                // document may have later: nothing is kept under it.
                cache: false
                fillMode: Image.Stretch
                source: viewer.documentSource
                currentFrame: pageSlot.index
                sourceSize.width: Math.ceil(pageSlot.points.width * pages.drawnScale * Screen.devicePixelRatio)
            }

            // The page's text, for a screen reader to read; asked for once the page is
            // laid out, and read off the interface thread.
            Item {
                id: pageText
                objectName: "pdfPageText"
                anchors.fill: pageImage
                property string text: viewer.pageText(pageSlot.index)
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                Accessible.ignored: text.length === 0
                Connections {
                    target: viewer
                    function onPageTextsChanged() { pageText.text = viewer.pageText(pageSlot.index) }
                }
            }
        }

        // Zooms about the fingers' centre: the point of the page under it stays there.
        PinchHandler {
            id: pinch
            target: null
            property real startZoom: 1
            onActiveChanged: {
                if (active) {
                    startZoom = pages.zoom
                    pages.drawnScale = pages.pageScale
                } else {
                    pages.drawnScale = Qt.binding(() => pages.pageScale)
                    pages.returnToBounds()
                }
            }
            onActiveScaleChanged: {
                if (!active)
                    return
                const zoom = Math.min(pages.maximumZoom, Math.max(pages.minimumZoom, startZoom * activeScale))
                const ratio = zoom / pages.zoom
                const centre = pinch.centroid.position
                const x = (pages.contentX - pages.originX + centre.x) * ratio - centre.x
                const y = (pages.contentY - pages.originY + centre.y) * ratio - centre.y
                pages.zoom = zoom
                pages.contentX = pages.originX + Math.max(0, Math.min(x, pages.contentWidth - pages.width))
                pages.contentY = pages.originY + Math.max(0, y)
            }
        }
    }

    // The now-playing bar's room.
    Item {
        id: inset
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: 56
    }
}
