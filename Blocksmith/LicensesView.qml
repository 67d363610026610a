import QtQuick
import Blocksmith

// The attributions screen: one section per licence, in list order, headed by the
// component's name, with its licence text in full, monospaced.
Item {
    id: root

    // License records (Kit.license(name, text)) or objects with libraryName and text.
    property var licenses: []

    // The navigation title.
    readonly property string title: Kit.moduleBundle.localizedString("ViewTitle.Attributions")
    readonly property alias listView: list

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
        model: root.licenses
        reuseItems: false

        delegate: Column {
            id: section
            required property var modelData
            required property int index
            readonly property alias header: header
            readonly property alias licenseText: licenseText

            width: ListView.view.width
            topPadding: 20
            spacing: 8

            ListSectionHeader {
                id: header
                x: 16
                width: section.width - 32
                text: section.modelData.libraryName
                bundle: Kit.mainBundle
            }
            Rectangle {
                width: section.width
                height: licenseText.height + 24
                color: KitStyle.cellBackground

                Text {
                    id: licenseText
                    x: 16
                    y: 12
                    width: parent.width - 32
                    text: section.modelData.text
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.family: Kit.fixedFontFamily
                    font.pixelSize: KitStyle.captionSize
                    color: KitStyle.primary
                }
            }
        }
    }
}
