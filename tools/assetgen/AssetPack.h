#pragma once
// The plan of the stand-in pack and its output folder. Manifest entries are added first; then
// writeAll() lets every writer plan the files its entry names (require, contribute) and writes
// every planned file, several at once on worker threads. Planning runs on the calling thread.

#include <rapidjson/document.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "AssetWriter.h"
#include "TextPainter.h"

namespace assetgen {

class AssetPack {
  public:
    // `outDir` without a trailing slash; `fontFile` is the TrueType file copied as fonts and used
    // to draw the pictures' names.
    AssetPack(std::string outDir, std::string fontFile);

    void addWriter(std::unique_ptr<AssetWriter> writer);
    // Plans a manifest entry: the first member whose key is a writer's kind names the path.
    // Entries for a path already planned combine with it (see AssetWriter::joinsArrays); a
    // different kind for the same path is an error. False with a message naming `origin`.
    bool add(const rapidjson::Value& entry, const std::string& origin);
    // Plans an implied file unless the path is already planned. `entry` must hold the kind's key.
    void require(const rapidjson::Value& entry);
    // Plans an implied file, combining with an entry already planned (for kinds that join).
    void contribute(const rapidjson::Value& entry);
    // The same for a picture of a given size (ignored when the path is empty or planned).
    void requirePicture(const std::string& path, double width, double height);
    bool planned(const std::string& path) const { return _plan.count(path) != 0; }
    // The planned entry for a path, or null.
    const rapidjson::Value* entryFor(const std::string& path) const;

    // Writes everything with up to `threads` workers; false when any writer failed (the others
    // are still written).
    bool writeAll(unsigned threads = 1);

    // Writes bytes to outDir/path, creating folders. False with a message on failure.
    bool writeFile(const std::string& path, const std::string& bytes);
    bool writeFile(const std::string& path, const std::vector<unsigned char>& bytes);

    // The calling thread's text painter over the pack's font (each thread has its own, since a
    // FreeType face serves one thread).
    TextPainter& painter();
    // False with a message when the font cannot be opened.
    bool checkFont();
    const std::string& fontFile() const { return _fontFile; }
    const std::string& outDir() const { return _outDir; }
    size_t filesWritten() const { return _filesWritten; }

  private:
    struct Planned {
        AssetWriter* writer = nullptr;
        std::unique_ptr<rapidjson::Document> entry;
        std::string origin;
        bool planned = false;
    };
    AssetWriter* writerFor(const rapidjson::Value& entry, std::string* path) const;
    static const char* conflictingScalar(const rapidjson::Value& planned, const rapidjson::Value& entry);
    static void combine(rapidjson::Value& into, const rapidjson::Value& from, bool joinArrays,
                        rapidjson::Document::AllocatorType& allocator);

    std::string _outDir;
    std::string _fontFile;
    std::mutex _paintersMutex;
    std::vector<std::unique_ptr<TextPainter>> _painters;
    std::vector<std::unique_ptr<AssetWriter>> _writers;
    std::map<std::string, Planned> _plan;
    std::atomic<size_t> _filesWritten{0};
    std::atomic<bool> _writing{false};
    const unsigned long _id;  // tells packs apart in the per-thread painter table
};

}  // namespace assetgen
