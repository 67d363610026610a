import QtQuick
import QtQuick.Layouts
import QtTest
import Blocksmith

// ListRow, ListSectionHeader and ListAppIconRow as the user sees them.
TestCase {
    id: testCase
    name: "ListRows"
    when: windowShown
    visible: true
    width: 400
    height: 400

    Component {
        id: rowInColumn
        ColumnLayout {
            width: 320
            property alias row: row
            ListRow { id: row; image: "ListIcon.OnMyDevice"; title: "Shared.OnMyDevice" }
        }
    }
    Component { id: bareRow; ListRow {} }
    Component { id: header; ListSectionHeader {} }
    Component {
        id: iconRowInContainer
        MouseArea {
            width: 360
            height: 80
            property int taps: 0
            property alias row: row
            onClicked: taps += 1
            ListAppIconRow { id: row; anchors.fill: parent }
        }
    }

    function test_titleLookup_data() {
        return [
            { tag: "entry in the main bundle", title: "Shared.OnMyDevice", kit: false, shown: "On My Device" },
            { tag: "entry in the kit bundle", title: "More.GitHub", kit: true,
              shown: Kit.moduleBundle.localizedString("More.GitHub") },
            { tag: "no entry: a repository path", title: "veldrass/Sonvale", kit: false, shown: "veldrass/Sonvale" },
            { tag: "no entry in the kit bundle either", title: "veldrass/Sonvale", kit: true, shown: "veldrass/Sonvale" }
        ]
    }
    function test_titleLookup(data) {
        const row = createTemporaryObject(bareRow, testCase, {
            title: data.title, bundle: data.kit ? Kit.moduleBundle : Kit.mainBundle })
        compare(row.titleLabel.text, data.shown)
    }

    function test_kitAndMainBundleDiffer() {
        // The main table has its own text for this key; the row shows the bundle's it was given.
        const kitRow = createTemporaryObject(bareRow, testCase, { title: "More.GitHub", bundle: Kit.moduleBundle })
        const mainRow = createTemporaryObject(bareRow, testCase, { title: "More.GitHub" })
        verify(kitRow.titleLabel.text !== mainRow.titleLabel.text)
    }

    function test_titleIsShownVerbatim() {
        const marked = createTemporaryObject(bareRow, testCase, { title: "<b>x</b>" })
        const plain = createTemporaryObject(bareRow, testCase, { title: "x" })
        compare(marked.titleLabel.text, "<b>x</b>")
        // Markup drawn as characters, not as a bold "x".
        verify(marked.titleLabel.contentWidth > 4 * plain.titleLabel.contentWidth)
    }

    function test_defaults() {
        const row = createTemporaryObject(bareRow, testCase, { image: "ListIcon.Files", title: "Shared.OpenFilesApp" })
        compare(row.subtitle, undefined)
        compare(row.includeSpacer, false)
        compare(row.bundle, Kit.mainBundle)
        row.includeSpacer = true
        row.bundle = Kit.moduleBundle
        compare(row.includeSpacer, true)
        compare(row.bundle, Kit.moduleBundle)
    }

    function test_subtitle() {
        const without = createTemporaryObject(bareRow, testCase, { title: "Shared.OnMyDevice" })
        verify(!without.subtitleLabel.visible)
        // No empty second line: the text stack is the title alone.
        compare(without.titleLabel.parent.implicitHeight, without.titleLabel.implicitHeight)

        const withOne = createTemporaryObject(bareRow, testCase, { title: "More.GitHub", subtitle: "veldrass/Sonvale",
                                                                   bundle: Kit.moduleBundle })
        verify(withOne.subtitleLabel.visible)
        compare(withOne.subtitleLabel.text, "veldrass/Sonvale")
        verify(withOne.subtitleLabel.font.pixelSize < withOne.titleLabel.font.pixelSize)
        verify(withOne.titleLabel.parent.implicitHeight > without.titleLabel.parent.implicitHeight)
    }

    function test_spacerSpreadsTheRow() {
        const holder = createTemporaryObject(rowInColumn, testCase)
        waitForRendering(holder)
        const natural = holder.row.width
        verify(natural < 320)
        compare(natural, holder.row.implicitWidth)
        holder.row.includeSpacer = true
        tryCompare(holder.row, "width", 320)
    }

    function test_missingImageKeepsItsFrame() {
        const withImage = createTemporaryObject(bareRow, testCase, { image: "ListIcon.OnMyDevice", title: "A" })
        const without = createTemporaryObject(bareRow, testCase, { image: "No.Such.Image", title: "A" })
        compare(without.imageItem.source.toString(), "")
        compare(without.imageItem.width, 30)
        compare(without.imageItem.height, 30)
        compare(without.titleLabel.mapToItem(without, 0, 0).x, withImage.titleLabel.mapToItem(withImage, 0, 0).x)
        tryCompare(withImage.imageItem, "status", Image.Ready)
    }

    function test_sectionHeader() {
        const shortHeader = createTemporaryObject(header, testCase, { text: "Shared.StorageLocations" })
        compare(shortHeader.label.text, "Locations")
        compare(shortHeader.label.font.bold, true)
        verify(!shortHeader.label.truncated)

        const missing = createTemporaryObject(header, testCase, { text: "mixed Case key" })
        compare(missing.label.text, "mixed Case key")
        compare(missing.label.font.capitalization, Font.MixedCase)

        const longHeader = createTemporaryObject(header, testCase, {
            text: "A header that is much too long for the narrow space it is given", width: 140 })
        waitForRendering(longHeader)
        compare(longHeader.label.lineCount, 1)
        verify(longHeader.label.truncated)
        compare(longHeader.label.elide, Text.ElideMiddle)
        verify(longHeader.label.contentWidth <= 140 + 1)
    }

    function test_appIconPreview_data() {
        return [
            { tag: "no image name", icon: Kit.appIcon("Shared.More"), preview: "AppIcon.Preview" },
            { tag: "image name", icon: Kit.appIcon("Shared.More", "Retro"), preview: "Retro.Preview" },
            { tag: "null image name", icon: Kit.appIcon("Shared.More", null), preview: "AppIcon.Preview" }
        ]
    }
    function test_appIconPreview(data) {
        const holder = createTemporaryObject(iconRowInContainer, testCase, { "row.icon": data.icon })
        compare(holder.row.previewImageName, data.preview)
        compare(holder.row.nameLabel.text, "More")
        // No such preview in the application: the 60-point frame stays.
        compare(holder.row.previewImage.width, 60)
        compare(holder.row.previewImage.height, 60)
    }

    function test_appIconRowPassesTapsOn() {
        const holder = createTemporaryObject(iconRowInContainer, testCase, { "row.icon": Kit.appIcon("Shared.More") })
        waitForRendering(holder)
        mouseClick(holder, holder.width - 10, holder.height / 2) // on the spacer
        mouseClick(holder, 30, holder.height / 2)                // on the preview
        compare(holder.taps, 2)
    }
}
