#pragma once

#include <QObject>
#include <functional>

// Work the interface does a moment later ("show the alert 0.1 s after the card
// hides"), through one replaceable scheduler so tests run the clock themselves.
namespace DelayedCall {

// Runs `fn` on the main thread after `ms` milliseconds, only if `context` still exists.
using Scheduler = std::function<void(int ms, QObject *context, std::function<void()> fn)>;

// Returns the previous scheduler; an empty one restores the timer.
Scheduler install(Scheduler scheduler);

void after(int ms, QObject *context, std::function<void()> fn);

} // namespace DelayedCall
