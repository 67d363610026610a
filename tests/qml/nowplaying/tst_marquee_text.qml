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

    Component {
        id: paperComponent
        Rectangle {
            property alias line: line
            width: 140
            height: 30
            color: "white"
            MarqueeText {
                id: line
                x: 20
                width: 100
                font.pixelSize: 15
                color: "black"
                leftFade: 12
                rightFade: 12
                // Rests at its start for the whole test.
                startDelay: 1000
                text: "MMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMM"
            }
        }
    }

    TestCase {
        name: "MarqueeText"
        when: windowShown

        // Ink (darkness) in columns [from, to) of the picture, relative to the line.
        function ink(image, from, to) {
            let sum = 0
            for (let x = 20 + from; x < 20 + to; ++x)
                for (let y = 0; y < 30; ++y)
                    sum += 1 - image.pixel(x, y).r
            return sum
        }

        // The scene graph the tests run on has no shader effects: the ends still fade,
        // and the outer 2 points are always clear.
        function test_theEndsFadeWithoutShaders() {
            const paper = createTemporaryObject(paperComponent, top)
            tryVerify(() => paper.line.scrolling)
            verify(findChild(paper.line, "marqueeStrip").visible)
            waitForRendering(paper)
            const image = grabImage(paper)
            const middle = ink(image, 40, 52)
            verify(middle > 10)
            compare(ink(image, 98, 100), 0)
            verify(ink(image, 86, 98) < 0.8 * middle, ink(image, 86, 98) + " of " + middle)
        }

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
