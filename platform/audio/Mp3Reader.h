#pragma once
// Reads what the mixer needs to know about an MP3 file, with libmpg123: its playing time.
// Thread-safe (each call uses its own decoder handle).

#include <string>

namespace engine {

class Mp3Reader {
  public:
    // The exact duration in seconds (every frame is scanned, so VBR files are right too).
    // False when the file cannot be opened, holds no MPEG audio frames, or has no samples; `error`
    // then says why.
    static bool readDuration(const std::string& path, double* seconds, std::string* error);
};

}  // namespace engine
