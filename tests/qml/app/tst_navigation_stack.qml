import QtQuick
import QtTest
import Sonvale

Item {
    id: top
    width: 400
    height: 700

    readonly property var path: NavigationManager.moreTabPath

    Component {
        id: stackComponent
        NavigationStack {
            anchors.fill: parent
            navigationPath: NavigationManager.moreTabPath
            rootComponent: Component { Item { property string title: "root" } }
            destination: function (value) {
                return { source: "app/EmptyPage.qml", properties: { title: "screen " + value.kind } }
            }
        }
    }

    TestCase {
        name: "NavigationStack"
        when: windowShown

        function init() { top.path.truncate(0) }

        function test_appendOpensAndBackRemovesLast() {
            const stack = createTemporaryObject(stackComponent, top)
            compare(stack.depth, 1)
            top.path.append(ViewPaths.fileBrowserRoot(StorageLocation.local))
            top.path.append(ViewPaths.moreAttributions())
            compare(stack.depth, 3)
            compare(stack.currentItem.title, "screen " + 7)

            const back = findChild(stack, "backButton")
            verify(back.visible)
            mouseClick(back)
            compare(top.path.count, 1)
            compare(stack.depth, 2)
            compare(top.path.at(0).kind, 0)
            mouseClick(back)
            compare(top.path.count, 0)
            compare(stack.depth, 1)
            verify(!back.visible)
        }

        // A drag at a calm pace: 10 steps, 20 ms apart.
        function slowDrag(item, x, y, dx) {
            mousePress(item, x, y)
            for (let i = 1; i <= 10; ++i)
                mouseMove(item, x + dx * i / 10, y, 20)
            mouseRelease(item, x + dx, y, Qt.LeftButton, Qt.NoModifier, 20)
        }

        function test_aSwipeFromTheLeftEdgeGoesBack() {
            const stack = createTemporaryObject(stackComponent, top)
            top.path.append(ViewPaths.moreAttributions())
            top.path.append(ViewPaths.moreAttributions())
            compare(stack.depth, 3)
            const y = stack.height / 2
            // Away from the edge: nothing.
            slowDrag(stack, 150, y, 200)
            compare(top.path.count, 2)
            // A mouse starts it only at the very edge: further in is a row's own swipe.
            slowDrag(stack, 12, y, 260)
            compare(top.path.count, 2)
            // From the edge but not far: the screen settles back.
            slowDrag(stack, 4, y, 60)
            compare(top.path.count, 2)
            tryCompare(stack.currentItem, "x", 0)
            // Far enough: exactly one screen back, as the button does.
            slowDrag(stack, 4, y, 260)
            compare(top.path.count, 1)
            compare(stack.depth, 2)
            compare(stack.currentItem.x, 0)
            // At the root there is nothing to swipe back from.
            top.path.truncate(0)
            slowDrag(stack, 4, y, 260)
            compare(stack.depth, 1)
        }

        function test_aFingerSwipesBackFromWithinTwentyPoints() {
            const stack = createTemporaryObject(stackComponent, top)
            top.path.append(ViewPaths.moreAttributions())
            const y = stack.height / 2
            const touch = touchEvent(stack)
            touch.press(0, stack, 15, y).commit()
            for (let i = 1; i <= 10; ++i) {
                wait(20)
                touch.move(0, stack, 15 + 26 * i, y).commit()
            }
            touch.release(0, stack, 275, y).commit()
            compare(top.path.count, 0)
            compare(stack.depth, 1)
        }

        function test_sameValueTwiceGivesTwoScreens() {
            const stack = createTemporaryObject(stackComponent, top)
            const value = ViewPaths.moreAttributions()
            top.path.append(value)
            top.path.append(value)
            compare(top.path.count, 2)
            compare(stack.depth, 3)
            stack.goBack()
            compare(top.path.count, 1)
            compare(stack.depth, 2)
        }

        function test_pathThatOutlivesItsStackIsRebuilt() {
            let stack = createTemporaryObject(stackComponent, top)
            top.path.append(ViewPaths.fileBrowserRoot(StorageLocation.cloud))
            top.path.append(ViewPaths.moreAttributions())
            stack.destroy()
            wait(0)
            compare(top.path.count, 2)
            stack = createTemporaryObject(stackComponent, top)
            compare(stack.depth, 3)
            compare(stack.currentItem.title, "screen " + 7)
        }

        function test_replacedPathKeepsTheCommonScreens() {
            const stack = createTemporaryObject(stackComponent, top)
            top.path.append(ViewPaths.fileBrowserRoot(StorageLocation.local))
            top.path.append(ViewPaths.fileBrowserRoot(StorageLocation.cloud))
            const kept = stack.stackView.get(1)
            top.path.truncate(1)
            top.path.append(ViewPaths.moreAttributions())
            compare(stack.depth, 3)
            verify(stack.stackView.get(1) === kept)
            compare(stack.currentItem.title, "screen " + 7)
        }
    }
}
