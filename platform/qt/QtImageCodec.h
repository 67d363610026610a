#pragma once

// Installs the QImage-based image codec into the core (thread-safe: QImage decoding
// and encoding may run on worker threads).
namespace QtImageCodec {
void install();
}
