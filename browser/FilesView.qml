import QtQuick

// Filled in when this screen is built.
Item {
    property string title: ""
}
