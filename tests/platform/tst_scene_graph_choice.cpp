/*
 * Checks which scene graph SceneGraphChoice::choose picks from a given environment and render-node
 * folder, and which variables environmentFor asks to set for each backend. Each data row builds
 * its own QProcessEnvironment from NAME=VALUE strings and its own temporary folder of empty node
 * files. No real device or process environment takes part. The rows expect the software backend
 * when no openable render node exists or a software-rendering variable is set, unless a non-empty
 * Qt backend variable is present.
 */
#include "common/TemporaryFolder.h"
#include "platform/SceneGraphChoice.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using SceneGraphChoice::Backend;

// The scene graph is picked from the environment and the render nodes alone; a
// folder of our own stands in for /dev/dri.
class TestSceneGraphChoice : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void choice_data()
    {
        QTest::addColumn<QStringList>("environment"); // NAME=VALUE
        // The single entry "-" means the folder is never created; an empty list means the folder
        // exists but holds nothing.
        QTest::addColumn<QStringList>("nodes");       // files in the render-node folder
        // When false, each node file gets empty permissions, so a non-root user cannot open it.
        QTest::addColumn<bool>("nodesOpenable");
        QTest::addColumn<Backend>("expected");

        // A card node alone is not enough: the rows expect software when only card0 exists, so
        // renderD128 is what marks a usable GPU here.
        const QStringList gpu{QStringLiteral("card0"), QStringLiteral("renderD128")};
        // newRow returns a reference to the new row; taking its address lets each row be filled in
        // one expression as *row(tag) << ...
        const auto row = [](const char *tag) { return &QTest::newRow(tag); };
        *row("a GPU's render node") << QStringList() << gpu << true << Backend::platformDefault;
        *row("no render node folder") << QStringList() << QStringList{QStringLiteral("-")} << true << Backend::software;
        *row("an empty folder") << QStringList() << QStringList() << true << Backend::software;
        *row("a card but no render node") << QStringList() << QStringList{QStringLiteral("card0")} << true
                                          << Backend::software;
        *row("a render node this user may not open") << QStringList() << gpu << false << Backend::software;
        *row("LIBGL_ALWAYS_SOFTWARE=1 beside a GPU") << QStringList{QStringLiteral("LIBGL_ALWAYS_SOFTWARE=1")} << gpu
                                                     << true << Backend::software;
        *row("LIBGL_ALWAYS_SOFTWARE=true") << QStringList{QStringLiteral("LIBGL_ALWAYS_SOFTWARE=true")} << gpu
                                           << true << Backend::software;
        *row("LIBGL_ALWAYS_SOFTWARE=0") << QStringList{QStringLiteral("LIBGL_ALWAYS_SOFTWARE=0")} << gpu << true
                                        << Backend::platformDefault;
        *row("LIBGL_ALWAYS_SOFTWARE empty") << QStringList{QStringLiteral("LIBGL_ALWAYS_SOFTWARE=")} << gpu << true
                                            << Backend::platformDefault;
        *row("GALLIUM_DRIVER=llvmpipe") << QStringList{QStringLiteral("GALLIUM_DRIVER=llvmpipe")} << gpu << true
                                        << Backend::software;
        *row("GALLIUM_DRIVER=softpipe") << QStringList{QStringLiteral("GALLIUM_DRIVER=softpipe")} << gpu << true
                                        << Backend::software;
        *row("GALLIUM_DRIVER=radeonsi") << QStringList{QStringLiteral("GALLIUM_DRIVER=radeonsi")} << gpu << true
                                        << Backend::platformDefault;
        // What the user asked for wins, either way.
        *row("QT_QUICK_BACKEND without a GPU") << QStringList{QStringLiteral("QT_QUICK_BACKEND=rhi")} << QStringList()
                                               << true << Backend::platformDefault;
        *row("QT_QUICK_BACKEND over LIBGL_ALWAYS_SOFTWARE")
            << QStringList{QStringLiteral("QT_QUICK_BACKEND=opengl"), QStringLiteral("LIBGL_ALWAYS_SOFTWARE=1")} << gpu
            << true << Backend::platformDefault;
        *row("QT_QUICK_BACKEND=software") << QStringList{QStringLiteral("QT_QUICK_BACKEND=software")} << gpu << true
                                          << Backend::platformDefault;
        *row("QSG_RHI_BACKEND without a GPU") << QStringList{QStringLiteral("QSG_RHI_BACKEND=opengl")}
                                              << QStringList() << true << Backend::platformDefault;
        *row("QT_QUICK_BACKEND empty") << QStringList{QStringLiteral("QT_QUICK_BACKEND=")} << QStringList() << true
                                       << Backend::software;
    }
    void choice()
    {
        QFETCH(QStringList, environment);
        QFETCH(QStringList, nodes);
        QFETCH(bool, nodesOpenable);
        QFETCH(Backend, expected);
        // root ignores file permissions, so an unopenable node cannot be made and the row's
        // expected software result would not hold.
        if (!nodesOpenable && ::geteuid() == 0)
            QSKIP("root opens every node");

        // Starts empty rather than from the system environment, so variables set on the machine
        // running the test cannot change the outcome.
        QProcessEnvironment env;
        for (const QString &pair : environment) {
            // Split at the first '=': "LIBGL_ALWAYS_SOFTWARE=" gives the name and an empty value,
            // which is inserted and so differs from an absent variable.
            const qsizetype equals = pair.indexOf(QLatin1Char('='));
            env.insert(pair.left(equals), pair.mid(equals + 1));
        }
        TemporaryFolder dir;
        QVERIFY(dir.isValid());
        QString nodeDir = dir.path() + QStringLiteral("/dri");
        // The "-" marker yields a path inside the temporary folder that is never created, for the
        // missing-folder row.
        if (nodes == QStringList{QStringLiteral("-")}) {
            nodeDir += QStringLiteral("-missing");
        } else {
            QVERIFY(QDir().mkdir(nodeDir));
            for (const QString &node : nodes) {
                QFile file(nodeDir + QLatin1Char('/') + node);
                // The node files stay empty; rows differ only in which names exist and whether
                // they can be opened.
                QVERIFY(file.open(QIODevice::WriteOnly));
                if (!nodesOpenable)
                    QVERIFY(file.setPermissions({}));
            }
        }
        QCOMPARE(SceneGraphChoice::choose(env, nodeDir), expected);
    }

    // With the software scene graph the process never loads an OpenGL driver, unless
    // the user asked for an integration of their own.
    void environmentForTheChoice_data()
    {
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<QStringList>("environment");
        QTest::addColumn<QStringList>("expected"); // NAME=VALUE to set
        // With no integration of the user's, the software backend asks for
        // QT_XCB_GL_INTEGRATION=none.
        QTest::newRow("software") << Backend::software << QStringList() << QStringList{QStringLiteral("QT_XCB_GL_INTEGRATION=none")};
        // Any value the user already set for the integration, even an empty one, means nothing is
        // asked for.
        QTest::newRow("software, the user's integration")
            << Backend::software << QStringList{QStringLiteral("QT_XCB_GL_INTEGRATION=xcb_egl")} << QStringList();
        QTest::newRow("software, the user's empty integration")
            << Backend::software << QStringList{QStringLiteral("QT_XCB_GL_INTEGRATION=")} << QStringList();
        QTest::newRow("the platform's scene graph") << Backend::platformDefault << QStringList() << QStringList();
    }
    void environmentForTheChoice()
    {
        QFETCH(Backend, backend);
        QFETCH(QStringList, environment);
        QFETCH(QStringList, expected);
        QProcessEnvironment env;
        for (const QString &pair : environment)
            env.insert(pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1));
        QStringList set;
        // The pairs are joined back into NAME=VALUE, so they compare in order against the row's
        // list.
        for (const auto &[name, value] : SceneGraphChoice::environmentFor(backend, env))
            set.append(name + QLatin1Char('=') + value);
        QCOMPARE(set, expected);
    }

};

QTEST_GUILESS_MAIN(TestSceneGraphChoice)
#include "tst_scene_graph_choice.moc"
