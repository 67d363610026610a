#pragma once

class QThreadPool;

// The threads of the program's own work off the main thread: reading and saving
// tags, decoding and copying pictures, reading texts. Not Qt's global pool: Qt
// draws with that one's threads (the software scene graph fills a frame in parallel
// on them and waits for them), so work that waits on the disk there stalls frames.
namespace WorkThreads {

enum class Pool {
    // The work itself, a thread per core.
    work,
    // Work that a job of the work pool waits for (a tag save putting its batch's files
    // in place): threads of its own, eight whatever the cores (the waits are the
    // disk's, and they overlap), since the jobs waiting may hold every thread of the
    // work pool, and no read queued there may hold it up.
    nested,
    // Asking the system to bring files into memory ahead of their reads: four threads
    // that do nothing but wait for the disk, apart from the reads they speed up.
    readAhead,
};

// Made on first use, from any thread. The work pool is waited for and destroyed as
// the application object goes, as Qt's global pool is (a later application object
// gets a new one); the two others stay for the life of the process, so that a read
// ahead still waiting for the disk never holds up the end.
QThreadPool *pool(Pool which = Pool::work);

} // namespace WorkThreads
