// The decrypting file utilities over files this test encrypts by the documented format: every
// engine read decrypts once enabled, plain files pass, wrong phrases and damaged bodies are refused
// without touching the file, and workers keep reading safely while decryption is switched.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "components/YQDecryptFileUtils.h"
#include "components/YQDecryptFileUtilsImpl.h"
#include "engine/base/Log.h"
#include "engine/base/Value.h"
#include "engine/storage/FileUtils.h"
#include "support/EngineFixture.h"

using Bytes = std::vector<unsigned char>;
using engine::FileUtils;

namespace {

const char* const kPhrase = "snowy-party";

Bytes bytesOf(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// Lowest byte first whatever the byte order of the host: 700 is 0x2BC and is written as BC 02 00
// 00.
void appendLittleEndian(Bytes& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

// The file format written out step by step from its description, independently of the reader.
Bytes encrypt(const Bytes& plain, const std::string& phrase) {
    // The 256 key words are running sums, so each depends on all phrase characters used before it.
    // The phrase repeats when it is shorter than the table and must not be empty, since i % 0 is
    // undefined. The cast keeps characters above 127 from being sign-extended.
    unsigned key[256];
    unsigned sum = YQDecryptFileUtils::kKeySeed;
    for (size_t i = 0; i < 256; ++i) {
        sum = (sum + static_cast<unsigned char>(phrase[i % phrase.size()]) + YQDecryptFileUtils::kKeyStep) %
              YQDecryptFileUtils::kKeyModulus;
        key[i] = sum;
    }
    // Taken over the plain bytes before they are scrambled, so a reader can check its result after
    // decrypting. The unsigned product wraps at 32 bits, as FNV-1a requires.
    uint32_t hash = 2166136261u;  // FNV-1a
    for (unsigned char c : plain) hash = (hash ^ c) * 16777619u;
    // Plain bytes, 4 bytes of length and 4 of hash are scrambled together, and the 3 marker bytes
    // follow in the clear. A 700-byte text thus becomes 711 bytes.
    Bytes body = plain;
    appendLittleEndian(body, static_cast<uint32_t>(plain.size()));
    appendLittleEndian(body, hash);
    // The table is reused every 256 bytes with a growing shift: byte 600 is 2 * 256 + 88 and takes
    // key[88] + 2 * kBlockShift. Only the low 8 bits of the sum are used.
    for (size_t i = 0; i < body.size(); ++i)
        body[i] ^= static_cast<unsigned char>(key[i % 256] + YQDecryptFileUtils::kBlockShift * (i / 256));
    body.insert(body.end(), YQDecryptFileUtils::kMarker, YQDecryptFileUtils::kMarker + 3);
    return body;
}

// Long enough to run over several rows of the key table.
Bytes longText() {
    std::string text;
    // Steps of 7 through the alphabet give a, h, o, v, c and so on, with all 26 letters before a
    // repeat. With length and hash the body has 708 bytes and reaches the third row.
    for (int i = 0; i < 700; ++i) text += static_cast<char>('a' + (i * 7) % 26);
    return bytesOf(text);
}

class YQDecryptFileUtilsTest : public testing_support::EngineTest {
  protected:
    void TearDown() override {
        // The instance is shared by the whole process, so decryption left on would affect later
        // tests. TearDown also runs after a failed ASSERT, which is why the log echo is restored
        // here and not at the end of each test.
        decrypt()->setDecryptEnabled(false, "");
        engine::Log::setEchoToStderr(true);
        EngineTest::TearDown();
    }
    static YQDecryptFileUtils* decrypt() { return YQDecryptFileUtils::getInstance(); }
    // Writes `data` into the writable folder; its full path.
    std::string put(const std::string& name, const Bytes& data) {
        EXPECT_TRUE(FileUtils::getInstance()->writeDataToFile(data, name));
        // The name is appended as it is, so writablePath() has to end with a separator.
        return writablePath() + name;
    }
};

TEST_F(YQDecryptFileUtilsTest, EngineReadsDecryptOnceEnabledAndPlainFilesPass) {
    const Bytes plain = longText();
    const std::string secret = put("secret.bin", encrypt(plain, kPhrase));
    const std::string open = put("open.txt", bytesOf("plain text"));
    const std::string plist =
        put("secret.plist", encrypt(bytesOf("<plist><dict><key>ptm_ratio</key><real>32</real>"
                                            "</dict></plist>"),
                                    kPhrase));
    FileUtils* files = FileUtils::getInstance();

    EXPECT_NE(files->getDataFromFile(secret), plain) << "disabled: the engine reads the bytes as they are";
    EXPECT_FALSE(decrypt()->isDecryptEnabled());

    decrypt()->setDecryptEnabled(true, kPhrase);
    EXPECT_TRUE(decrypt()->isDecryptEnabled());
    EXPECT_EQ(files->getDataFromFile(secret), plain);
    EXPECT_EQ(files->getStringFromFile(open), "plain text");
    EXPECT_FLOAT_EQ(files->getValueMapFromFile(plist)["ptm_ratio"].asFloat(), 32.0f);
    // The downcast holds only while getInstance() returns a YQDecryptFileUtilsImpl; it lets the
    // implementation's own read be checked next to the engine's.
    auto* impl = static_cast<YQDecryptFileUtilsImpl*>(decrypt());
    EXPECT_EQ(impl->getDataFromFile(secret), plain);

    // Edge sizes: an empty plain text, and data shorter than the marker.
    const std::string empty = put("empty.bin", encrypt(Bytes(), kPhrase));
    EXPECT_TRUE(files->getDataFromFile(empty).empty());
    // An empty result alone would not tell success from refusal, because refused files read as
    // empty too. The silent log makes the difference.
    EXPECT_TRUE(engine::Log::lines().empty());
    // Two bytes cannot hold the three-byte marker, so they count as plain data: the call succeeds
    // and leaves them alone.
    Bytes tiny = {YQDecryptFileUtils::kMarker[1], YQDecryptFileUtils::kMarker[2]};
    EXPECT_TRUE(decrypt()->decryptData(tiny));
    EXPECT_EQ(tiny.size(), 2u);

    decrypt()->setDecryptEnabled(false, "");
    EXPECT_FALSE(decrypt()->isDecryptEnabled());
    EXPECT_EQ(files->getDataFromFile(secret), encrypt(plain, kPhrase)) << "the delegate is gone";
}

TEST_F(YQDecryptFileUtilsTest, BadDataIsRefusedWithALogLineAndTheFileStays) {
    engine::Log::setEchoToStderr(false);
    const Bytes plain = longText();
    const Bytes good = encrypt(plain, kPhrase);
    Bytes truncated = good;  // a run of the body lost, the marker kept
    // Cuts 40 bytes out of the middle. Everything behind the gap now meets the wrong key
    // positions, the stored length and hash included.
    truncated.erase(truncated.begin() + 100, truncated.begin() + 140);
    Bytes flipped = good;
    // One changed bit inside the text. The stored length still decrypts correctly, so it takes the
    // hash to notice the damage.
    flipped[321] ^= 0x10;
    // Three bytes before the marker are fewer than the 8 needed for length and hash, hence a
    // reason of its own in the log.
    Bytes stub(YQDecryptFileUtils::kMarker, YQDecryptFileUtils::kMarker + 3);
    stub.insert(stub.begin(), {1, 2, 3});
    struct Case {
        const char* name;
        Bytes data;
        const char* reason;
    };
    const Case cases[] = {
        {"wrongkey.bin", encrypt(plain, "snowy-partz"), "does not decrypt"},
        {"truncated.bin", truncated, "does not decrypt"},
        {"flipped.bin", flipped, "does not decrypt"},
        {"stub.bin", stub, "truncated"},
    };
    decrypt()->setDecryptEnabled(true, kPhrase);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so that the reason and path found below belong to this file and
        // not to the one before.
        engine::Log::clear();
        const std::string path = put(c.name, c.data);
        EXPECT_TRUE(FileUtils::getInstance()->getDataFromFile(path).empty());
        EXPECT_TRUE(engine::Log::contains(c.reason, "YQDecryptFileUtils"));
        EXPECT_TRUE(engine::Log::contains(path));
        Bytes onDisk;
        ASSERT_TRUE(FileUtils::readFileFromDisk(path, onDisk));
        EXPECT_EQ(onDisk, c.data);
        Bytes buffer = c.data;
        EXPECT_FALSE(decrypt()->decryptData(buffer));
        EXPECT_EQ(buffer, c.data) << "a refused buffer is handed back untouched";
    }

    // Marked data while decryption is off.
    decrypt()->setDecryptEnabled(false, "");
    engine::Log::clear();
    Bytes buffer = good;
    // Unlike an engine file read, which passes the stored bytes on while decryption is off, a
    // direct call on marked data reports failure.
    EXPECT_FALSE(decrypt()->decryptData(buffer));
    EXPECT_EQ(buffer, good);
    EXPECT_TRUE(engine::Log::contains("not enabled"));
}

TEST_F(YQDecryptFileUtilsTest, AnEmptyPhraseIsRefusedAndChangesNothing) {
    engine::Log::setEchoToStderr(false);
    const Bytes plain = longText();
    const std::string secret = put("secret.bin", encrypt(plain, kPhrase));
    decrypt()->setDecryptEnabled(true, kPhrase);
    decrypt()->setDecryptEnabled(true, "");
    EXPECT_TRUE(engine::Log::contains("empty pass phrase"));
    EXPECT_FALSE(engine::Log::contains(kPhrase)) << "the phrase is never logged";
    // Still readable, so the refused call kept both the earlier key and the enabled state.
    EXPECT_EQ(FileUtils::getInstance()->getDataFromFile(secret), plain);

    // A new phrase replaces the key.
    decrypt()->setDecryptEnabled(true, "another phrase");
    // The file was sealed with the first phrase; reading it as empty shows that the new key took
    // the place of the old one.
    EXPECT_TRUE(FileUtils::getInstance()->getDataFromFile(secret).empty());
    EXPECT_FALSE(engine::Log::contains(kPhrase));
    EXPECT_FALSE(engine::Log::contains("another phrase"));
}

TEST_F(YQDecryptFileUtilsTest, WorkersReadSafelyWhileDecryptionIsSwitched) {
    engine::Log::setEchoToStderr(false);
    const Bytes plain = longText();
    const Bytes sealed = encrypt(plain, kPhrase);
    const std::string secret = put("secret.bin", sealed);
    decrypt()->setDecryptEnabled(true, kPhrase);

    // Each read sees decryption either on (the plain text) or off (the bytes as stored).
    std::atomic<int> wrong{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < 2; ++t) {
        workers.emplace_back([&] {
            for (int i = 0; i < 300; ++i) {
                const Bytes data = FileUtils::getInstance()->getDataFromFile(secret);
                // Counted in an atomic because both workers may add to it at once. An empty
                // result, as a half-switched key would cause, matches neither form and is counted.
                if (data != plain && data != sealed) ++wrong;
            }
        });
    }
    // Even rounds switch off and odd rounds on, so it starts with off and ends with on while the
    // workers make 600 reads in total.
    for (int i = 0; i < 200; ++i) decrypt()->setDecryptEnabled(i % 2 == 1, kPhrase);
    // The workers capture the locals by reference, so they must be joined before the test returns,
    // and before the counter is judged.
    for (std::thread& worker : workers) worker.join();
    EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
