import QtQuick
import QtTest
import Sonvale

// A scrolling line runs only while it is on screen and its text is wider than its room:
// every step of a scroll draws a frame of the whole window.
Item {
    id: top
    width: 400
    height: 100

    Component {
        id: lineComponent
        Item {
            property alias line: line
            MarqueeText {
                id: line
                width: 100
                font.pixelSize: 15
                startDelay: 0
            }
        }
    }

    TestCase {
        name: "MarqueeText"
        when: windowShown

        function test_scrollsOnlyWhenTooWide_data() {
            return [
                { tag: "fits", text: "Short", scrolls: false },
                { tag: "too wide", text: "A title far too long to fit in a hundred points", scrolls: true },
            ]
        }
        function test_scrollsOnlyWhenTooWide(data) {
            const holder = createTemporaryObject(lineComponent, top)
            holder.line.text = data.text
            if (data.scrolls) {
                tryVerify(() => holder.line.scrolling)
                tryVerify(() => holder.line.marquee.offset < 0)
            } else {
                wait(100)
                verify(!holder.line.scrolling)
                compare(holder.line.marquee.offset, 0)
            }
        }

        function test_aHiddenLineStaysStill() {
            // Made under a hidden parent, as the bar's title under the open sheet.
            const holder = createTemporaryObject(lineComponent, top, { visible: false })
            holder.line.text = "A title far too long to fit in a hundred points"
            wait(100)
            verify(!holder.line.scrolling)
            holder.visible = true
            tryVerify(() => holder.line.scrolling)
            holder.visible = false
            verify(!holder.line.scrolling)
            holder.line.text = "Another title far too long to fit in a hundred points"
            wait(100)
            verify(!holder.line.scrolling)
        }
    }
}
