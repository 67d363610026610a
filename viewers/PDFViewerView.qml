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
    // Made outside the view (see below) when the view is made.
    property PdfDocument document: null
    readonly property alias pageView: pageView

    PdfViewerModel {
        id: viewer
        viewPath: root.viewPath
        onViewPathChanged: if (root.document) root.document.source = documentSource
    }

    // Qt PDF renders the pages on the image loader's thread straight from the
    // document; a page still being rendered when the document is deleted reads freed
    // memory. So the document does not die with the view: it is parented outside it
    // and deleted a while after the view has gone, once any page in flight is done.
    Component {
        id: documentComponent
        PdfDocument {}
    }
    Connections {
        target: root.document
        function onStatusChanged() { root.scaleToWidth() }
    }
    Component.onCompleted: {
        document = documentComponent.createObject(Qt.application, { source: viewer.documentSource })
        scaleToWidth()
    }
    Component.onDestruction: {
        const left = root.document
        if (left)
            left.destroy(10000)
    }

    PdfMultiPageView {
        id: pageView
        objectName: "pdfView"
        anchors { left: parent.left; right: parent.right; top: parent.top; bottom: inset.top }
        document: root.document
        onWidthChanged: root.scaleToWidth()
    }

    function scaleToWidth() {
        if (root.document && root.document.status === PdfDocument.Ready && pageView.width > 0)
            pageView.scaleToWidth(pageView.width, pageView.height)
    }

    // The now-playing bar's room.
    Item {
        id: inset
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: 56
    }
}
