import QtQuick
import QtQuick.Controls
import Blocksmith

// The attributions screen: one section per licence, in list order, headed by the
// component's name, with its licence text in full, monospaced. A long text is laid
// out passage by passage as it scrolls into view (LicenseSections).
Item {
    id: root

    // License records (Kit.license(name, text)) or objects with libraryName and text.
    property var licenses: []

    // The navigation title.
    readonly property string title: Kit.moduleBundle.localizedString("ViewTitle.Attributions")
    readonly property alias listView: list
    readonly property alias sections: sections

    LicenseSections {
        id: sections
        licenses: root.licenses
    }

    Rectangle {
        anchors.fill: parent
        color: KitStyle.groupedBackground
    }

    ListView {
        id: list
        anchors.fill: parent
        clip: true
        topMargin: 8
        bottomMargin: 24
        boundsBehavior: Flickable.StopAtBounds
        model: sections
        reuseItems: false
        // The texts run to thousands of lines: the bar lets one reach any of them at once.
        ScrollBar.vertical: ScrollBar {
            objectName: "licensesScrollBar"
            Accessible.name: root.title
        }

        // One passage; the first of a record carries the section's header.
        delegate: Column {
            id: section
            required property string libraryName
            required property string text
            required property bool isFirst
            required property bool isLast
            required property int index
            readonly property alias header: header
            readonly property alias licenseText: licenseText

            width: ListView.view.width
            topPadding: isFirst ? 20 : 0
            spacing: isFirst ? 8 : 0

            ListSectionHeader {
                id: header
                x: 16
                width: section.width - 32
                visible: section.isFirst
                height: visible ? implicitHeight : 0
                text: section.libraryName
                bundle: Kit.mainBundle
                Accessible.role: Accessible.Heading
                Accessible.name: label.text
                Accessible.ignored: !visible
            }
            Rectangle {
                width: section.width
                height: licenseText.height + (section.isFirst ? 12 : 0) + (section.isLast ? 12 : 0)
                color: KitStyle.cellBackground

                Text {
                    id: licenseText
                    x: 16
                    y: section.isFirst ? 12 : 0
                    width: parent.width - 32
                    text: section.text
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.family: Kit.fixedFontFamily
                    font.pixelSize: KitStyle.captionSize
                    color: KitStyle.primary
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
        }
    }
}
