#include "platform/SceneGraphChoice.h"

#include <QDir>
#include <QFile>

#include <unistd.h>

namespace SceneGraphChoice {

namespace {

// Mesa's reading of a boolean variable: only these words turn it on.
bool isTrue(const QString &value)
{
    const QString word = value.trimmed().toLower();
    return word == QLatin1String("1") || word == QLatin1String("true") || word == QLatin1String("yes")
        || word == QLatin1String("y");
}

bool isSoftwareDriver(const QString &name)
{
    const QString driver = name.trimmed().toLower();
    return driver == QLatin1String("llvmpipe") || driver == QLatin1String("softpipe")
        || driver == QLatin1String("swrast");
}

// A GPU Mesa can draw with shows up as a render node this user may open; without one
// (a VM, a container, a remote session) OpenGL falls back to the CPU.
bool hasUsableRenderNode(const QString &directory)
{
    const QStringList nodes = QDir(directory).entryList({QStringLiteral("renderD*")}, QDir::System | QDir::Files);
    for (const QString &node : nodes) {
        const QByteArray path = QFile::encodeName(directory + QLatin1Char('/') + node);
        if (::access(path.constData(), R_OK | W_OK) == 0)
            return true;
    }
    return false;
}

} // namespace

Backend choose(const QProcessEnvironment &environment, const QString &renderNodeDirectory)
{
    // The user's choice of scene graph or graphics API stands.
    if (!environment.value(QStringLiteral("QT_QUICK_BACKEND")).isEmpty()
        || !environment.value(QStringLiteral("QSG_RHI_BACKEND")).isEmpty())
        return Backend::platformDefault;
    if (isTrue(environment.value(QStringLiteral("LIBGL_ALWAYS_SOFTWARE"))))
        return Backend::software;
    if (isSoftwareDriver(environment.value(QStringLiteral("GALLIUM_DRIVER"))))
        return Backend::software;
    return hasUsableRenderNode(renderNodeDirectory) ? Backend::platformDefault : Backend::software;
}

QList<std::pair<QString, QString>> environmentFor(Backend backend, const QProcessEnvironment &environment)
{
    const QString integration = QStringLiteral("QT_XCB_GL_INTEGRATION");
    if (backend != Backend::software || environment.contains(integration))
        return {};
    return {{integration, QStringLiteral("none")}};
}

void prepareEnvironment(Backend backend, const QProcessEnvironment &environment)
{
    for (const auto &[name, value] : environmentFor(backend, environment))
        qputenv(name.toLatin1().constData(), value.toUtf8());
}

} // namespace SceneGraphChoice
