#include "accessibility_helpers.h"
#include "app/ui/SonvaleApp.h"
#include "common/TestSandbox.h"
#include "common/UntaggedMp3.h"
#include "managers/FilesystemManager.h"
#include "managers/MediaPlayerManager.h"
#include "managers/NavigationManager.h"
#include "managers/NavigationPath.h"
#include "model/ViewPath.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

Q_IMPORT_QML_PLUGIN(SonvalePlugin)
Q_IMPORT_QML_PLUGIN(BlocksmithPlugin)

namespace {

using Node = AccessibleNode;

QList<Node> showing(QQuickWindow *window)
{
    return showingNodes(window);
}

bool has(const QList<Node> &nodes, QAccessible::Role role, const QString &name)
{
    return std::any_of(nodes.begin(), nodes.end(), [&](const Node &n) { return n.role == role && n.name == name; });
}

// The topmost of the nodes of that role and name (a sheet's own controls stand at its top).
const Node *find(const QList<Node> &nodes, QAccessible::Role role, const QString &name)
{
    const Node *found = nullptr;
    for (const Node &n : nodes) {
        if (n.role == role && n.name == name && (!found || n.rect.y() < found->rect.y()))
            found = &n;
    }
    return found;
}

// The queue's rows as a screen reader meets them (rows and their buttons are named
// after the entry's name, the current one's too).
QStringList queueNamesRead(const QList<Node> &nodes, const QStringList &names)
{
    QStringList read;
    for (const Node &n : nodes) {
        for (const QString &name : names) {
            if ((n.role == QAccessible::Button || n.role == QAccessible::ListItem) && (n.name == name || n.name == localized("NowPlaying.Queue.Current").arg(name)))
                read << name;
        }
    }
    return read;
}

// The same rows from the top of the screen down.
QStringList queueNamesDrawn(QList<Node> nodes, const QStringList &names)
{
    std::stable_sort(nodes.begin(), nodes.end(), [](const Node &a, const Node &b) { return a.rect.y() < b.rect.y(); });
    return queueNamesRead(nodes, names);
}

} // namespace

class TestSheetAccessibility : public QObject
{
    Q_OBJECT

    std::unique_ptr<SonvaleApp> m_app;
    QQuickWindow *m_window = nullptr;
    QQuickItem *m_root = nullptr;

private Q_SLOTS:
    void initTestCase()
    {
        m_app = std::make_unique<SonvaleApp>();
        QVERIFY((m_window = loadPhoneWindow(*m_app)));
        m_root = rootView(m_window);
        QVERIFY(m_root);
    }
    void cleanup()
    {
        // Whatever a failed test left open.
        m_root->setProperty("isNowPlayingSheetPresented", false);
        m_app->mediaPlayerManager()->stopAndClearQueue();
        QObject *more = m_window->findChild<QObject *>(QStringLiteral("moreSheet"));
        if (more && more->property("shown").toBool())
            QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_VERIFY(!m_window->findChild<QObject *>(QStringLiteral("nowPlayingSheet"))->property("visible").toBool());
        QTRY_VERIFY(!more || !more->property("shown").toBool());
    }
    void cleanupTestCase()
    {
        m_app.reset();
    }

    // Three songs queued, the first current, and the sheet open over them (all three
    // rows on the screen).
    QStringList queueSongsAndOpenTheSheet()
    {
        const QStringList names{QStringLiteral("01 First Light"), QStringLiteral("02 Harbour"), QStringLiteral("03 Slow Return")};
        const QString documents = m_app->fileManager()->documentsDirectoryURL().value_or(QString());
        MediaPlayerManager *player = m_app->mediaPlayerManager();
        player->stopAndClearQueue();
        for (const QString &name : names) {
            FSFile song;
            song.name = name;
            song.extension = QStringLiteral("mp3");
            song.path = documents + QLatin1Char('/') + name + QStringLiteral(".mp3");
            song.type = FileType::audio;
            QFile file(song.path);
            if (!file.open(QIODevice::WriteOnly) || file.write(untaggedMp3()) < 0)
                return {};
            file.close();
            player->playLast(song);
        }
        // The last entry current: with nothing after it, it stays current once played.
        player->play(player->queue().last(), false);
        m_root->setProperty("isNowPlayingSheetPresented", true);
        QObject *sheet = m_window->findChild<QObject *>(QStringLiteral("nowPlayingSheet"));
        if (!QTest::qWaitFor([&] { return sheet->property("opened").toBool(); }))
            return {};
        return names;
    }
    void setEditing(bool editing)
    {
        auto *edit = m_window->findChild<QObject *>(QStringLiteral("queueEditButton"));
        QVERIFY(edit);
        const QString wanted = localized(editing ? "Shared.Done" : "Shared.Edit");
        if (!has(showing(m_window), QAccessible::Button, wanted))
            QVERIFY(pressNode(m_window, QAccessible::Button, localized(editing ? "Shared.Edit" : "Shared.Done")));
        QTRY_VERIFY(has(showing(m_window), QAccessible::Button, wanted));
    }

    // The screens are there for a screen reader until the sheet opens, and then only
    // the sheet is: a dialog named after it, with its Close control and the grabber.
    void nowPlayingSheetHidesWhatIsBehindIt()
    {
        const QString onMyDevice = localized("Shared.OnMyDevice");
        const QString bar = localized("NowPlaying.OpenSheet");
        QList<Node> nodes = showing(m_window);
        QVERIFY(has(nodes, QAccessible::Button, onMyDevice));
        QVERIFY(has(nodes, QAccessible::Button, bar));

        QObject *sheet = m_window->findChild<QObject *>(QStringLiteral("nowPlayingSheet"));
        QVERIFY(sheet);
        m_root->setProperty("isNowPlayingSheetPresented", true);
        QTRY_VERIFY(sheet->property("opened").toBool());

        nodes = showing(m_window);
        QVERIFY(!has(nodes, QAccessible::Button, onMyDevice));
        QVERIFY(!has(nodes, QAccessible::Button, bar));
        QVERIFY(has(nodes, QAccessible::Dialog, localized("ViewTitle.NowPlaying")));
        const Node *close = find(nodes, QAccessible::Button, localized("Shared.Close"));
        QVERIFY(close);
        QVERIFY(close->rect.width() >= 44 && close->rect.height() >= 44);
        const Node *grabber = find(nodes, QAccessible::Button, localized("Shared.SheetGrabber"));
        QVERIFY(grabber);
        QVERIFY(grabber->rect.height() >= 44);
        // Nothing behind the sheet answers a point on the screen either.
        QAccessibleInterface *window = QAccessible::queryAccessibleInterface(m_window);
        QAccessibleInterface *atTop = window->childAt(m_window->x() + 200, m_window->y() + 20);
        QVERIFY(!atTop || atTop->text(QAccessible::Name) != onMyDevice);

        m_root->setProperty("isNowPlayingSheetPresented", false);
        QTRY_VERIFY(!sheet->property("visible").toBool());
        nodes = showing(m_window);
        QVERIFY(has(nodes, QAccessible::Button, onMyDevice));
        QVERIFY(has(nodes, QAccessible::Button, bar));
    }

    // In edit mode each row's Delete button is a finger's size and named after its
    // entry; the entry being played cannot be deleted, and its button says so.
    void queueDeleteButtonsAreFingerSizedAndNamed()
    {
        const QStringList names = queueSongsAndOpenTheSheet();
        QVERIFY(!names.isEmpty());
        setEditing(true);
        const QString current = m_app->mediaPlayerManager()->currentlyPlayingID();
        QList<Node> nodes;

        QTRY_VERIFY(find((nodes = showing(m_window)), QAccessible::Button, localized("NowPlaying.Queue.Delete").arg(names.last()))
                    && find(nodes, QAccessible::Button, localized("NowPlaying.Queue.Reorder").arg(names.last())));
        for (qsizetype i = 0; i < names.size(); ++i) {
            for (const char *key : {"NowPlaying.Queue.Delete", "NowPlaying.Queue.Reorder"}) {
                const Node *button = find(nodes, QAccessible::Button, localized(key).arg(names[i]));
                QVERIFY2(button, qPrintable(localized(key).arg(names[i])));
                QVERIFY2(button->rect.width() >= 44 && button->rect.height() >= 44,
                         qPrintable(QStringLiteral("%1: %2 x %3").arg(button->name).arg(button->rect.width()).arg(button->rect.height())));
            }
            const bool isCurrent = m_app->mediaPlayerManager()->queue().at(i).playbackQueueID == current;
            QCOMPARE(bool(find(nodes, QAccessible::Button, localized("NowPlaying.Queue.Delete").arg(names[i]))->state.disabled), isCurrent);
        }
        QVERIFY(!current.isEmpty());
        setEditing(false);
    }

    // A row dragged by its handle to another place is read where it is drawn: the
    // screen reader's order is the queue's new order.
    void theQueueIsReadInTheOrderItIsDrawn()
    {
        const QStringList names = queueSongsAndOpenTheSheet();
        QVERIFY(!names.isEmpty());
        QTRY_COMPARE(queueNamesRead(showing(m_window), names), names);
        setEditing(true);
        // The drag starts near the list's lower edge, where the list scrolls under a
        // dragged row on each tick of a timer, as many as the machine's pace lets by
        // between two moves: the list stands at its end, so that nothing scrolls and
        // the row lands where the pointer is let go.
        auto *list = m_window->findChild<QQuickItem *>(QStringLiteral("nowPlayingList"));
        QVERIFY(list);
        const qreal end = list->property("contentHeight").toReal() + list->property("originY").toReal() - list->height();
        if (end > list->property("contentY").toReal())
            list->setProperty("contentY", end);
        const Node *handle = nullptr;
        QList<Node> nodes;
        QTRY_VERIFY((handle = find((nodes = showing(m_window)), QAccessible::Button, localized("NowPlaying.Queue.Reorder").arg(names.last()))));
        const Node *top = find(nodes, QAccessible::Button, localized("NowPlaying.Queue.Reorder").arg(names.first()));
        QVERIFY(top);
        QPoint at = m_window->mapFromGlobal(handle->rect.center());
        const int targetY = m_window->mapFromGlobal(top->rect.center()).y();
        QTest::mousePress(m_window, Qt::LeftButton, {}, at);
        while (at.y() > targetY) {
            at.ry() -= std::min(8, at.y() - targetY);
            QTest::mouseMove(m_window, at);
        }
        QTest::mouseRelease(m_window, Qt::LeftButton, {}, at);
        QStringList moved = names;
        moved.move(2, 0);
        QStringList queue;
        for (const FSFile &file : m_app->mediaPlayerManager()->queue())
            queue << file.name;
        QCOMPARE(queue, moved);
        setEditing(false);
        QTRY_COMPARE(queueNamesDrawn(showing(m_window), names), moved);
        QTRY_COMPARE(queueNamesRead(showing(m_window), names), moved);
    }

    void moreSheetHidesWhatIsBehindIt()
    {
        const QString onMyDevice = localized("Shared.OnMyDevice");
        auto *more = m_window->findChild<QObject *>(QStringLiteral("moreButton"));
        QVERIFY(more);
        QVERIFY(QMetaObject::invokeMethod(more, "clicked"));
        QObject *sheet = nullptr;
        QTRY_VERIFY((sheet = m_window->findChild<QObject *>(QStringLiteral("moreSheet"))));
        QTRY_VERIFY(sheet->property("opened").toBool());

        QList<Node> nodes = showing(m_window);
        QVERIFY(!has(nodes, QAccessible::Button, onMyDevice));
        QVERIFY(!has(nodes, QAccessible::Button, localized("NowPlaying.OpenSheet")));
        QVERIFY(has(nodes, QAccessible::Button, localized("Shared.Close")));
        const Node *grabber = find(nodes, QAccessible::Button, localized("Shared.SheetGrabber"));
        QVERIFY(grabber);
        QVERIFY(grabber->rect.height() >= 44);

        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_VERIFY(!sheet->property("shown").toBool());
        QVERIFY(has(showing(m_window), QAccessible::Button, onMyDevice));
    }

    // An alert is as modal for a screen reader as it is for a finger: while it shows,
    // only the alert can be reached.
    void anAlertHidesWhatIsBehindIt()
    {
        NavigationPath &files = *m_app->navigationManager()->filesTabPath();
        files.append(ViewPath::fileBrowser(std::nullopt, StorageLocation::local));
        const QString back = localized("Shared.Back");
        QTRY_VERIFY(has(showing(m_window), QAccessible::Button, back));
        auto *stack = m_window->findChild<QObject *>(QStringLiteral("filesStack"));
        QObject *screen = stack->property("currentItem").value<QObject *>()->property("screen").value<QObject *>();
        QObject *state = screen->property("state").value<QObject *>();
        state->setProperty("errorTitle", QStringLiteral("Alert.ExtractingZIP.Error.Title"));
        state->setProperty("errorText", QStringLiteral("The archive is damaged."));
        state->setProperty("isErrorAlertPresenting", true);
        auto *alert = m_window->findChild<QObject *>(QStringLiteral("extractionErrorAlert"));
        QTRY_VERIFY(alert->property("opened").toBool());

        QList<Node> nodes = showing(m_window);
        QVERIFY(!has(nodes, QAccessible::Button, back));
        QVERIFY(!has(nodes, QAccessible::Button, localized("NowPlaying.OpenSheet")));
        QVERIFY(has(nodes, QAccessible::Dialog, localized("Alert.ExtractingZIP.Error.Title")));
        QVERIFY(has(nodes, QAccessible::Button, localized("Shared.OK")));

        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_VERIFY(!alert->property("visible").toBool());
        QVERIFY(!state->property("isErrorAlertPresenting").toBool());
        QTRY_VERIFY(has(showing(m_window), QAccessible::Button, back));
        files.truncate(0);
    }
};

SONVALE_TEST_MAIN(TestSheetAccessibility, QGuiApplication)
#include "tst_sheet_accessibility.moc"
