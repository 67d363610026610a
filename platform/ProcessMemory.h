#pragma once

// The allocator's side of the program's memory. glibc's malloc keeps what the program
// frees for later use: after a big piece of work (a picture decoded at full size, the
// text recognition's models, a long text) the freed pages stay resident for the rest
// of the run unless they are handed back.
namespace ProcessMemory {

// Before the application object, while the process has one thread. Big blocks get
// mappings of their own, which go back to the system as they are freed (by default
// the allocator raises that bar to the size of the largest block freed so far, so a
// second full-size picture would stay in the heap); and the threads share a few heaps
// instead of making one each, so that freed memory is not spread over a heap per
// thread that once did some work.
void configureAllocator();

// Hands the free memory the allocator holds back to the system, now, on the calling
// thread (a walk over the heaps: a few milliseconds after big work, not for each frame).
void trim();

// trim() a moment later on a worker thread, once what the caller let go of (a screen,
// its pictures and their textures) is really freed. Calls in between make one trim.
// Main thread; does nothing without an application object.
void trimSoon();

// How long trimSoon() waits.
inline constexpr int kTrimDelayMs = 3000;

} // namespace ProcessMemory
