#include "platform/qt/OptionalModule.h"

#include "platform/Console.h"

#include <QCoreApplication>
#include <QLibrary>
#include <QMutex>
#include <QStringList>
#include <map>
#include <memory>
#include <string>

namespace OptionalModule {

QFunctionPointer resolve(const char *module, const char *entry)
{
    static QMutex mutex;
    static std::map<std::string, std::unique_ptr<QLibrary>> loaded;
    QMutexLocker lock(&mutex);
    auto found = loaded.find(module);
    if (found == loaded.end()) {
        // Beside the program first, then where the build put them.
        QStringList folders;
        if (QCoreApplication::instance())
            folders << QCoreApplication::applicationDirPath() + QStringLiteral("/modules");
        folders << QStringLiteral(SONVALE_MODULE_DIR);
        auto library = std::make_unique<QLibrary>();
        QString error;
        for (const QString &folder : std::as_const(folders)) {
            library->setFileName(folder + QStringLiteral("/lib") + QLatin1String(module));
            if (library->load())
                break;
            error = library->errorString();
        }
        if (!library->isLoaded()) {
            Console::printLine(QStringLiteral("Could not load %1: %2").arg(QLatin1String(module), error));
            library.reset();
        }
        found = loaded.emplace(module, std::move(library)).first;
    }
    return found->second ? found->second->resolve(entry) : nullptr;
}

} // namespace OptionalModule
