import QtQuick
import QtQuick.Pdf
import Sonvale

// A PDF document, scaled to the width when it is ready and whenever the width
// changes. A file that is not a readable PDF (or asks for a password) leaves the view
// empty, without a word.
Item {
    id: root

    property var viewPath
    readonly property string title: viewer.title
    readonly property alias viewer: viewer
    readonly property alias document: document
    readonly property alias pageView: pageView

    PdfViewerModel {
        id: viewer
        viewPath: root.viewPath
    }

    PdfDocument {
        id: document
        source: viewer.documentSource
        onStatusChanged: root.scaleToWidth()
    }

    PdfMultiPageView {
        id: pageView
        objectName: "pdfView"
        anchors { left: parent.left; right: parent.right; top: parent.top; bottom: inset.top }
        document: document
        onWidthChanged: root.scaleToWidth()
    }

    function scaleToWidth() {
        if (document.status === PdfDocument.Ready && pageView.width > 0)
            pageView.scaleToWidth(pageView.width, pageView.height)
    }

    // The now-playing bar's room.
    Item {
        id: inset
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: 56
    }
}
