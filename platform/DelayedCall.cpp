#include "platform/DelayedCall.h"

#include <QTimer>

namespace DelayedCall {

namespace {

Scheduler &current()
{
    static Scheduler scheduler;
    return scheduler;
}

} // namespace

Scheduler install(Scheduler scheduler)
{
    std::swap(current(), scheduler);
    return scheduler;
}

void after(int ms, QObject *context, std::function<void()> fn)
{
    if (current())
        current()(ms, context, std::move(fn));
    else
        QTimer::singleShot(ms, context, std::move(fn));
}

} // namespace DelayedCall
