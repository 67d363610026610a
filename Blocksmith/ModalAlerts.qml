pragma Singleton
import QtQuick

// How many alerts stand over the window now: while any does, the screens behind it
// are kept from a screen reader, as they are kept from taps.
QtObject {
    property int shownCount: 0
}
