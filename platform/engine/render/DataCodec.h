#pragma once
// Decoders for binary data embedded in text asset files (particle textures, tile map layers):
// base64 text and zlib or gzip streams. Pure functions; safe from any thread.

#include <cstddef>
#include <string>
#include <vector>

namespace engine {

class DataCodec {
  public:
    // The bytes of base64 text. Characters outside the alphabet (line breaks, spaces, "=" padding)
    // are skipped, so wrapped text decodes; a trailing partial group is dropped.
    static std::vector<unsigned char> decodeBase64(const std::string& text);

    // Inflates one zlib or gzip stream (the header tells which) into `out`. False, with `out`
    // empty, when the stream is damaged, ends early or would give more than `maxSize` bytes (the
    // cap keeps a hostile file from exhausting memory). No log line: the caller names the file.
    static bool inflateBounded(const std::vector<unsigned char>& in, size_t maxSize,
                               std::vector<unsigned char>& out);
};

}  // namespace engine
