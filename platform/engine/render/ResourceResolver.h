#pragma once
// How the render code finds and reads its asset files (pictures, plists, fonts, maps). By default a
// name is its own full path and files are read from disk; the file utilities install their search
// paths and their (possibly decrypting) reader here. Thread-safe: the texture cache's worker reads
// through it. Install the functions before any worker runs.

#include <functional>
#include <string>
#include <vector>

namespace engine {

class ResourceResolver {
public:
    using FullPathFunction = std::function<std::string(const std::string& name)>;
    using ReadFunction = std::function<bool(const std::string& fullPath, std::vector<unsigned char>& out)>;

    // Full path of an asset name; empty when it cannot be found.
    static std::string fullPath(const std::string& name);
    // Reads a whole file; false (no log) when it is missing or is a directory.
    static bool readBytes(const std::string& fullPath, std::vector<unsigned char>& out);
    static bool readText(const std::string& fullPath, std::string& out);
    // The folder part of a path, with its trailing "/" (empty for a bare name).
    static std::string directoryOf(const std::string& path);

    // Null restores the default.
    static void setFullPathFunction(FullPathFunction fn);
    static void setReadFunction(ReadFunction fn);
};

}  // namespace engine
