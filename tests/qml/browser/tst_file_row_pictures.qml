import QtQuick
import QtTest
import Sonvale
import SonvaleTest

// The pictures of a folder's rows follow their files: a picture replaced while the
// folder was closed is shown anew when it is opened again.
Item {
    id: host
    width: 400
    height: 700

    Component {
        id: folderView
        FolderView { anchors.fill: parent }
    }

    TestCase {
        name: "FileRowPictures"
        when: windowShown

        function init() {
            TestFiles.clear()
            FilesystemManager.storageLocation = 0 // local
        }

        function openRoot() {
            const view = createTemporaryObject(folderView, host, { viewPath: ViewPaths.fileBrowserRoot(0) })
            waitForRendering(view)
            return view
        }
        function rowNamed(view, name) {
            const list = view.list
            for (let i = 0; i < list.count; ++i) {
                const item = list.itemAtIndex(i)
                if (item && item.name === name)
                    return item
            }
            return null
        }
        // The colour in the middle of the row's thumbnail, once it is shown.
        function thumbnailColour(view, name) {
            const row = rowNamed(view, name)
            tryVerify(() => row.thumbnailShown, 5000)
            const thumbnail = findChild(row, "fileThumbnail")
            tryCompare(thumbnail.parent, "opacity", 1)
            waitForRendering(thumbnail)
            const image = grabImage(thumbnail)
            return image.pixel(image.width / 2, image.height / 2)
        }

        function test_aReplacedPictureIsShownWhenTheFolderIsOpenedAgain() {
            TestFiles.makePicture("Photo.jpg", "blue", 64, 64)
            let view = openRoot()
            const blue = thumbnailColour(view, "Photo")
            verify(blue.b > 0.8 && blue.r < 0.2, "first " + blue)
            view.destroy()
            wait(0)

            TestFiles.makePicture("Photo.jpg", "red", 64, 64)
            view = openRoot()
            const red = thumbnailColour(view, "Photo")
            verify(red.r > 0.8 && red.b < 0.2, "then " + red)
        }
    }
}
