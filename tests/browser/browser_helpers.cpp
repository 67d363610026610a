#include "browser_helpers.h"

#include "platform/PosixFiles.h"

#include <cstdio>
#include <sys/stat.h>

namespace BrowserFixture {

namespace {

void makeParents(const QByteArray &native)
{
    for (qsizetype i = 1; i < native.size(); ++i) {
        if (native.at(i) == '/')
            ::mkdir(native.left(i).constData(), 0755);
    }
}

} // namespace

QString file(const QString &root, const QByteArray &relative, const QByteArray &data)
{
    const QByteArray native = PosixFiles::nativePath(root) + '/' + relative;
    makeParents(native);
    if (FILE *f = std::fopen(native.constData(), "wb")) {
        std::fwrite(data.constData(), 1, size_t(data.size()), f);
        std::fclose(f);
    }
    return PosixFiles::pathFromNative(native);
}

QString folder(const QString &root, const QByteArray &relative)
{
    const QByteArray native = PosixFiles::nativePath(root) + '/' + relative;
    makeParents(native + '/');
    return PosixFiles::pathFromNative(native);
}

void remove(const QString &path)
{
    PosixFiles::removeItem(path);
}

} // namespace BrowserFixture
