/*
 * Keeps parsed layout trees by path, each stamped with the hash and size of its text, within a
 * budget counted in text bytes. put() stores a tree, and find() hands it back only when the stamp
 * matches. When room is short, makeRoom() drops the oldest trees that nobody else shares and no
 * Hold names.
 */
#include "framework/layout/QZLayoutTreeCache.h"

#include <cstring>

#include "engine/storage/FileUtils.h"

namespace {

std::string fullPathOf(const std::string& file) {
    if (file.empty()) return file;
    const std::string full = engine::FileUtils::getInstance()->fullPathForFilename(file);
    return full.empty() ? file : full;
}

}  // namespace

QZLayoutTreeCache::Hold::Hold(const std::string& file) : _path(fullPathOf(file)) {
    // Counted by resolved path, so several holds on one file add up; put() must be given that same
    // path for a hold to cover its entry.
    ++getInstance()->_holds[_path];
}

QZLayoutTreeCache::Hold::~Hold() {
    auto& holds = getInstance()->_holds;
    auto it = holds.find(_path);
    // Removed at zero because isUnused() tests only whether the path is present.
    if (it != holds.end() && --it->second <= 0) holds.erase(it);
}

QZLayoutTreeCache* QZLayoutTreeCache::getInstance() {
    // Never freed, like the preloader that fills it.
    static QZLayoutTreeCache* instance = new QZLayoutTreeCache();
    return instance;
}

uint64_t QZLayoutTreeCache::hashText(const unsigned char* text, size_t size) {
    // Eight bytes a step: the stamp is taken of every text a reader builds from, so it must cost
    // far less than the parse it saves. Not a defence against a crafted file, only a check that
    // the text is still the one that was parsed.
    uint64_t hash = 0x9E3779B97F4A7C15ull ^ size;
    size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        uint64_t word;
        std::memcpy(&word, text + i, 8);
        hash = (hash ^ word) * 0x100000001B3ull;
        hash ^= hash >> 29;
    }
    for (; i < size; ++i) hash = (hash ^ text[i]) * 0x100000001B3ull;
    return hash ^ (hash >> 32);
}

bool QZLayoutTreeCache::put(const std::string& path, Tree tree, uint64_t hash, size_t size) {
    if (path.empty() || !tree || !_enabled) return false;
    auto old = _entries.find(path);
    // Dropped before the size checks, so a refused replacement leaves no entry for the path.
    if (old != _entries.end()) erase(old);
    if (size > kMaxTextBytes) return false;
    makeRoom(size);
    // makeRoom() gives up once everything left is in use, so the budget is checked again.
    if (_textBytes + size > kMaxTextBytes) return false;
    Entry entry;
    entry.tree = std::move(tree);
    entry.hash = hash;
    entry.size = size;
    entry.order = _nextOrder++;
    _entries.emplace(path, std::move(entry));
    _textBytes += size;
    return true;
}

QZLayoutTreeCache::Tree QZLayoutTreeCache::find(const std::string& path, uint64_t hash, size_t size) const {
    auto it = _entries.find(path);
    if (it == _entries.end() || it->second.size != size || it->second.hash != hash) return nullptr;
    return it->second.tree;
}

bool QZLayoutTreeCache::isUnused(const std::string& path, const Entry& entry) const {
    // A count of 1 is the cache's own reference; a reader sharing the tree raises it.
    return entry.tree.use_count() == 1 && _holds.count(path) == 0;
}

void QZLayoutTreeCache::releaseUnused() {
    for (auto it = _entries.begin(); it != _entries.end();) {
        auto next = std::next(it);
        if (isUnused(it->first, it->second)) erase(it);
        it = next;
    }
}

void QZLayoutTreeCache::setEnabled(bool enabled) {
    _enabled = enabled;
    if (!enabled) clear();
}

void QZLayoutTreeCache::clear() {
    // Trees a reader still shares outlive this, and the holds stay counted.
    _entries.clear();
    _textBytes = 0;
}

void QZLayoutTreeCache::makeRoom(size_t needed) {
    while (_textBytes + needed > kMaxTextBytes) {
        auto oldest = _entries.end();
        for (auto it = _entries.begin(); it != _entries.end(); ++it) {
            // The order number grows with each stored tree and find() leaves it alone, so age runs
            // from storing, not from last use.
            if (isUnused(it->first, it->second) &&
                (oldest == _entries.end() || it->second.order < oldest->second.order))
                oldest = it;
        }
        if (oldest == _entries.end()) return;
        erase(oldest);
    }
}

void QZLayoutTreeCache::erase(std::map<std::string, Entry>::iterator it) {
    _textBytes -= it->second.size;
    _entries.erase(it);
}
