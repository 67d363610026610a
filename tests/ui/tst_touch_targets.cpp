/*
 * Drives the app's QML screens into known states and checks them through the accessibility tree
 * and the item tree. Each tapped control must be at least 44 x 44, and nothing may stick out at
 * the sides. Two controls on the same layer must not partly overlap, and menus and alerts must sit
 * inside the window with no cut text. Buttons that would do nothing must read as disabled, the PDF
 * viewer must be spoken page by page, and the app's own pickers must list and hand over the right
 * items. initTestCase writes the sample files and loads one phone-sized window; every row then
 * reaches its screen through show() from the bare files stack, and cleanup closes popups, empties
 * the navigation paths and queue and restores 430 x 932 so the next row starts from that same
 * state.
 */
#include "accessibility_helpers.h"
#include "app/ui/SonvaleApp.h"
#include "common/TestSandbox.h"
#include "common/UntaggedMp3.h"
#include "managers/FilesystemManager.h"
#include "managers/MediaPlayerManager.h"
#include "managers/NavigationManager.h"
#include "managers/NavigationPath.h"
#include "model/ViewPath.h"
#include "picture_helpers.h"
#include "platform/ImageAnalysis.h"
#include "platform/PictureLibrary.h"
#include "platform/SystemFilePicker.h"
#include "viewers/LiveTextQueue.h"

#include <QAccessible>
#include <QFile>
#include <QGuiApplication>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

// These plugins are linked in statically, so their QML modules are imported here for the window's
// QML to load.
Q_IMPORT_QML_PLUGIN(SonvalePlugin)
Q_IMPORT_QML_PLUGIN(BlocksmithPlugin)

namespace {

// What a finger (or a pointer) taps, as a screen reader names it.
bool isTapped(QAccessible::Role role)
{
    // This role list decides what the size, overlap and picker checks measure: static text, images
    // and any other role are never counted, so a role added here is measured by every test below.
    switch (role) {
    case QAccessible::Button:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::MenuItem:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
    case QAccessible::Link:
    case QAccessible::PageTab:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::Slider:
    case QAccessible::ListItem:
        return true;
    default:
        return false;
    }
}

// Every control of the window, as "Name (role) W x H", that is smaller than 44 x 44.
QStringList tooSmall(QQuickWindow *window)
{
    // Nodes with an empty rectangle, not laid out or collapsed, are skipped rather than reported
    // as 0 x 0. The role is printed as its enum number.
    QStringList small;
    const QList<AccessibleNode> nodes = showingNodes(window);
    for (const AccessibleNode &n : nodes) {
        if (!isTapped(n.role) || n.rect.isEmpty())
            continue;
        // Either side short fails: a row 300 x 43 is listed though it is wide, and 44 x 44 passes.
        if (n.rect.width() < 44 || n.rect.height() < 44)
            small << QStringLiteral("%1 (%2) %3 x %4").arg(n.name).arg(int(n.role)).arg(n.rect.width()).arg(n.rect.height());
    }
    return small;
}

// The first node with exactly that role and name and a non-empty rectangle, so a control still
// being laid out reads as absent; callers wrap it in QTRY_VERIFY to wait until it appears.
std::optional<AccessibleNode> findNode(QQuickWindow *window, QAccessible::Role role, const QString &name)
{
    const QList<AccessibleNode> nodes = showingNodes(window);
    for (const AccessibleNode &n : nodes) {
        if (n.role == role && n.name == name && !n.rect.isEmpty())
            return n;
    }
    return std::nullopt;
}

// The window's place on the screen, where the tree's extents are measured.
QRect windowRect(QQuickWindow *window)
{
    // Accessibility rectangles are in screen coordinates, so the window is placed there too: a
    // window at (100, 50) sized 430 x 932 gives a frame whose left is 100 and whose right() is
    // 529, one less than left plus width.
    return QRect(window->mapToGlobal(QPoint(0, 0)), window->size());
}

// Every showing node that reaches past the window's left or right edge, as "Name W x H at
// x, y": at a phone's width nothing is pushed out sideways. Lists scroll up and down, so
// only the sides are checked for every node.
QStringList outsideSideways(QQuickWindow *window)
{
    const QRect frame = windowRect(window);
    QStringList outside;
    for (const AccessibleNode &n : showingNodes(window)) {
        // Offscreen nodes, such as rows scrolled out of a list, are left out along with empty
        // ones.
        if (n.rect.isEmpty() || n.state.offscreen)
            continue;
        // Both sides use QRect's inclusive right(), so a node ending exactly on the window's last
        // column passes and one a pixel further fails.
        if (n.rect.left() < frame.left() || n.rect.right() > frame.right())
            outside << QStringLiteral("%1 %2 x %3 at %4, %5").arg(n.name).arg(n.rect.width()).arg(n.rect.height())
                           .arg(n.rect.x() - frame.x()).arg(n.rect.y() - frame.y());
    }
    return outside;
}

// Pairs of controls that overlap without one holding the other: one would take the
// other's taps. The now-playing bar floats over a list that scrolls beneath it on
// purpose: its controls are compared among themselves only.
struct Control
{
    // The node as read at collection time: role, name, rectangle and state.
    AccessibleNode node;
    int layer; // 0: the screen; otherwise the floating bar it belongs to
};

// Depth-first over the accessibility tree, skipping invisible nodes with their whole subtree, and
// stopping past depth 80 so a deep or looping tree cannot recurse without end. `layer` is passed
// by value and `layers` by reference: the bar's node opens a new number its descendants inherit,
// while its later siblings go back to the caller's layer, so two bars would get layers 1 and 2.
void collectControls(QAccessibleInterface *iface, int layer, int &layers, QList<Control> &out, int depth = 0)
{
    if (!iface || !iface->isValid() || depth > 80 || iface->state().invisible)
        return;
    const AccessibleNode node{iface->role(), iface->text(QAccessible::Name), iface->rect(), iface->state()};
    // Tested only on layer 0, so a node of the same name inside a bar does not open a further
    // layer.
    if (layer == 0 && node.name == localized("NowPlaying.OpenSheet"))
        layer = ++layers;
    // Containers that are not tapped are not collected, yet their children are still visited.
    if (isTapped(node.role) && !node.rect.isEmpty() && !node.state.offscreen)
        out.append({node, layer});
    for (int i = 0; i < iface->childCount(); ++i)
        collectControls(iface->child(i), layer, layers, out, depth + 1);
}

// Every pair of collected controls is compared once (j starts after i). A pair counts only on the
// same layer, intersecting, with neither containing the other: a button wholly inside its row
// passes. QRect::intersects needs a shared area, so (0, 0, 44 x 44) against (40, 0, 44 x 44) is
// listed for its 4-pixel strip while (44, 0, 44 x 44) only touches and is not.
QStringList overlapping(QQuickWindow *window)
{
    QList<Control> controls;
    int layers = 0;
    // The walk starts at the window's own interface on the screen layer with no bars counted yet.
    collectControls(QAccessible::queryAccessibleInterface(window), 0, layers, controls);
    QStringList pairs;
    for (qsizetype i = 0; i < controls.size(); ++i) {
        for (qsizetype j = i + 1; j < controls.size(); ++j) {
            const QRect a = controls[i].node.rect, b = controls[j].node.rect;
            if (controls[i].layer == controls[j].layer && a.intersects(b) && !a.contains(b) && !b.contains(a))
                pairs << QStringLiteral("%1 (%2, %3, %4 x %5) / %6 (%7, %8, %9 x %10)")
                             .arg(controls[i].node.name).arg(a.x()).arg(a.y()).arg(a.width()).arg(a.height())
                             .arg(controls[j].node.name).arg(b.x()).arg(b.y()).arg(b.width()).arg(b.height());
        }
    }
    return pairs;
}

// The texts drawn inside `item` that do not show whole (elided, or more lines than
// they may have), and how many texts there are.
QStringList cutTexts(QQuickItem *item, int *count = nullptr)
{
    // An explicit stack walks the item tree depth-first; a hidden item is dropped together with
    // all its children, since they are only pushed after the visibility test.
    QStringList cut;
    QList<QQuickItem *> pending{item};
    while (!pending.isEmpty()) {
        QQuickItem *next = pending.takeLast();
        if (!next->isVisible())
            continue;
        // inherits() goes by meta-object class name, so only Text items (QQuickText) are counted,
        // not text fields or editors; empty texts are neither counted nor checked. `truncated` is
        // Qt's own flag for elided text or text over its maximum line count.
        if (next->inherits("QQuickText") && !next->property("text").toString().isEmpty()) {
            // The count is optional; a caller passing it starts it at zero, as this only
            // increments.
            if (count)
                ++*count;
            if (next->property("truncated").toBool())
                cut << next->property("text").toString();
        }
        pending << next->childItems();
    }
    return cut;
}

// The item of that object name in the tree of items below `item` (a repeater's rows
// included, which are no QObject children of anything).
QQuickItem *itemNamed(QQuickItem *item, const char *objectName)
{
    // Pre-order search through visual children, the starting item included, hidden items too; the
    // first match wins and null means none.
    if (item->objectName() == QLatin1String(objectName))
        return item;
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = itemNamed(child, objectName))
            return found;
    }
    return nullptr;
}

// Live Text finds one web address in the test's picture, and nothing elsewhere.
class OneCodeAnalyzer : public ImageAnalyzer
{
public:
    // Keeps the one path whose picture carries a code.
    explicit OneCodeAnalyzer(QString path) : m_path(std::move(path)) {}
    ImageAnalysisOutcome analyze(const QString &path, const std::function<bool()> &) override
    {
        ImageAnalysis analysis;
        // Only that exact path string gets a code; any other path, and the cancellation callback,
        // are ignored and an empty analysis is returned.
        if (path == m_path)
            analysis.codes.append({QStringLiteral("https://example.com/welcome"), QStringLiteral("QR-Code"),
                                   QRectF(0.45, 0.4, 0.1, 0.15)});
        return {analysis, {}};
    }

private:
    QString m_path;
};

// A failed open is recorded as a test failure and returns from this helper only; the caller goes
// on. The file is closed when `file` goes out of scope.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

FSFile fileAt(const QString &folder, const QString &name, const QString &extension, FileType type)
{
    // Only describes the file: "/docs", "song" and "mp3" give the path "/docs/song.mp3", and
    // nothing is written to disk here.
    FSFile file;
    file.name = name;
    file.extension = extension;
    file.path = folder + QLatin1Char('/') + name + QLatin1Char('.') + extension;
    file.type = type;
    return file;
}

} // namespace

// Walks the screens as a new user would and measures every control a screen reader
// meets on each: none is smaller than a finger (44 x 44), menu rows included.
class TestTouchTargets : public QObject
{
    Q_OBJECT

    enum Screen {
        // Each value is a state show() brings up; the data functions pass them as int and the
        // tests cast them back.
        Files,
        Folder,
        RowMenu,
        RenameAlert,
        DeleteAlert,
        ErrorAlert,
        ExtractionCard,
        MoreSheet,
        Licences,
        NowPlayingBar,
        NowPlayingSheet,
        TagEditorOne,
        TagEditorSeveral,
        TagEditorKeyboardBar,
        PictureMenu,
        ImageViewer,
        TextViewer,
        TextMenu,
        PdfViewer,
        EmptyFolder,
        FolderMenu,
        OutputPicker,
    };

    // Owns the app for the whole run; it is destroyed in cleanupTestCase.
    std::unique_ptr<SonvaleApp> m_app;
    // The window, root view and files stack are looked up once in initTestCase and belong to the
    // app's QML, not to this class.
    QQuickWindow *m_window = nullptr;
    QQuickItem *m_root = nullptr;
    QObject *m_stack = nullptr;
    // The app's documents folder, where initTestCase writes every sample file and the root browser
    // lists them.
    QString m_documents;
    // The songs, picture, notes and PDFs initTestCase writes; m_brokenPdf holds only a header and
    // cannot be opened.
    FSFile m_song, m_other, m_picture, m_notes, m_pdf, m_brokenPdf;

    // Tests append ViewPaths to this path to open screens and truncate it to go back until the
    // stack is at depth 1.
    NavigationPath &files() { return *m_app->navigationManager()->filesTabPath(); }
    // The stack's current screen item; it can be null until a screen has loaded.
    QQuickItem *currentScreen() { return m_stack->property("currentItem").value<QQuickItem *>(); }
    // A recursive QObject search from the window by object name, returning the first match or
    // null; items reached only visually, as a repeater's rows are, are not found this way.
    QObject *named(const char *objectName) { return m_window->findChild<QObject *>(QLatin1String(objectName)); }

    // A click where the screen reader says the control is.
    void click(const std::optional<AccessibleNode> &node, Qt::MouseButton button = Qt::LeftButton)
    {
        QVERIFY(node);
        // The global centre of the node's rectangle is mapped back to window coordinates, as QTest
        // clicks in the window's own; QVERIFY returns before the empty optional is dereferenced.
        QTest::mouseClick(m_window, button, {}, m_window->mapFromGlobal(node->rect.center()));
    }
    void openRoot()
    {
        // A file browser with no directory opens the local root; the wait is for the "song" row
        // written in initTestCase.
        files().append(ViewPath::fileBrowser(std::nullopt, StorageLocation::local));
        QTRY_VERIFY(findNode(m_window, QAccessible::Button, QStringLiteral("song")));
    }
    void openRowMenu()
    {
        openRoot();
        // The right button opens the row's context menu; the wait is on `opened`, which follows
        // the opening transition.
        click(findNode(m_window, QAccessible::Button, QStringLiteral("song")), Qt::RightButton);
        QTRY_VERIFY(named("folderContextMenu") && named("folderContextMenu")->property("opened").toBool());
    }
    void chooseFromMenu(const char *key)
    {
        openRowMenu();
        // As a screen reader chooses it: the entries may still be taking their places.
        QVERIFY(pressNode(m_window, QAccessible::MenuItem, localized(key)));
    }
    // The PDF viewer's document node and its pages, each as "page: its text".
    QAccessibleInterface *documentNode()
    {
        // std::function lets the lambda call itself. It returns the first Document node
        // depth-first, skipping invisible subtrees and stopping past depth 80, or null when no
        // viewer is shown.
        std::function<QAccessibleInterface *(QAccessibleInterface *, int)> find = [&](QAccessibleInterface *iface, int depth) -> QAccessibleInterface * {
            if (!iface || depth > 80 || iface->state().invisible)
                return nullptr;
            if (iface->role() == QAccessible::Document)
                return iface;
            for (int i = 0; i < iface->childCount(); ++i) {
                if (QAccessibleInterface *found = find(iface->child(i), depth + 1))
                    return found;
            }
            return nullptr;
        };
        return find(QAccessible::queryAccessibleInterface(m_window), 0);
    }
    QStringList spokenPages()
    {
        QStringList pages;
        QAccessibleInterface *document = documentNode();
        // With no document node the loop never runs and the list is empty.
        for (int i = 0; document && i < document->childCount(); ++i) {
            QAccessibleInterface *page = document->child(i);
            // Only visible Section children count as pages; anything else under the document is
            // skipped.
            if (page->role() != QAccessible::Section || page->state().invisible)
                continue;
            QStringList texts;
            for (int j = 0; j < page->childCount(); ++j) {
                // A page's StaticText children are trimmed and joined by one space: a page named
                // "Page 1 of 2" holding "Page one" reads "Page 1 of 2: Page one".
                if (page->child(j)->role() == QAccessible::StaticText)
                    texts << page->child(j)->text(QAccessible::Name).trimmed();
            }
            pages << page->text(QAccessible::Name) + QStringLiteral(": ") + texts.join(QLatin1Char(' '));
        }
        return pages;
    }
    // Goes through the current screen's `screen` and its `state` with no null checks, so it is
    // called only once a folder screen is current.
    QObject *folderState() { return currentScreen()->property("screen").value<QObject *>()->property("state").value<QObject *>(); }
    void openTagEditor(const ViewPath &value)
    {
        files().append(value);
        // Waits for the tag editor to be the current screen, then up to 10 seconds, instead of
        // QTest's default 5, for showsReadingCard to turn false.
        QTRY_VERIFY(currentScreen() && currentScreen()->objectName() == QLatin1String("tagEditorView"));
        QObject *screen = currentScreen()->property("screen").value<QObject *>();
        QTRY_VERIFY_WITH_TIMEOUT(!screen->property("showsReadingCard").toBool(), 10000);
    }

    // Brings the screen up as a user would get there.
    void show(Screen screen)
    {
        // Every case starts from cleanup's state: the files stack at depth 1, no queue, no sheet
        // and no popup.
        switch (screen) {
        case Files:
            // The root tab as loaded, with nothing opened.
            break;
        case Folder:
            openRoot();
            break;
        case RowMenu:
            openRowMenu();
            break;
        case RenameAlert:
            chooseFromMenu("Shared.Rename");
            QTRY_VERIFY(named("renameFileAlert")->property("opened").toBool());
            break;
        case DeleteAlert:
            chooseFromMenu("Shared.Delete");
            QTRY_VERIFY(named("deleteAlert")->property("opened").toBool());
            break;
        case ErrorAlert:
            openRoot();
            // The alert is raised by writing its title and text into the folder's state and only
            // then setting the presenting flag, without a damaged archive.
            folderState()->setProperty("errorTitle", QStringLiteral("Alert.ExtractingZIP.Error.Title"));
            folderState()->setProperty("errorText", QStringLiteral("The archive is damaged."));
            folderState()->setProperty("isErrorAlertPresenting", true);
            QTRY_VERIFY(named("extractionErrorAlert")->property("opened").toBool());
            break;
        case ExtractionCard:
            openRoot();
            // Only the flag is set; the wait is for the card's Cancel button.
            folderState()->setProperty("isExtractingZIP", true);
            QTRY_VERIFY(findNode(m_window, QAccessible::Button, localized("Shared.Cancel")));
            break;
        case MoreSheet:
        case Licences:
            // invokeMethod emits the button's clicked signal directly rather than clicking at its
            // place.
            QVERIFY(QMetaObject::invokeMethod(named("moreButton"), "clicked"));
            QTRY_VERIFY(named("moreSheet") && named("moreSheet")->property("opened").toBool());
            if (screen == Licences) {
                // The attributions are pushed onto the More tab's path while the sheet is open;
                // the Back button marks them shown.
                m_app->navigationManager()->moreTabPath()->append(ViewPath::moreAttributions());
                QTRY_VERIFY(findNode(m_window, QAccessible::Button, localized("Shared.Back")));
            }
            break;
        case NowPlayingBar:
        case NowPlayingSheet:
            // Both songs are queued; the wait is only for the bar's next button to exist.
            m_app->mediaPlayerManager()->playLast(m_song);
            m_app->mediaPlayerManager()->playLast(m_other);
            QTRY_VERIFY(named("barNext"));
            if (screen == NowPlayingSheet) {
                // The sheet is presented through the root view's property, then awaited until open
                // and its seek slider present.
                m_root->setProperty("isNowPlayingSheetPresented", true);
                QTRY_VERIFY(named("nowPlayingSheet")->property("opened").toBool());
                QTRY_VERIFY(findNode(m_window, QAccessible::Slider, localized("NowPlaying.Seek")));
            }
            break;
        case TagEditorOne:
            openTagEditor(ViewPath::tagEditorSingle(m_song));
            break;
        case TagEditorSeveral:
            openTagEditor(ViewPath::tagEditorMultiple({m_song, m_other}));
            break;
        case TagEditorKeyboardBar:
            openTagEditor(ViewPath::tagEditorSingle(m_song));
            // Clicking the title field focuses it; the keyboard bar's Done button is awaited.
            click(findNode(m_window, QAccessible::EditableText, localized("Tag.Title")));
            QTRY_VERIFY(findNode(m_window, QAccessible::Button, localized("Shared.Done")));
            break;
        case PictureMenu:
            openTagEditor(ViewPath::tagEditorSingle(m_song));
            QVERIFY(QMetaObject::invokeMethod(named("albumArtMore"), "clicked"));
            QTRY_VERIFY(findNode(m_window, QAccessible::MenuItem, localized("TagEditor.SelectAlbumArt.FromFiles")));
            break;
        case ImageViewer:
            files().append(ViewPath::imageViewer(m_picture));
            QTRY_VERIFY(findNode(m_window, QAccessible::Button, localized("Shared.Back")));
            break;
        case TextViewer:
        case TextMenu:
            files().append(ViewPath::textViewer(m_notes));
            QTRY_VERIFY(findNode(m_window, QAccessible::Button, localized("Shared.Back")));
            if (screen == TextMenu) {
                // A right-click at a fixed window point, (100, 200), opens the text menu.
                QTest::mouseClick(m_window, Qt::RightButton, {}, QPoint(100, 200));
                QTRY_VERIFY(named("textMenu") && named("textMenu")->property("opened").toBool());
            }
            break;
        case PdfViewer:
            files().append(ViewPath::pdfViewer(m_pdf));
            QTRY_VERIFY(findNode(m_window, QAccessible::Button, localized("Shared.Back")));
            break;
        case EmptyFolder:
            // "Box" was created empty in initTestCase; Play All is still awaited, since it stays
            // listed there and is checked as disabled.
            files().append(ViewPath::fileBrowser(FSDirectory{QStringLiteral("Box"), m_documents + QStringLiteral("/Box"), {}}, StorageLocation::local));
            QTRY_VERIFY(findNode(m_window, QAccessible::Button, localized("Shared.PlayAll")));
            break;
        case FolderMenu:
            openRoot();
            // "Album" holds only a subfolder, so its menu offers recursive play.
            click(findNode(m_window, QAccessible::Button, QStringLiteral("Album")), Qt::RightButton);
            QTRY_VERIFY(named("folderContextMenu") && named("folderContextMenu")->property("opened").toBool());
            break;
        case OutputPicker:
            // The sheet first, then the output menu opened through its own open method.
            show(NowPlayingSheet);
            QVERIFY(QMetaObject::invokeMethod(named("outputMenu"), "open"));
            QTRY_VERIFY(named("outputMenu")->property("opened").toBool());
            break;
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_app = std::make_unique<SonvaleApp>();
        // The pickers measured are the app's own, whatever desktop portal the machine has.
        SystemFilePicker::install(nullptr);
        // An empty value means the app gave no documents folder, and the run stops here.
        m_documents = m_app->fileManager()->documentsDirectoryURL().value_or(QString());
        QVERIFY(!m_documents.isEmpty());
        QVERIFY(QDir().mkpath(m_documents + QStringLiteral("/Box")));
        // The nested "Disc 1" gives "Album" a track only below a subfolder (written further down).
        QVERIFY(QDir().mkpath(m_documents + QStringLiteral("/Album/Disc 1")));
        m_song = fileAt(m_documents, QStringLiteral("song"), QStringLiteral("mp3"), FileType::audio);
        m_other = fileAt(m_documents, QStringLiteral("other"), QStringLiteral("mp3"), FileType::audio);
        m_picture = fileAt(m_documents, QStringLiteral("picture"), QStringLiteral("png"), FileType::image);
        m_notes = fileAt(m_documents, QStringLiteral("notes"), QStringLiteral("txt"), FileType::text);
        m_pdf = fileAt(m_documents, QStringLiteral("pages"), QStringLiteral("pdf"), FileType::pdf);
        writeFile(m_song.path, untaggedMp3());
        writeFile(m_other.path, untaggedMp3());
        writeFile(m_picture.path, solidPng(64, 48));
        writeFile(m_notes.path, "Some words to select.\nA second line.\n");
        writeFile(m_documents + QStringLiteral("/Album/Disc 1/track.mp3"), untaggedMp3());
        // The factory captures the picture's path by value, so every analyzer it makes finds the
        // code in that picture and in no other file.
        LiveTextQueue::installAnalyzerFactory([path = m_picture.path] { return std::make_unique<OneCodeAnalyzer>(path); });
        // QFile::copy does not overwrite, so the copy fails if pages.pdf is already there.
        QVERIFY(QFile::copy(QStringLiteral(SONVALE_TEST_DATA "/two-pages.pdf"), m_pdf.path));
        m_brokenPdf = fileAt(m_documents, QStringLiteral("broken"), QStringLiteral("pdf"), FileType::pdf);
        writeFile(m_brokenPdf.path, "%PDF-1.4 and then nothing");

        // The window is loaded after all the files are written, so its first listing holds them.
        QVERIFY((m_window = loadPhoneWindow(*m_app)));
        m_stack = named("filesStack");
        QVERIFY(m_stack);
        m_root = rootView(m_window);
        QVERIFY(m_root);
    }
    // Four Escapes close up to four popups stacked on each other; the rest is closed through state
    // and then awaited.
    void cleanup()
    {
        // Whatever is still open goes: menus and alerts by Escape, sheets and screens
        // through their state.
        for (int i = 0; i < 4; ++i)
            QTest::keyClick(m_window, Qt::Key_Escape);
        m_root->setProperty("isNowPlayingSheetPresented", false);
        m_app->navigationManager()->moreTabPath()->truncate(0);
        files().truncate(0);
        m_app->mediaPlayerManager()->stopAndClearQueue();
        QObject *more = named("moreSheet");
        // The More sheet may never have been created, in which case named() gives null and that
        // counts as closed.
        QTRY_VERIFY(!more || !more->property("shown").toBool());
        QTRY_VERIFY(!named("nowPlayingSheet")->property("visible").toBool());
        // Depth 1 means only the root screen is left on the stack.
        QTRY_COMPARE(m_stack->property("depth").toInt(), 1);
        // Back to the phone size every row starts at, after any row resized it.
        m_window->resize(430, 932);
    }
    void cleanupTestCase()
    {
        m_app.reset();
    }

    void everyControlIsFingerSized_data()
    {
        // 19 rows; EmptyFolder, FolderMenu and OutputPicker are not measured here.
        QTest::addColumn<int>("screen");
        QTest::newRow("Files") << int(Files);
        QTest::newRow("a folder with rows") << int(Folder);
        QTest::newRow("the row menu") << int(RowMenu);
        QTest::newRow("the rename alert") << int(RenameAlert);
        QTest::newRow("the delete alert") << int(DeleteAlert);
        QTest::newRow("the error alert") << int(ErrorAlert);
        QTest::newRow("the extraction card") << int(ExtractionCard);
        QTest::newRow("the More sheet") << int(MoreSheet);
        QTest::newRow("the licences") << int(Licences);
        QTest::newRow("the now-playing bar") << int(NowPlayingBar);
        QTest::newRow("the now-playing sheet") << int(NowPlayingSheet);
        QTest::newRow("the tag editor for one file") << int(TagEditorOne);
        QTest::newRow("the tag editor for several files") << int(TagEditorSeveral);
        QTest::newRow("the tag editor's keyboard bar") << int(TagEditorKeyboardBar);
        QTest::newRow("the tag editor's picture menu") << int(PictureMenu);
        QTest::newRow("the image viewer") << int(ImageViewer);
        QTest::newRow("the text viewer") << int(TextViewer);
        QTest::newRow("the text viewer's menu") << int(TextMenu);
        QTest::newRow("the PDF viewer") << int(PdfViewer);
    }
    void everyControlIsFingerSized()
    {
        QFETCH(int, screen);
        show(Screen(screen));
        // show() has waited for its screen, so the tree is read once; every small control is named
        // in the failure message.
        const QStringList small = tooSmall(m_window);
        QVERIFY2(small.isEmpty(), qPrintable(small.join(QStringLiteral("; "))));
    }

    // From a small phone to a tablet standing upright, each screen lays out in the
    // window it is given: nothing pushed out at the sides, no control over another, and
    // the texts that had been cut short read whole.
    void screensLayOutAtEverySize_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("screen");
        // Three sizes times seven screens give 21 rows, each named like "a folder, 360 x 640".
        const QList<std::pair<const char *, QSize>> sizes{
            {"360 x 640", QSize(360, 640)}, {"430 x 932", QSize(430, 932)}, {"1024 x 1366", QSize(1024, 1366)}};
        const QList<std::pair<const char *, Screen>> screens{
            {"Files", Files}, {"a folder", Folder}, {"a folder's menu", FolderMenu},
            {"the now-playing sheet", NowPlayingSheet}, {"the output picker", OutputPicker},
            {"the image viewer", ImageViewer}, {"the rename alert", RenameAlert}};
        for (const auto &[sizeName, size] : sizes) {
            for (const auto &[screenName, screen] : screens)
                QTest::addRow("%s, %s", screenName, sizeName) << size << int(screen);
        }
    }
    void screensLayOutAtEverySize()
    {
        QFETCH(QSize, size);
        QFETCH(int, screen);
        m_window->resize(size);
        // Waits for the content item to take the new size so the screen is laid out at it before
        // being opened.
        QTRY_COMPARE(m_window->contentItem()->size(), QSizeF(size));
        show(Screen(screen));

        const QStringList outside = outsideSideways(m_window);
        QVERIFY2(outside.isEmpty(), qPrintable(outside.join(QStringLiteral("; "))));
        const QRect frame = windowRect(m_window);
        QQuickItem *whole = nullptr;
        // For three screens an item is picked that must lie fully inside the window with every
        // text whole.
        switch (Screen(screen)) {
        case FolderMenu: {
            whole = qobject_cast<QQuickItem *>(named("folderContextMenu")->property("contentItem").value<QObject *>());
            // The recursive play entry must be listed in the menu measured.
            QVERIFY(findNode(m_window, QAccessible::MenuItem, localized("Shared.Play.Folder.Recursive")));
            break;
        }
        case OutputPicker:
            whole = qobject_cast<QQuickItem *>(named("outputMenu")->property("contentItem").value<QObject *>());
            break;
        case ImageViewer:
            // The open-code button appears once the analyzer has found the code, so its presence
            // and width are awaited.
            QTRY_VERIFY((whole = itemNamed(m_window->contentItem(), "openCodeButton")));
            QTRY_VERIFY(whole->isVisible() && whole->width() > 0);
            break;
        case NowPlayingSheet: {
            // The queue's tip stands inside the window, whatever room the controls leave.
            auto *card = qobject_cast<QQuickItem *>(named("queueTipCard"));
            QVERIFY(card);
            if (card->isVisible()) {
                const QRectF onScreen(card->mapToGlobal(QPointF(0, 0)), card->size());
                QVERIFY2(QRectF(frame).contains(onScreen), qPrintable(QStringLiteral("tip at %1, %2, %3 x %4")
                    .arg(onScreen.x() - frame.x()).arg(onScreen.y() - frame.y()).arg(onScreen.width()).arg(onScreen.height())));
            }
            // It covers what it points at until a touch puts it away.
            named("queueTip")->setProperty("dismissed", true);
            QTRY_VERIFY(!card->isVisible());
            break;
        }
        default:
            break;
        }
        // A menu or an alert stands over the screen: its own controls are compared.
        if (screen != FolderMenu && screen != OutputPicker && screen != RenameAlert) {
            const QStringList over = overlapping(m_window);
            QVERIFY2(over.isEmpty(), qPrintable(over.join(QStringLiteral("; "))));
        }
        if (whole) {
            // Inside the window from top to bottom too, each text whole.
            const QRectF onScreen(whole->mapToGlobal(QPointF(0, 0)), whole->size());
            QVERIFY2(QRectF(frame).contains(onScreen), qPrintable(QStringLiteral("%1, %2, %3 x %4")
                .arg(onScreen.x() - frame.x()).arg(onScreen.y() - frame.y()).arg(onScreen.width()).arg(onScreen.height())));
            int texts = 0;
            const QStringList cut = cutTexts(whole, &texts);

            // At least one text is required, so the cut-text check cannot pass merely because no
            // text was found.
            QVERIFY(texts > 0);
            QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
        }
    }

    // A control that would do nothing now says so: a screen reader hears it as
    // unavailable (and a finger finds it dimmed), not as a button that can be pressed.
    void controlsThatDoNothingAreDisabled_data()
    {
        QTest::addColumn<int>("screen");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("disabled");
        QTest::newRow("Play All in an empty folder") << int(EmptyFolder) << localized("Shared.PlayAll") << true;
        QTest::newRow("Shuffle in an empty folder") << int(EmptyFolder) << localized("Shared.Shuffle") << true;
        QTest::newRow("Play All with songs") << int(Folder) << localized("Shared.PlayAll") << false;
        QTest::newRow("Change with the name as it was") << int(RenameAlert) << localized("Shared.Change") << false;
        // Same button as the row above, but the test first empties the name before reading its
        // state.
        QTest::newRow("Change with an empty name") << int(RenameAlert) << localized("Shared.Change") << true;
        QTest::newRow("the bar's Play with nothing queued") << int(Files) << localized("Shared.Play") << true;
        QTest::newRow("the queue's Edit with songs") << int(NowPlayingSheet) << localized("Shared.Edit") << false;
    }
    void controlsThatDoNothingAreDisabled()
    {
        QFETCH(int, screen);
        QFETCH(QString, name);
        QFETCH(bool, disabled);
        show(Screen(screen));
        // Only the empty-name row clears the name and waits for canRenameFile to drop; the other
        // rename row keeps the name as the alert prefilled it.
        if (screen == RenameAlert && disabled) {
            folderState()->setProperty("newFileName", QString());
            QTRY_VERIFY(!folderState()->property("canRenameFile").toBool());
        }
        std::optional<AccessibleNode> node;
        // First the button must appear, then it is read again until its disabled state matches, as
        // that state may settle after it appears.
        QTRY_VERIFY((node = findNode(m_window, QAccessible::Button, name)));
        QTRY_COMPARE(bool((node = findNode(m_window, QAccessible::Button, name))->state.disabled), disabled);
    }

    // The PDF viewer as a screen reader meets it: the document under its file name and
    // the page shown, and in it each page laid out with its text; a document that does
    // not open says so.
    void thePdfViewerIsSpoken()
    {
        files().append(ViewPath::pdfViewer(m_pdf));
        // The document's name carries the file name and the page shown; both pages and their text
        // are then read.
        QTRY_VERIFY(findNode(m_window, QAccessible::Document, QStringLiteral("pages.pdf, page 1 of 2")));
        QTRY_COMPARE(spokenPages(), (QStringList{"Page 1 of 2: Page one", "Page 2 of 2: Page two"}));

        auto *list = currentScreen()->property("pageView").value<QQuickItem *>();
        QVERIFY(list);
        // Scrolling the page list to its end must turn the document's name to page 2.
        QVERIFY(QMetaObject::invokeMethod(list, "positionViewAtEnd"));
        QTRY_VERIFY(findNode(m_window, QAccessible::Document, QStringLiteral("pages.pdf, page 2 of 2")));

        files().truncate(0);
        // The stack is back at depth 1 before the broken file opens, so the first viewer's nodes
        // are gone.
        QTRY_COMPARE(m_stack->property("depth").toInt(), 1);
        files().append(ViewPath::pdfViewer(m_brokenPdf));
        QTRY_VERIFY(findNode(m_window, QAccessible::Document, QStringLiteral("broken.pdf, could not be opened")));
        // A plain compare: once the name says the file could not be opened, no page is listed.
        QCOMPARE(spokenPages(), QStringList());
    }

    // Where the session has no picker of its own, the app's pickers: every control
    // and row a finger's size and named as it reads, only what may be picked listed,
    // and the choice handed to the screen that asked, at a phone's two widths.
    void pickersAreFingerSizedAndNamed_data()
    {
        QTest::addColumn<int>("picker");
        QTest::addColumn<QSize>("size");
        // Three pickers at two widths, six rows: 0 opens a folder, 1 picks from Pictures, 2 picks
        // from Files.
        for (const QSize size : {QSize(430, 932), QSize(360, 640)}) {
            const QString width = QString::number(size.width());
            QTest::newRow(qPrintable(QStringLiteral("Open Folder, ") + width)) << 0 << size;
            QTest::newRow(qPrintable(QStringLiteral("Choose from Pictures, ") + width)) << 1 << size;
            QTest::newRow(qPrintable(QStringLiteral("Choose from Files, ") + width)) << 2 << size;
        }
    }
    void pickersAreFingerSizedAndNamed()
    {
        QFETCH(int, picker);
        QFETCH(QSize, size);
        // A home of the test's own: the folder picker and Choose from Files open there.
        QTemporaryDir home;
        QVERIFY(home.isValid());
        const QByteArray oldHome = qgetenv("HOME");
        // HOME points at the temporary folder, which is removed when `home` goes out of scope.
        qputenv("HOME", QFile::encodeName(home.path()));
        m_window->resize(size);
        // The guard puts HOME and the window size back however the test returns, a failed check
        // included.
        const auto restore = qScopeGuard([&] {
            qputenv("HOME", oldHome);
            m_window->resize(430, 932);
        });
        // Folders are listed before files. The folder picker should list only "Art"; Choose from
        // Files "Art" and "photo.JPG", so the upper-case extension counts as a picture while the
        // hidden picture, the text and the song do not.
        QVERIFY(QDir().mkpath(home.filePath(QStringLiteral("Art"))));
        writeFile(home.filePath(QStringLiteral("Art/inner.png")), solidPng(8, 8));
        writeFile(home.filePath(QStringLiteral("photo.JPG")), solidPng(8, 8));
        writeFile(home.filePath(QStringLiteral(".hidden.png")), solidPng(8, 8));
        writeFile(home.filePath(QStringLiteral("notes.txt")), "words");
        writeFile(home.filePath(QStringLiteral("song.mp3")), untaggedMp3());
        // The Pictures folder is not inside the temporary home, so it is removed on its own at the
        // end.
        const QString pictures = PictureLibrary::folder();
        QVERIFY(QDir().mkpath(pictures + QStringLiteral("/Trips")));
        writeFile(pictures + QStringLiteral("/holiday.png"), solidPng(8, 8));
        // Choose from Pictures should list "Trips" and "holiday.png" but not "list.txt".
        writeFile(pictures + QStringLiteral("/list.txt"), "words");

        const char *title = picker == 0 ? "FileBrowser.Picker.Folder" : picker == 1 ? "TagEditor.Picker.Pictures"
                                                                                    : "TagEditor.Picker.Files";
        const QString start = picker == 1 ? pictures : home.path();
        QStringList rows = picker == 0 ? QStringList{QStringLiteral("Art")}
                         : picker == 1 ? QStringList{QStringLiteral("Trips"), QStringLiteral("holiday.png")}
                                       : QStringList{QStringLiteral("Art"), QStringLiteral("photo.JPG")};
        if (picker == 0) {
            QVERIFY(pressNode(m_window, QAccessible::Button, localized("Shared.ExternalFolder")));
        } else {
            openTagEditor(ViewPath::tagEditorSingle(m_song));
            if (picker == 1) {
                QVERIFY(pressNode(m_window, QAccessible::Button, localized("TagEditor.SelectAlbumArt")));
            } else {
                // The editor shown: the one left before may not have gone yet.
                QVERIFY(pressNode(m_window, QAccessible::Button, localized("Shared.More")));
                // Awaited first, then clicked by mouse where the screen reader puts it.
                QTRY_VERIFY(findNode(m_window, QAccessible::MenuItem, localized("TagEditor.SelectAlbumArt.FromFiles")));
                click(findNode(m_window, QAccessible::MenuItem, localized("TagEditor.SelectAlbumArt.FromFiles")));
            }
        }
        // The dialog, named by its title, and its first row must both appear before anything is
        // read.
        QTRY_VERIFY(findNode(m_window, QAccessible::Dialog, localized(title)));
        QTRY_VERIFY(findNode(m_window, QAccessible::Button, rows.first()));

        // What a screen reader meets: the picker alone, its controls and its rows.
        const auto up = [](const QString &folder) {
            // The Up button is named after a folder's last segment: started in "/tmp/abc",
            // up("/tmp") gives the text with "tmp" in place of %1.
            return localized("Picker.Up").replace(QLatin1String("%1"), QFileInfo(folder).fileName());
        };
        // The exact order read: Cancel, Open in the folder picker only, Up, then the rows; any
        // extra control or row fails the compare.
        QStringList expected = QStringList{localized("Shared.Cancel"), up(QFileInfo(start).path())} + rows;
        if (picker == 0)
            expected.insert(1, localized("Picker.Open"));
        QStringList shown;
        for (const AccessibleNode &n : showingNodes(m_window)) {
            if (isTapped(n.role) && !n.rect.isEmpty()) {
                shown << n.name;
                // Each control's rectangle, mapped into the window, must lie within the window's
                // width.
                const QRect inWindow(m_window->mapFromGlobal(n.rect.topLeft()), n.rect.size());
                QVERIFY2(inWindow.left() >= 0 && inWindow.right() < size.width(), qPrintable(n.name));
            }
        }
        QCOMPARE(shown, expected);
        const QStringList small = tooSmall(m_window);
        QVERIFY2(small.isEmpty(), qPrintable(small.join(QStringLiteral("; "))));

        // Choosing, as a screen reader does.
        if (picker == 0) {
            // Entering "Art" renames Up after the home folder, and its picture is not listed,
            // since the folder picker lists only folders.
            QVERIFY(pressNode(m_window, QAccessible::Button, QStringLiteral("Art")));
            QTRY_VERIFY(findNode(m_window, QAccessible::Button, up(home.path())));
            QVERIFY(findNode(m_window, QAccessible::Button, QStringLiteral("inner.png")) == std::nullopt);
            QVERIFY(pressNode(m_window, QAccessible::Button, localized("Picker.Open")));
            // Open pushes one external file browser and sets the app's directory to "Art"; both
            // are put back to the documents folder and local storage for the tests after.
            QTRY_COMPARE(files().count(), 1);
            QCOMPARE(m_app->fileManager()->directory().value_or(QString()), home.filePath(QStringLiteral("Art")));
            QCOMPARE(files().values().last(), ViewPath::fileBrowser(std::nullopt, StorageLocation::external));
            m_app->fileManager()->setDirectory(m_documents);
            m_app->fileManager()->setStorageLocation(StorageLocation::local);
        } else {
            QObject *screen = currentScreen()->property("screen").value<QObject *>();
            // No art is chosen before the row is pressed; pressing the last row must set a key.
            QCOMPARE(screen->property("albumArtKey").toString(), QString());
            QVERIFY(pressNode(m_window, QAccessible::Button, rows.last()));
            QTRY_VERIFY(!screen->property("albumArtKey").toString().isEmpty());
        }
        // The picker closes once the choice is handed over.
        QTRY_VERIFY(!findNode(m_window, QAccessible::Dialog, localized(title)));
        QDir(pictures).removeRecursively();
    }
};

SONVALE_TEST_MAIN(TestTouchTargets, QGuiApplication)
#include "tst_touch_targets.moc"
