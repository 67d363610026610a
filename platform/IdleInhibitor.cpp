#include "platform/IdleInhibitor.h"

namespace {

class NoInhibitor : public IdleInhibitor
{
public:
    quint64 inhibit(const QString &) override { return ++m_last; }
    void release(quint64) override {}

private:
    quint64 m_last = 0;
};

std::shared_ptr<IdleInhibitor> &slot()
{
    static std::shared_ptr<IdleInhibitor> inhibitor = std::make_shared<NoInhibitor>();
    return inhibitor;
}

} // namespace

std::shared_ptr<IdleInhibitor> IdleInhibitor::current()
{
    return slot();
}

std::shared_ptr<IdleInhibitor> IdleInhibitor::install(std::shared_ptr<IdleInhibitor> inhibitor)
{
    if (!inhibitor)
        inhibitor = std::make_shared<NoInhibitor>();
    std::swap(slot(), inhibitor);
    return inhibitor;
}

IdleInhibition::IdleInhibition(const QString &reason)
    : m_inhibitor(IdleInhibitor::current())
    , m_handle(m_inhibitor->inhibit(reason))
{
}

void IdleInhibition::release()
{
    if (!m_handle)
        return;
    const quint64 handle = m_handle;
    m_handle = 0;
    m_inhibitor->release(handle);
    m_inhibitor.reset();
}
