#pragma once

#include <functional>
#include <thread>

// Threads of their own, one per long piece of work (an extraction and its helpers,
// a folder listing), beside the shared pool of WorkThreads. Started so that a
// refusal never escapes as an exception: the system may decline a thread at any
// time (limits on threads or memory), and the work then goes on with fewer of them.
namespace DedicatedThreads {

// Runs `fn` on a new thread held in *thread. False, with the errno value in *error,
// when the system refuses one; `fn` is then dropped without running.
bool start(std::thread *thread, std::function<void()> fn, int *error = nullptr);

// For tests: the next `count` starts are refused as the system would (EAGAIN).
void refuseNextStarts(int count);

} // namespace DedicatedThreads
