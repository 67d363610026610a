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
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>
#include <algorithm>
#include <utility>

Q_IMPORT_QML_PLUGIN(SonvalePlugin)
Q_IMPORT_QML_PLUGIN(BlocksmithPlugin)

namespace {

// A row of the folder list as a screen reader meets it: its name and the names of
// the controls inside it.
struct RowNode
{
    QString name;
    QStringList controls;
    QAccessibleInterface *iface = nullptr;
};

QAccessibleInterface *findList(QAccessibleInterface *iface, int depth = 0)
{
    if (!iface || !iface->isValid() || depth > 80 || iface->state().invisible)
        return nullptr;
    if (iface->role() == QAccessible::List)
        return iface;
    for (int i = 0; i < iface->childCount(); ++i) {
        if (QAccessibleInterface *found = findList(iface->child(i), depth + 1))
            return found;
    }
    return nullptr;
}

// The rows on screen, top to bottom (the list's header and footer controls left out).
QList<RowNode> rowsOnScreen(QQuickWindow *window, const QStringList &itemNames)
{
    QList<RowNode> rows;
    QAccessibleInterface *list = findList(QAccessible::queryAccessibleInterface(window));
    if (!list)
        return rows;
    const QRect visible = list->rect();
    for (int i = 0; i < list->childCount(); ++i) {
        QAccessibleInterface *row = list->child(i);
        if (!row || row->state().invisible || !visible.contains(row->rect())
            || !itemNames.contains(row->text(QAccessible::Name)))
            continue;
        RowNode node{row->text(QAccessible::Name), {}, row};
        for (int c = 0; c < row->childCount(); ++c) {
            QAccessibleInterface *control = row->child(c);
            if (control && !control->state().invisible)
                node.controls << control->text(QAccessible::Name);
        }
        rows << node;
    }
    std::sort(rows.begin(), rows.end(), [](const RowNode &a, const RowNode &b) {
        return a.iface->rect().y() < b.iface->rect().y();
    });
    return rows;
}

} // namespace

// The folder screen's rows in the accessibility tree while the list scrolls and reuses
// them for items of other kinds: every row on screen is a button named by the name it
// shows, and an audio row, only an audio row, holds Play Next and Play Last, which
// queue that row's own file.
class TestFolderRowAccessibility : public QObject
{
    Q_OBJECT

    std::unique_ptr<SonvaleApp> m_app;
    QQuickWindow *m_window = nullptr;
    QStringList m_names;

    QQuickItem *list() { return m_window->findChild<QQuickItem *>(QStringLiteral("folderList")); }

private Q_SLOTS:
    void initTestCase()
    {
        m_app = std::make_unique<SonvaleApp>();
        const QString documents = m_app->fileManager()->documentsDirectoryURL().value_or(QString());
        QVERIFY(!documents.isEmpty());
        // Of each kind enough to fill a screen, so that scrolling hands rows on to others.
        for (int i = 0; i < 20; ++i) {
            const QString n = QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
            QVERIFY(QDir().mkpath(documents + QStringLiteral("/folder ") + n));
            const std::pair<const char *, const char *> kinds[] = {{"song ", "mp3"}, {"notes ", "txt"}, {"photo ", "png"}};
            for (const auto &[prefix, extension] : kinds) {
                QFile file(documents + QLatin1Char('/') + QLatin1String(prefix) + n + QLatin1Char('.') + QLatin1String(extension));
                QVERIFY(file.open(QIODevice::WriteOnly));
                if (QLatin1String(extension) == QLatin1String("mp3"))
                    file.write(untaggedMp3());
                m_names << QLatin1String(prefix) + n;
            }
            m_names << QStringLiteral("folder ") + n;
        }
        QVERIFY((m_window = loadPhoneWindow(*m_app)));
        m_app->navigationManager()->filesTabPath()->append(ViewPath::fileBrowser(std::nullopt, StorageLocation::local));
        QTRY_VERIFY(list() && list()->property("count").toInt() == m_names.size());
    }
    void cleanupTestCase()
    {
        m_app.reset();
    }

    void rowsKeepTheirNamesAndActionsAsTheyAreReused()
    {
        QQuickItem *view = list();
        const int count = view->property("count").toInt();
        // Down through every kind and back up.
        for (int at : {0, count / 4, count / 2, (3 * count) / 4, count - 1, count / 3, 0}) {
            QMetaObject::invokeMethod(view, "positionViewAtIndex", Q_ARG(int, at), Q_ARG(int, 1 /* Beginning */));
            QTRY_VERIFY(rowsOnScreen(m_window, m_names).size() > 5);
            const QList<RowNode> rows = rowsOnScreen(m_window, m_names);
            for (const RowNode &row : rows) {
                const QStringList expected = row.name.startsWith(QLatin1String("song"))
                    ? QStringList{localized("Shared.Play.Next"), localized("Shared.Play.Last")}
                    : QStringList{};
                QCOMPARE(row.iface->role(), QAccessible::Button);
                QVERIFY2(row.controls == expected, qPrintable(QStringLiteral("%1 at row %2: %3")
                                                                  .arg(row.name).arg(at).arg(row.controls.join(", "))));
            }
        }

        // A reused audio row's action queues the file it shows now: from the end, back
        // to where songs are.
        MediaPlayerManager *player = m_app->mediaPlayerManager();
        player->stopAndClearQueue();
        QList<RowNode> songs;
        for (int at = 0; at < count && songs.size() < 2; at += 5) {
            QMetaObject::invokeMethod(view, "positionViewAtIndex", Q_ARG(int, count - 1), Q_ARG(int, 1));
            QMetaObject::invokeMethod(view, "positionViewAtIndex", Q_ARG(int, at), Q_ARG(int, 1));
            QTRY_VERIFY(!rowsOnScreen(m_window, m_names).isEmpty());
            songs.clear();
            for (const RowNode &row : rowsOnScreen(m_window, m_names)) {
                if (row.name.startsWith(QLatin1String("song")))
                    songs << row;
            }
        }
        QVERIFY(songs.size() >= 2);
        QAccessibleInterface *last = songs.last().iface->child(1);
        QCOMPARE(last->text(QAccessible::Name), localized("Shared.Play.Last"));
        last->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(player->queue().size(), 1);
        QCOMPARE(player->queue().first().name, songs.last().name);
        player->stopAndClearQueue();
    }
};

SONVALE_TEST_MAIN(TestFolderRowAccessibility, QGuiApplication)
#include "tst_folder_row_accessibility.moc"
