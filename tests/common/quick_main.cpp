// Runs the tst_*.qml files of one folder with the application's managers in place,
// inside a sandboxed home. Tests reach the user defaults as SonvaleTest.UserDefaults.
#include "app/ui/SonvaleApp.h"
#include "common/TestSandbox.h"
#include "platform/UserDefaults.h"

#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QtPlugin>
#include <QtQuickTest>

Q_IMPORT_QML_PLUGIN(SonvalePlugin)
Q_IMPORT_QML_PLUGIN(BlocksmithPlugin)

class Setup : public QObject
{
    Q_OBJECT
public:
    Setup() { m_sandbox = std::make_unique<TestSandbox>(); }

public Q_SLOTS:
    void applicationAvailable()
    {
        m_app = std::make_unique<SonvaleApp>();
        m_app->registerQmlTypes();
        QQmlEngine::setObjectOwnership(&UserDefaults::standard(), QQmlEngine::CppOwnership);
        qmlRegisterSingletonInstance<UserDefaults>("SonvaleTest", 1, 0, "UserDefaults", &UserDefaults::standard());
    }
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral("qrc:/"));
    }

private:
    std::unique_ptr<TestSandbox> m_sandbox;
    std::unique_ptr<SonvaleApp> m_app;
};

QUICK_TEST_MAIN_WITH_SETUP(sonvale_quick, Setup)

#include "quick_main.moc"
