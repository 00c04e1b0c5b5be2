#pragma once
// A replaceable reader behind the file utilities: once installed, every whole-file read of the
// engine (bytes, text, plists, pictures, fonts) goes through it, e.g. to decrypt asset files.
// Called from any thread that reads files (the layout preloader and texture cache workers), so an
// implementation must be thread-safe.

#include <string>
#include <vector>

namespace engine {

class FileUtilsDelegate {
  public:
    virtual ~FileUtilsDelegate() = default;

    // Reads the whole file at `fullPath` into `out` (replacing its content). Its answer is final:
    // false means the read failed. FileUtils::readFileFromDisk gives the plain read to build on.
    virtual bool readFile(const std::string& fullPath, std::vector<unsigned char>& out) = 0;
};

}  // namespace engine
