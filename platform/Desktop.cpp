#include "platform/Desktop.h"

namespace Desktop {

namespace {
Implementation &current()
{
    static Implementation implementation;
    return implementation;
}
} // namespace

Implementation install(Implementation implementation)
{
    std::swap(current(), implementation);
    return implementation;
}

bool openUrl(const QUrl &url)
{
    return current().openUrl ? current().openUrl(url) : false;
}

void copyText(const QString &text)
{
    if (current().copyText)
        current().copyText(text);
}

} // namespace Desktop
