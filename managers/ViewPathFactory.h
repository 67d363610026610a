#pragma once

#include "model/FSFile.h"
#include "model/ViewPath.h"

#include <QObject>
#include <QVariantList>

// Makes ViewPath values for QML, which cannot construct them itself: a row that opens
// a screen appends one of these to its stack's path.
class ViewPathFactory : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // storageLocation < 0: none.
    Q_INVOKABLE static ViewPath fileBrowserRoot(int storageLocation);
    Q_INVOKABLE static ViewPath fileBrowser(const QString &name, const QString &path);
    Q_INVOKABLE static ViewPath imageViewer(const FSFile &file) { return ViewPath::imageViewer(file); }
    Q_INVOKABLE static ViewPath textViewer(const FSFile &file) { return ViewPath::textViewer(file); }
    Q_INVOKABLE static ViewPath pdfViewer(const FSFile &file) { return ViewPath::pdfViewer(file); }
    Q_INVOKABLE static ViewPath tagEditorSingle(const FSFile &file) { return ViewPath::tagEditorSingle(file); }
    Q_INVOKABLE static ViewPath tagEditorMultiple(const QVariantList &files);
    Q_INVOKABLE static ViewPath playlist(const Playlist &playlist) { return ViewPath::playlist(playlist); }
    Q_INVOKABLE static ViewPath moreAttributions() { return ViewPath::moreAttributions(); }

    Q_INVOKABLE static FSFile file(const QString &name, const QString &extension, const QString &path, int type);
};
