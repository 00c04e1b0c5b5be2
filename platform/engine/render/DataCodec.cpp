/*
 * Turns base64 text into bytes and unpacks zlib or gzip data under a size limit; the two functions
 * share no state, and the output of the first can serve as input to the second.
 */
#include "engine/render/DataCodec.h"

#include <zlib.h>

#include <algorithm>
#include <climits>

namespace engine {

std::vector<unsigned char> DataCodec::decodeBase64(const std::string& text) {
    std::vector<unsigned char> out;
    out.reserve(text.size() / 4 * 3);
    unsigned buffer = 0;
    int bits = 0;
    for (char ch : text) {
        int v;
        if (ch >= 'A' && ch <= 'Z')
            v = ch - 'A';
        else if (ch >= 'a' && ch <= 'z')
            v = ch - 'a' + 26;
        else if (ch >= '0' && ch <= '9')
            v = ch - '0' + 52;
        else if (ch == '+')
            v = 62;
        else if (ch == '/')
            v = 63;
        else
            continue;
        // At most 6 bits wait from earlier characters, so the mask only drops bits already
        // written. "TW" gives 19 and 22: 19 * 64 + 22 = 1238, 1238 >> 4 = 77 is written and 4 bits
        // stay.
        buffer = ((buffer << 6) | static_cast<unsigned>(v)) & 0xFFFFFFu;
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<unsigned char>((buffer >> bits) & 0xFF));
        }
    }
    return out;
}

bool DataCodec::inflateBounded(const std::vector<unsigned char>& in, size_t maxSize,
                               std::vector<unsigned char>& out) {
    out.clear();
    // avail_in is an unsigned int, so a longer input could not be described to zlib.
    if (in.empty() || in.size() > UINT_MAX) return false;
    z_stream zs{};
    if (inflateInit2(&zs, 15 + 32) != Z_OK) return false;  // 32: detect zlib or gzip from the header
    zs.next_in = const_cast<unsigned char*>(in.data());
    zs.avail_in = static_cast<uInt>(in.size());
    unsigned char chunk[16384];
    int ret = Z_OK;
    bool ok = true;
    while (ret != Z_STREAM_END) {
        zs.next_out = chunk;
        zs.avail_out = sizeof(chunk);
        ret = inflate(&zs, Z_NO_FLUSH);
        const size_t produced = sizeof(chunk) - zs.avail_out;
        // Z_BUF_ERROR with no output means the input ended before the stream did.
        if ((ret != Z_OK && ret != Z_STREAM_END) || (ret == Z_OK && produced == 0 && zs.avail_in == 0) ||
            out.size() + produced > maxSize) {
            ok = false;
            break;
        }
        // Reached only after the size test, so out never grows past maxSize; exactly maxSize is
        // accepted.
        out.insert(out.end(), chunk, chunk + produced);
    }
    // Needed on both ways out of the loop, as it frees zlib's internal state.
    inflateEnd(&zs);
    if (!ok) out.clear();
    return ok;
}

}  // namespace engine
