/*
 * Tests the two decoding steps for packed data: base64 text to bytes, and zlib or gzip streams to
 * bytes under a size limit. Both tests are tables of named cases and compare the output as
 * strings, so a mismatch prints readably.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/DataCodec.h"

using engine::DataCodec;

namespace {

std::string text(const std::vector<unsigned char>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

std::string repeatedTile() {
    std::string s;
    for (int i = 0; i < 40; ++i) s += "tile ";
    return s;  // 200 bytes
}

// "tile " x 40 as a zlib stream and as a gzip file.
const std::vector<unsigned char> kZlib = {0x78, 0xda, 0x2b, 0xc9, 0xcc, 0x49, 0x55, 0x28,
                                          0x19, 0xfa, 0x04, 0x00, 0x74, 0x24, 0x48, 0x31};
const std::vector<unsigned char> kGzip = {0x1f, 0x8b, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x03,
                                          0x2b, 0xc9, 0xcc, 0x49, 0x55, 0x28, 0x19, 0xfa, 0x04, 0x00,
                                          0x94, 0x4c, 0x17, 0x53, 0xc8, 0x00, 0x00, 0x00};

TEST(DataCodecTest, DecodesBase64SkippingWhatIsNotInTheAlphabet) {
    struct Case {
        const char* name;
        const char* in;
        // A std::string with an explicit length, because the binary case expects a zero byte that
        // would end a C string.
        std::string out;
    } cases[] = {
        {"padded", "SGVsbG8=", "Hello"},
        {"unpadded", "SGVsbG8", "Hello"},
        {"wrapped with spaces and line breaks", "SGVs\n  bG8=\r\n", "Hello"},
        {"binary", "AP8=", std::string("\x00\xff", 2)},
        {"empty", "", ""},
        {"no alphabet characters at all", "!!!*", ""},
        {"a lone character is no byte", "Q", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(text(DataCodec::decodeBase64(c.in)), c.out);
    }
}

TEST(DataCodecTest, InflatesZlibAndGzipWithinTheCapAndRejectsDamage) {
    std::vector<unsigned char> truncated(kZlib.begin(), kZlib.begin() + 10);
    std::vector<unsigned char> badChecksum = kZlib;
    // A zlib stream ends with a checksum of its output, so flipping one bit of the last byte
    // leaves the compressed data intact and damages the checksum alone.
    badChecksum.back() ^= 1;
    const std::vector<unsigned char> notCompressed = {'t', 'i', 'l', 'e', 's', '!'};
    struct Case {
        const char* name;
        std::vector<unsigned char> in;
        // The stream expands to 200 bytes: a cap of 200 must succeed and 199 must fail, so the
        // limit is inclusive.
        size_t cap;
        bool ok;
    } cases[] = {
        {"zlib", kZlib, 1 << 20, true},
        {"gzip", kGzip, 1 << 20, true},
        {"output exactly at the cap", kZlib, 200, true},
        {"output over the cap", kZlib, 199, false},
        {"stream ends early", truncated, 1 << 20, false},
        {"damaged checksum", badChecksum, 1 << 20, false},
        {"not compressed", notCompressed, 1 << 20, false},
        {"empty", {}, 1 << 20, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts with a stray byte to show that success replaces the old content instead of
        // appending to it, and that failure clears it.
        std::vector<unsigned char> out = {'x'};
        EXPECT_EQ(DataCodec::inflateBounded(c.in, c.cap, out), c.ok);
        EXPECT_EQ(text(out), c.ok ? repeatedTile() : "");
    }
}

}  // namespace
