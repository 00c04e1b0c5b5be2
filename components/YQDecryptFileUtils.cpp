/*
 * Decrypts file contents held in memory, in place, once a pass phrase has been set. Encrypted data
 * ends in a marker; before it comes a masked body holding the plain bytes, their size and a hash.
 * setDecryptEnabled derives a key table and publishes it under _mutex, and decryptData works on
 * its own reference to that table, so switching keys does not disturb a call in progress.
 */
#include "components/YQDecryptFileUtils.h"

#include <algorithm>

#include "components/YQDecryptFileUtilsImpl.h"
#include "engine/base/Log.h"

namespace {

const char* const kTag = "YQDecryptFileUtils";

uint32_t readLittleEndian(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace

constexpr uint8_t YQDecryptFileUtils::kMarker[3];

YQDecryptFileUtils* YQDecryptFileUtils::getInstance() {
    // Nothing here deletes the object, so it stays usable while other static objects are being
    // destroyed.
    static YQDecryptFileUtilsImpl* instance = new YQDecryptFileUtilsImpl();
    return instance;
}

void YQDecryptFileUtils::setDecryptEnabled(bool enabled, const std::string& passPhrase) {
    if (!enabled) {
        // The delegate goes first and the key second; enabling runs the other way round, so the
        // key is in place before the delegate is installed. installAsDelegate is called without
        // holding the lock in both cases.
        installAsDelegate(nullptr);
        std::lock_guard<std::mutex> lock(_mutex);
        _key.reset();
        return;
    }
    if (passPhrase.empty()) {
        // A refused phrase leaves an earlier key and delegate as they were.
        engine::Log::print(kTag, "setDecryptEnabled: an empty pass phrase is refused");
        return;
    }
    auto key = std::make_shared<const KeyTable>(deriveKeyTable(passPhrase));
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _key = key;
    }
    installAsDelegate(std::move(key));
}

bool YQDecryptFileUtils::isDecryptEnabled() const {
    return currentKey() != nullptr;
}

std::shared_ptr<const YQDecryptFileUtils::KeyTable> YQDecryptFileUtils::currentKey() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _key;
}

YQDecryptFileUtils::KeyTable YQDecryptFileUtils::deriveKeyTable(const std::string& passPhrase) {
    KeyTable key{};
    // Also keeps the modulo by passPhrase.size() below from dividing by zero.
    if (passPhrase.empty()) return key;
    unsigned sum = kKeySeed;
    for (size_t i = 0; i < key.size(); ++i) {
        // The phrase repeats cyclically while the sum carries over, so an entry depends on the
        // characters before it as well.
        sum = (sum + static_cast<unsigned char>(passPhrase[i % passPhrase.size()]) + kKeyStep) % kKeyModulus;
        key[i] = static_cast<uint8_t>(sum);
    }
    return key;
}

uint8_t YQDecryptFileUtils::maskAt(const KeyTable& key, size_t index) {
    // Past the table's end the entries repeat, shifted by kBlockShift per completed round and
    // wrapped to 8 bits: index key.size() + 2 gives key[2] + kBlockShift.
    return static_cast<uint8_t>(key[index % key.size()] + kBlockShift * (index / key.size()));
}

uint32_t YQDecryptFileUtils::checkOf(const unsigned char* data, size_t size) {
    uint32_t hash = 2166136261u;
    for (size_t i = 0; i < size; ++i) {
        hash ^= data[i];
        hash *= 16777619u;
    }
    return hash;
}

bool YQDecryptFileUtils::hasMarker(const std::vector<unsigned char>& data) {
    const size_t n = sizeof(kMarker);
    // The size test comes first because data.end() - n would otherwise point before the buffer.
    return data.size() >= n && std::equal(kMarker, kMarker + n, data.end() - n);
}

bool YQDecryptFileUtils::decryptData(std::vector<unsigned char>& data) const {
    return decryptData(data, "data");
}

bool YQDecryptFileUtils::decryptData(std::vector<unsigned char>& data, const std::string& what) const {
    // Data without the marker counts as plain and succeeds unchanged, with or without a key.
    if (!hasMarker(data)) return true;
    std::shared_ptr<const KeyTable> key = currentKey();
    if (!key) {
        engine::Log::print(kTag, "%s: encrypted, but decryption is not enabled", what.c_str());
        return false;
    }
    const size_t bodySize = data.size() - sizeof(kMarker);
    if (bodySize < kCheckSize) {
        engine::Log::print(kTag, "%s: encrypted body of %zu bytes is truncated", what.c_str(), bodySize);
        return false;
    }
    // Decrypted into a copy first, so that data that fails the check is handed back untouched.
    std::vector<unsigned char> plain(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(bodySize));
    for (size_t i = 0; i < plain.size(); ++i) plain[i] ^= maskAt(*key, i);
    const size_t plainSize = bodySize - kCheckSize;
    const uint32_t storedSize = readLittleEndian(&plain[plainSize]);
    const uint32_t storedCheck = readLittleEndian(&plain[plainSize + 4]);
    // The size is compared first, so the hash is computed only when the length already fits.
    if (storedSize != plainSize || storedCheck != checkOf(plain.data(), plainSize)) {
        engine::Log::print(kTag, "%s: does not decrypt (wrong pass phrase, or a truncated or damaged body)",
                           what.c_str());
        return false;
    }
    // Cuts off the size and hash, then hands the plain bytes to the caller by swapping buffers.
    plain.resize(plainSize);
    data.swap(plain);
    return true;
}
