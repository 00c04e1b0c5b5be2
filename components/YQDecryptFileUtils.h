#pragma once
// Decryption of asset files, for builds that ship obfuscated assets. Once enabled with a pass
// phrase, every whole-file read of the engine goes through the decrypting file utilities (they
// become the engine file utilities' delegate); data without the marker passes unchanged.
//
// The file format (an obfuscation, not a protection: whoever holds the game holds the phrase):
//
//     encrypted file = body, marker            marker = the three bytes of kMarker
//     body[i]        = plain'[i] ^ maskAt(key, i)
//     plain'         = plain, size (4 bytes, little endian), checkOf(plain) (4 bytes, little endian)
//
// The key table holds 256 bytes: entry i is the running sum kKeySeed + (phrase[0] + kKeyStep) + ...
// + (phrase[i % n] + kKeyStep) taken modulo kKeyModulus, for a phrase of n bytes. maskAt(key, i) is
// key[i % 256] + kBlockShift * (i / 256), modulo 256. checkOf is the 32-bit FNV-1a hash. The size and
// the check let a wrong pass phrase, a truncated body or a damaged file be told from a good one.
//
// Thread-safe: file reads arrive from the layout preloader's workers. A key table is built whole
// before it is put in place and never changed afterwards; the engine's reader is bound to the table
// of its enabling, so a read in flight finishes with the table it started with.

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

class YQDecryptFileUtils {
  public:
    using KeyTable = std::array<uint8_t, 256>;

    static constexpr uint8_t kMarker[3] = {0x59, 0x51, 0xE5};
    static constexpr unsigned kKeySeed = 71;
    static constexpr unsigned kKeyStep = 157;
    static constexpr unsigned kKeyModulus = 251;
    static constexpr unsigned kBlockShift = 29;
    // Bytes of the size and the check at the end of the decrypted body.
    static constexpr size_t kCheckSize = 8;

    // The process-wide decrypting file utilities, created on first use and never destroyed (a
    // worker may still be reading through them at exit). Decryption starts disabled.
    static YQDecryptFileUtils* getInstance();

    virtual ~YQDecryptFileUtils() = default;

    // true: derives the key table from `passPhrase` and installs the decrypting file utilities as
    // the engine file utilities' delegate; an empty phrase is refused with a log line and nothing
    // changes. false: removes the delegate and forgets the key. The phrase is neither kept nor logged.
    void setDecryptEnabled(bool enabled, const std::string& passPhrase);
    bool isDecryptEnabled() const;

    // Data that ends with the marker is decrypted in place: the marker, the size and the check go.
    // Data without it (or shorter than the marker) stays as it is. False, with a log line and the
    // data untouched, when marked data cannot be decrypted: decryption is off, or the size or the
    // check do not match (wrong pass phrase, truncated or damaged body).
    bool decryptData(std::vector<unsigned char>& data) const;

    // The key table of a pass phrase, as described above.
    static KeyTable deriveKeyTable(const std::string& passPhrase);
    // The byte that masks position `index` of a body.
    static uint8_t maskAt(const KeyTable& key, size_t index);
    static uint32_t checkOf(const unsigned char* data, size_t size);
    static bool hasMarker(const std::vector<unsigned char>& data);

  protected:
    // Without a key (decryption off), or bound to one.
    explicit YQDecryptFileUtils(std::shared_ptr<const KeyTable> key = nullptr) : _key(std::move(key)) {}
    YQDecryptFileUtils(const YQDecryptFileUtils&) = delete;
    YQDecryptFileUtils& operator=(const YQDecryptFileUtils&) = delete;

    // `what` names the data in log lines (a file path).
    bool decryptData(std::vector<unsigned char>& data, const std::string& what) const;
    // Puts a reader that decrypts with `key` in front of the engine's file reads; null takes it away.
    virtual void installAsDelegate(std::shared_ptr<const KeyTable> key) = 0;

  private:
    std::shared_ptr<const KeyTable> currentKey() const;

    mutable std::mutex _mutex;
    std::shared_ptr<const KeyTable> _key;  // null while disabled
};
