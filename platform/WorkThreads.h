#pragma once

class QThreadPool;

// The threads of the program's own work off the main thread: reading and saving
// tags, decoding and copying pictures, reading texts. Not Qt's global pool: Qt
// draws with that one's threads (the software scene graph fills a frame in parallel
// on them and waits for them), so work that waits on the disk there stalls frames.
namespace WorkThreads {

// Made on first use, from any thread. Waited for and destroyed as the application
// object goes, as Qt's global pool is; a later application object gets a new one.
QThreadPool *pool();

} // namespace WorkThreads
