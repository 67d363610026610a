#pragma once

#include "zip/ExtractionProgress.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

// Holds extraction work where the test wants it, whatever the machine's speed: while
// it lives, every worker that reaches a checkpoint where `holdWhen` is true waits
// there until the gate opens or its attempt is cancelled (the file manager cancels
// what it waits for when it goes, so nothing waits for ever). Declare it after the
// objects whose destruction it must not outlive: it opens when it goes.
class ExtractionGate
{
public:
    using Condition = std::function<bool(const ExtractionProgress &)>;

    // At the start of an attempt, before anything is read.
    static Condition atStart()
    {
        return [](const ExtractionProgress &p) { return p.completedUnitCount() == 0; };
    }
    // After the first report of written data.
    static Condition firstReport()
    {
        return [](const ExtractionProgress &p) { return p.completedUnitCount() > 0; };
    }
    // Once the work reported has moved the percentage (the reports come in
    // hundredths of the work, or finer).
    static Condition midWay()
    {
        return [](const ExtractionProgress &p) { return p.percentage() > 0; };
    }

    explicit ExtractionGate(Condition holdWhen)
        : m_state(std::make_shared<State>())
    {
        m_previous = ExtractionProgress::installPacer([state = m_state, holdWhen](const ExtractionProgress &p) {
            std::unique_lock lock(state->mutex);
            if (state->open || !holdWhen(p))
                return;
            ++state->held;
            state->changed.notify_all();
            // The cancel sets a flag and wakes no one: look at it now and then.
            while (!state->open && !p.isCancelled())
                state->changed.wait_for(lock, std::chrono::milliseconds(5));
            --state->held;
        });
    }
    ~ExtractionGate()
    {
        open();
        ExtractionProgress::installPacer(std::move(m_previous));
    }
    ExtractionGate(const ExtractionGate &) = delete;
    ExtractionGate &operator=(const ExtractionGate &) = delete;

    // Without turning the event loop: true once a worker is held (false after a
    // long time, a failure of its own, not a question of pace).
    bool waitUntilHeld(int timeoutMs = 120000)
    {
        std::unique_lock lock(m_state->mutex);
        return m_state->changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                         [&] { return m_state->held > 0; });
    }
    void open()
    {
        const std::lock_guard lock(m_state->mutex);
        m_state->open = true;
        m_state->changed.notify_all();
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        bool open = false;
        int held = 0;
    };
    std::shared_ptr<State> m_state;
    ExtractionProgress::Pacer m_previous;
};
