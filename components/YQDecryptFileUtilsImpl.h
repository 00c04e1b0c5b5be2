#pragma once
// The decrypting file utilities over the engine's: a file reader that reads the file from disk and
// decrypts it (see YQDecryptFileUtils for the format). YQDecryptFileUtils::getInstance() makes the
// process-wide instance; enabling decryption hands the engine file utilities an instance bound to
// the new key as their delegate. Thread-safe.

#include <memory>
#include <string>
#include <vector>

#include "components/YQDecryptFileUtils.h"
#include "engine/storage/FileUtilsDelegate.h"

class YQDecryptFileUtilsImpl : public engine::FileUtilsDelegate, public YQDecryptFileUtils {
  public:
    // Without a key until enabled, or bound to `key` for good.
    explicit YQDecryptFileUtilsImpl(std::shared_ptr<const KeyTable> key = nullptr);

    // The plain read of the file at `fullPath`, then decryptData. False (logged, `out` empty) when
    // the file cannot be read or its marked data does not decrypt; the file is never changed.
    bool readFile(const std::string& fullPath, std::vector<unsigned char>& out) override;
    // The same for an asset name (search paths apply); empty on failure.
    std::vector<unsigned char> getDataFromFile(const std::string& path);

  protected:
    void installAsDelegate(std::shared_ptr<const KeyTable> key) override;
};
