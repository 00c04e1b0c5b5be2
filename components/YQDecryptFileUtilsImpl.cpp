/*
 * Reads files from disk and unmasks marked data before handing it on. A read by asset name
 * resolves the path first and then takes the same route as a read by full path, so both refuse
 * marked data that does not decrypt. The reader given to the engine is a separate instance with a
 * key of its own.
 */
#include "components/YQDecryptFileUtilsImpl.h"

#include <utility>

#include "engine/base/Log.h"
#include "engine/storage/FileUtils.h"

YQDecryptFileUtilsImpl::YQDecryptFileUtilsImpl(std::shared_ptr<const KeyTable> key)
    : YQDecryptFileUtils(std::move(key)) {}

bool YQDecryptFileUtilsImpl::readFile(const std::string& fullPath, std::vector<unsigned char>& out) {
    if (!engine::FileUtils::readFileFromDisk(fullPath, out)) return false;
    if (decryptData(out, fullPath)) return true;
    // decryptData leaves refused data untouched, so without this the caller would be left holding
    // masked bytes.
    out.clear();
    return false;
}

std::vector<unsigned char> YQDecryptFileUtilsImpl::getDataFromFile(const std::string& path) {
    std::vector<unsigned char> out;
    const std::string fullPath = engine::FileUtils::getInstance()->fullPathForFilename(path);
    if (fullPath.empty()) {
        engine::Log::print("YQDecryptFileUtils", "getDataFromFile: file not found: %s", path.c_str());
        return out;
    }
    if (!readFile(fullPath, out)) {
        engine::Log::print("YQDecryptFileUtils", "getDataFromFile: cannot read %s", fullPath.c_str());
    }
    return out;
}

void YQDecryptFileUtilsImpl::installAsDelegate(std::shared_ptr<const KeyTable> key) {
    // The engine owns its delegate, and this instance lives for the whole process: the engine gets
    // an instance of its own, bound to the key.
    std::unique_ptr<engine::FileUtilsDelegate> reader;
    if (key) reader = std::make_unique<YQDecryptFileUtilsImpl>(std::move(key));
    engine::FileUtils::setDelegate(std::move(reader));
}
