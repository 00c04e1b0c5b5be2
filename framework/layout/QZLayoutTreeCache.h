#pragma once
// Parsed layout trees that the layout preloader's workers made, kept so that building the layout
// afterwards (QZLayerJson::create, a dialect's initFromJsonFile) takes the tree instead of parsing
// the same text again on the frame thread.
//
// A tree is keyed by the file's full path and stamped with the length and a hash of the text it
// was parsed from: a reader uses it only when the file's bytes read now give the same stamp, so a
// layout changed on disk, or read through other search paths, is parsed as before. The readers
// never change a tree, so one tree serves every layout built from it.
//
// Bound: the texts of the trees kept add up to at most kMaxTextBytes; a new tree past it first
// drops the oldest unheld ones, and is not kept when that is not enough. releaseUnused (with the
// purge of unused textures and skeleton data) drops every tree that no reader is using and no
// Hold names. Main thread only: the preloader hands its trees over in its main-thread tick.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "skeleton/Json.h"

class QZLayoutTreeCache {
  public:
    using Tree = std::shared_ptr<const skel::Json>;
    static constexpr size_t kMaxTextBytes = 1024 * 1024;

    // Keeps a file's tree through releaseUnused while it lives, whether the tree is in the cache
    // yet or comes later: for a layout that is read ahead of a tap that builds it.
    class Hold {
      public:
        explicit Hold(const std::string& file);
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
        const std::string& path() const { return _path; }

      private:
        std::string _path;
    };

    static QZLayoutTreeCache* getInstance();

    // The stamp of a text: its length with this hash.
    static uint64_t hashText(const unsigned char* text, size_t size);

    // Keeps `tree` (a parsed tree converts), parsed from a text of `size` bytes hashing to
    // `hash`, for the file at full path `path`, in place of an earlier one. False (the cache's
    // share let go) for an empty path or a null tree, or when the bound leaves no room.
    bool put(const std::string& path, Tree tree, uint64_t hash, size_t size);
    // The tree of `path` when it was parsed from a text of this stamp, else null.
    Tree find(const std::string& path, uint64_t hash, size_t size) const;
    bool contains(const std::string& path) const { return _entries.count(path) != 0; }

    // Off, nothing is kept (what is kept goes at once) and every build parses its text: for
    // benchmarks that compare both ways by turns. On from the start.
    void setEnabled(bool enabled);
    bool isEnabled() const { return _enabled; }

    // Drops the trees no reader is using and no Hold names.
    void releaseUnused();
    void clear();

    size_t getTreeCount() const { return _entries.size(); }
    size_t getTextBytes() const { return _textBytes; }

  private:
    QZLayoutTreeCache() = default;

    struct Entry {
        std::shared_ptr<const skel::Json> tree;
        uint64_t hash = 0;
        size_t size = 0;
        uint64_t order = 0;  // when it was kept: the oldest goes first past the bound
    };
    bool isUnused(const std::string& path, const Entry& entry) const;
    // Drops unused entries, oldest first, until `needed` more bytes fit under the bound.
    void makeRoom(size_t needed);
    void erase(std::map<std::string, Entry>::iterator it);

    std::map<std::string, Entry> _entries;
    std::map<std::string, int> _holds;  // full path -> live Holds
    size_t _textBytes = 0;
    uint64_t _nextOrder = 0;
    bool _enabled = true;
};
