import QtQuick

// Stands where a screen has no content of its own.
Item {
    property string title: ""
}
