import QtQuick
import QtTest
import Sonvale
import SonvaleTest

// The tag editor on real files: typing into a field and saving writes the tag.
Item {
    id: top
    width: 430
    height: 900

    Component {
        id: editorComponent
        TagEditorView {}
    }

    function fileValue(path) {
        const name = path.substring(path.lastIndexOf("/") + 1)
        return ViewPaths.file(name.substring(0, name.lastIndexOf(".")), "mp3", path, FileType.audio)
    }

    TestCase {
        name: "TagEditorView"
        when: windowShown

        function cleanup() {
            NowPlayingBarManager.isKeyboardShowing = false
            TestFiles.clear()
        }

        function open(paths) {
            const files = paths.map(fileValue)
            const viewPath = files.length === 1 ? ViewPaths.tagEditorSingle(files[0]) : ViewPaths.tagEditorMultiple(files)
            const editor = createTemporaryObject(editorComponent, top, { viewPath: viewPath, width: top.width, height: top.height })
            verify(editor)
            tryCompare(editor.readingCard, "active", false, 10000)
            return editor
        }

        function field(editor, labelKey) {
            const row = findChild(editor.dataSection, "field." + labelKey)
            verify(row, labelKey)
            return row
        }

        function test_typeAndSave() {
            const path = TestFiles.makeMp3("Album/01 First.mp3")
            const editor = open([path])
            compare(findChild(editor, "tagEditorTitle").text, "01 First")
            verify(editor.dataSection.tip !== null)
            compare(editor.tokensSection.rows.count, 7)

            const album = field(editor, "Tag.Album")
            compare(album.text, "")
            mouseClick(album)
            tryVerify(() => album.activeFocus)
            compare(editor.screen.focusedField, 2)
            verify(editor.keyboardBar.visible)
            keyClick("N")
            keyClick("e")
            keyClick("w")
            compare(album.text, "New")
            compare(editor.screen.editor.album, "New")

            // Return goes on to the album artist; the token button shows in the track field.
            keyClick(Qt.Key_Return)
            tryVerify(() => field(editor, "Tag.AlbumArtist").activeFocus)
            verify(!findChild(editor.keyboardBar, "trackNumberTokenButton").visible)

            // What the genre filter drops never reaches the field.
            const genre = field(editor, "Tag.Genre")
            mouseClick(genre)
            tryVerify(() => genre.activeFocus)
            keyClick("R")
            keyClick("&")
            keyClick("B")
            compare(genre.text, "RB")

            mouseClick(findChild(editor.keyboardBar, "doneButton"))
            compare(editor.screen.focusedField, -1)
            verify(!editor.keyboardBar.visible)
            verify(!genre.activeFocus)

            // Focus taken by another control puts the bar away too.
            mouseClick(genre)
            tryVerify(() => editor.keyboardBar.visible)
            editor.saveButton.forceActiveFocus()
            tryCompare(editor.screen, "focusedField", -1)

            mouseClick(editor.saveButton)
            tryCompare(editor.screen, "saveLabel", "saved", 10000)
            const tag = TestFiles.readTag(path)
            compare(tag.album, "New")
            compare(tag.genre, "RB")
            tryCompare(editor.screen, "saveLabel", "notSaved", 5000)
        }

        function test_tokenButtonAndKeepPlaceholder() {
            const a = TestFiles.makeMp3("Many/03 A.mp3")
            const b = TestFiles.makeMp3("Many/04 B.mp3")
            const editor = open([a, b])
            compare(findChild(editor, "tagEditorTitle").text, "Multiple Files")
            compare(editor.tokensSection.rows.count, 7)
            const track = field(editor, "Tag.TrackNumber")
            compare(track.placeholderText, "Keep")
            mouseClick(track)
            tryVerify(() => track.activeFocus)
            const token = findChild(editor.keyboardBar, "trackNumberTokenButton")
            verify(token.visible)
            mouseClick(token)
            compare(track.text, "%TRACKNUMBER%")
            verify(track.activeFocus)
            compare(track.placeholderText, "Track Number")
            compare(field(editor, "Tag.Title").placeholderText, "Keep")
        }

        // "Choose from Pictures" opens where the pictures are, also when the folder is
        // not there yet; "Choose from Files" at home. Each dialog says what it chooses.
        function test_picturePickersStartWhereThePicturesAre_data() {
            return [
                { tag: "from Pictures", open: (editor) => mouseClick(editor.pickerButton), picker: "photoPicker",
                  folder: TestFiles.picturesFolder, title: "Choose a Picture" },
                { tag: "from Files", open: (editor) => editor.screen.showFilePicker(), picker: "filePicker",
                  folder: TestFiles.homeFolder, title: "Choose an Image File" },
            ]
        }
        function test_picturePickersStartWhereThePicturesAre(data) {
            const editor = open([TestFiles.makeMp3("Art/song.mp3")])
            data.open(editor)
            tryVerify(() => editor[data.picker].item.sheet && editor[data.picker].item.sheet.opened)
            const sheet = editor[data.picker].item.sheet
            // As the picker shows it, not as it was asked for.
            const folder = sheet.folder
            const title = sheet.title
            keyClick(Qt.Key_Escape)
            tryCompare(sheet, "visible", false)
            compare(title, data.title)
            compare(folder, data.folder.toString().replace("file://", ""))
            verify(TestFiles.isFolder(data.folder))
        }

        // Both pickers list folders and pictures only; the picture tapped becomes the
        // album art, as a pick in the system's picker does.
        function test_picturePickersOfferPicturesOnly_data() {
            return [
                { tag: "from Pictures", open: (editor) => mouseClick(editor.pickerButton), picker: "photoPicker" },
                { tag: "from Files", open: (editor) => editor.screen.showFilePicker(), picker: "filePicker" },
            ]
        }
        function test_picturePickersOfferPicturesOnly(data) {
            TestFiles.makeFile("Shots/Old/a.txt")
            TestFiles.copyFile(Qt.resolvedUrl("../../data/red-8x4.png"), "Shots/red.PNG")
            TestFiles.makeFile("Shots/song.mp3")
            TestFiles.makeFile("Shots/notes.txt")
            const editor = open([TestFiles.makeMp3("Art/song.mp3")])
            compare(editor.screen.albumArtKey, "")
            data.open(editor)
            tryVerify(() => editor[data.picker].item.sheet && editor[data.picker].item.sheet.opened)
            const sheet = editor[data.picker].item.sheet
            sheet.model.open(TestFiles.documents + "/Shots")
            tryCompare(sheet.model, "loading", false)
            tryVerify(() => sheet.list.count > 0 && sheet.list.itemAtIndex(sheet.list.count - 1) !== null)
            const names = []
            for (let i = 0; i < sheet.list.count; ++i)
                names.push(sheet.list.itemAtIndex(i).name)
            compare(names, ["Old", "red.PNG"])
            verify(!sheet.openButton.visible)
            mouseClick(sheet.list.itemAtIndex(1))
            tryCompare(sheet, "visible", false)
            tryVerify(() => editor.screen.albumArtKey !== "")
        }

        function test_savingCardWhileSaving() {
            const paths = []
            for (let i = 0; i < 20; ++i)
                paths.push(TestFiles.makeMp3("Batch/" + i + ".mp3"))
            const editor = open(paths)
            editor.screen.editField(2, "Batch")
            editor.screen.save()
            verify(editor.savingCard.active)
            verify(!editor.content.enabled)
            tryCompare(editor.savingCard, "active", false, 10000)
            compare(TestFiles.readTag(paths[19]).album, "Batch")
        }
    }
}
