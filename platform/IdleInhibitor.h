#pragma once

#include <QString>
#include <memory>

// Keeps the device from locking its screen or going to sleep while long work runs
// that the user watches. The session implementation (platform/qt/ScreenSaverInhibitor)
// installs itself at start-up; without one, nothing is inhibited.
class IdleInhibitor
{
public:
    virtual ~IdleInhibitor() = default;

    // Starts one inhibition; the handle is for release(), and never 0.
    virtual quint64 inhibit(const QString &reason) = 0;
    // Ends that inhibition; a handle released already, or 0, is ignored.
    virtual void release(quint64 handle) = 0;

    // The inhibitor in use; holders keep it as long as their inhibition lasts.
    static std::shared_ptr<IdleInhibitor> current();
    // Returns the previous one (tests put theirs back).
    static std::shared_ptr<IdleInhibitor> install(std::shared_ptr<IdleInhibitor> inhibitor);
};

// One inhibition, held from construction to release() or destruction.
class IdleInhibition
{
public:
    IdleInhibition() = default;
    explicit IdleInhibition(const QString &reason);
    ~IdleInhibition() { release(); }
    IdleInhibition(const IdleInhibition &) = delete;
    IdleInhibition &operator=(const IdleInhibition &) = delete;

    bool isHeld() const { return m_handle != 0; }
    void release();

private:
    std::shared_ptr<IdleInhibitor> m_inhibitor;
    quint64 m_handle = 0;
};
