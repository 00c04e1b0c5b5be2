#pragma once
// Writes short MP3 files for the mixer's tests (libmp3lame): a tone or silence of a fixed length.

#include <string>

namespace testing_support {

// Mono, 44.1 kHz, 64 kbit/s CBR with an Info tag, so that decoders report the exact length.
// `toneHz` 0 writes silence. False when the file cannot be written.
bool writeMp3(const std::string& path, double seconds, double toneHz = 440.0);

}  // namespace testing_support
