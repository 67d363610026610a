import QtQuick
import QtTest
import Sonvale

TestCase {
    name: "PictureSource"
    when: windowShown

    function localPath(url) { return decodeURIComponent(url.toString().replace(/^file:\/\//, "")) }

    Image {
        id: picture
        asynchronous: true
        sourceSize: Qt.size(4, 4)
    }

    function test_aFileIsShownAtTheAskedSize() {
        picture.source = ImageSources.file(localPath(Qt.resolvedUrl("../../data/red-8x4.png")))
        tryCompare(picture, "status", Image.Ready)
        compare(picture.implicitWidth, 8) // covers 4 × 4: 8 × 4 is the picture itself
        compare(picture.implicitHeight, 4)
    }

    function test_whatDoesNotDecodeIsReadyAndEmpty() {
        picture.source = ImageSources.file("/nonexistent/folder/x.png")
        tryCompare(picture, "status", Image.Ready)
        compare(picture.implicitWidth, 0)
    }
}
