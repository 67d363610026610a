pragma ComponentBehavior: Bound
import QtQuick

// A time such as "01:05" or "-62:00" whose digits each take the width of the font's
// widest digit, so that the label keeps its width while the time runs, whatever
// figures the font draws (this Qt cannot ask a font for its tabular figures).
Row {
    id: root

    property string text
    property alias font: metrics.font
    property color color

    readonly property real digitWidth: {
        metrics.font // again when the font changes
        let widest = 0
        for (const digit of "0123456789")
            widest = Math.max(widest, metrics.advanceWidth(digit))
        return Math.ceil(widest)
    }

    Accessible.role: Accessible.StaticText
    Accessible.name: root.text

    FontMetrics { id: metrics }

    Repeater {
        // By length: a running time changes its characters, not its cells.
        model: root.text.length
        Text {
            required property int index
            readonly property string character: root.text.charAt(index)
            readonly property bool isDigit: character >= "0" && character <= "9"
            width: isDigit ? root.digitWidth : implicitWidth
            horizontalAlignment: Text.AlignHCenter
            text: character
            textFormat: Text.PlainText
            font: root.font
            color: root.color
            Accessible.ignored: true
        }
    }
}
