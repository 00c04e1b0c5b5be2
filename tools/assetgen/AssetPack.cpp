/*
 * Holds a map from output path to a planned entry, the writer that handles it and the origin it
 * came from. Entries enter through add(), directly or by way of require(), contribute() and
 * requirePicture(). writeAll() then runs planning rounds until nothing new turns up and lets
 * threads share out the writing. Writers must be registered before entries are added, since add()
 * picks the writer at once. The plan has no lock, so it may change only while a single thread
 * runs.
 */
#include "AssetPack.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

namespace assetgen {

namespace {
// Ids start at 1 and are not reused, so a painter left in a thread's table by a destroyed pack
// cannot be taken for one of a later pack at the same address.
std::atomic<unsigned long> g_packs{0};
}  // namespace

AssetPack::AssetPack(std::string outDir, std::string fontFile)
    : _outDir(std::move(outDir)), _fontFile(std::move(fontFile)), _id(++g_packs) {}

void AssetPack::addWriter(std::unique_ptr<AssetWriter> writer) {
    _writers.push_back(std::move(writer));
}

// Writers are tried in the order they were added, so an entry holding two kinds' keys goes to the
// writer registered first. A key whose value is not a string is passed over, and `path` stays
// untouched when null is returned.
AssetWriter* AssetPack::writerFor(const rapidjson::Value& entry, std::string* path) const {
    if (!entry.IsObject()) return nullptr;
    for (const auto& writer : _writers) {
        const char* key = writer->kind();
        if (entry.HasMember(key) && entry[key].IsString()) {
            *path = entry[key].GetString();
            return writer.get();
        }
    }
    return nullptr;
}

// The first member that both entries give as a plain value (a number, string or switch) and that
// differs between them: two manifests that plan one file differently would otherwise leave it to
// the order the manifests are read in which of them the pack follows.
const char* AssetPack::conflictingScalar(const rapidjson::Value& planned, const rapidjson::Value& entry) {
    if (!planned.IsObject() || !entry.IsObject()) return nullptr;
    for (const auto& m : entry.GetObject()) {
        auto found = planned.FindMember(m.name);
        if (found == planned.MemberEnd()) continue;
        const rapidjson::Value& a = found->value;
        const rapidjson::Value& b = m.value;
        // Lists and objects are left to combine(). RapidJSON compares 40 and 40.0 as equal, while
        // true and "true" differ by type and count as a conflict.
        const bool scalars = !a.IsObject() && !a.IsArray() && !b.IsObject() && !b.IsArray();
        if (scalars && a != b) return m.name.GetString();
    }
    return nullptr;
}

// With joinArrays, "bones": [a] and then [b] become [a, b]; without it the result is [b]. Values
// are copied with the allocator of the planned document, because `from` may belong to a document
// that goes away after the call.
void AssetPack::combine(rapidjson::Value& into, const rapidjson::Value& from, bool joinArrays,
                        rapidjson::Document::AllocatorType& allocator) {
    for (const auto& m : from.GetObject()) {
        auto found = into.FindMember(m.name);
        if (found == into.MemberEnd()) {
            into.AddMember(rapidjson::Value(m.name, allocator), rapidjson::Value(m.value, allocator),
                           allocator);
        } else if (joinArrays && ((m.value.IsArray() && m.value.Empty()) ||
                                  (m.value.IsObject() && m.value.ObjectEmpty()))) {
            // An empty list adds nothing to what is planned ("this skin exists" from a layout).
        } else if (joinArrays && found->value.IsArray() && m.value.IsArray()) {
            // Items are appended without a check for duplicates, so [a] joined with [a] holds a
            // twice.
            for (const auto& item : m.value.GetArray())
                found->value.PushBack(rapidjson::Value(item, allocator), allocator);
        } else if (joinArrays && found->value.IsObject() && m.value.IsObject()) {
            combine(found->value, m.value, joinArrays, allocator);
        } else {
            // Top-level plain values get here already proven equal by conflictingScalar(). Plain
            // values inside joined objects are not compared, so there the later one wins.
            found->value.CopyFrom(m.value, allocator);
        }
    }
}

bool AssetPack::add(const rapidjson::Value& entry, const std::string& origin) {
    // Worker threads read _plan without a lock during writing, so an insertion then would be a
    // data race.
    assert(!_writing && "writers plan the files they name in plan(), never in write()");
    std::string path;
    AssetWriter* writer = writerFor(entry, &path);
    if (!writer) {
        std::fprintf(stderr, "assetgen: %s: an entry names no known kind\n", origin.c_str());
        return false;
    }
    // The test for ".." looks at the whole text, so a name such as "a..b.png" is refused too.
    if (path.empty() || path[0] == '/' || path.find("..") != std::string::npos) {
        std::fprintf(stderr, "assetgen: %s: \"%s\" is not a path inside the pack\n", origin.c_str(),
                     path.c_str());
        return false;
    }
    auto found = _plan.find(path);
    if (found != _plan.end()) {
        // Both checks come before combine(), so a refused entry leaves the planned one as it was.
        if (const char* member = conflictingScalar(*found->second.entry, entry)) {
            std::fprintf(stderr, "assetgen: %s: %s gives \"%s\" another value than %s does\n", origin.c_str(),
                         path.c_str(), member, found->second.origin.c_str());
            return false;
        }
        if (found->second.writer != writer) {
            std::fprintf(stderr, "assetgen: %s: %s is planned as a %s by %s\n", origin.c_str(), path.c_str(),
                         found->second.writer->kind(), found->second.origin.c_str());
            return false;
        }
        combine(*found->second.entry, entry, writer->joinsArrays(), found->second.entry->GetAllocator());
        return true;
    }
    Planned planned;
    planned.writer = writer;
    planned.entry = std::make_unique<rapidjson::Document>();
    planned.entry->CopyFrom(entry, planned.entry->GetAllocator());
    planned.origin = origin;
    _plan.emplace(path, std::move(planned));
    return true;
}

void AssetPack::require(const rapidjson::Value& entry) {
    std::string path;
    AssetWriter* writer = writerFor(entry, &path);
    // Without the lookup add() would merge into the planned entry, and an implied entry could
    // replace lists a manifest gave.
    if (!writer || _plan.count(path)) return;
    add(entry, "implied");
}

void AssetPack::contribute(const rapidjson::Value& entry) {
    std::string path;
    AssetWriter* writer = writerFor(entry, &path);
    if (!writer) return;
    // For kinds that do not join, an existing plan stands and the contribution is dropped.
    if (_plan.count(path) && !writer->joinsArrays()) return;
    add(entry, "implied");
}

void AssetPack::requirePicture(const std::string& path, double width, double height) {
    // A picture that a manifest already plans keeps the size given there, even if it differs from
    // the one asked for here.
    if (path.empty() || _plan.count(path)) return;
    rapidjson::Document picture(rapidjson::kObjectType);
    auto& a = picture.GetAllocator();
    picture.AddMember("picture", rapidjson::Value(path.c_str(), a), a);
    rapidjson::Value size(rapidjson::kArrayType);
    size.PushBack(width, a).PushBack(height, a);
    picture.AddMember("size", size, a);
    add(picture, "implied");
}

// The document keeps its address while the plan grows, as each entry is held by pointer, but
// values inside it may move when a later entry combines with it.
const rapidjson::Value* AssetPack::entryFor(const std::string& path) const {
    auto found = _plan.find(path);
    return found == _plan.end() ? nullptr : found->second.entry.get();
}

TextPainter& AssetPack::painter() {
    // One painter per thread and pack; the pack outlives its worker threads.
    thread_local std::map<unsigned long, TextPainter*> mine;
    // The slot is private to the thread, so a painter that exists is found without locking. The
    // lock guards only the shared list that owns the painters.
    TextPainter*& p = mine[_id];
    if (!p) {
        auto painter = std::make_unique<TextPainter>();
        painter->open(_fontFile);
        std::lock_guard<std::mutex> lock(_paintersMutex);
        _painters.push_back(std::move(painter));
        // Read while the lock is held, since otherwise back() could be a painter another thread
        // has just added.
        p = _painters.back().get();
    }
    return *p;
}

bool AssetPack::checkFont() {
    TextPainter probe;
    return probe.open(_fontFile);
}

bool AssetPack::writeAll(unsigned threads) {
    bool ok = true;
    // Planning may add entries, and those plan in turn.
    for (bool more = true; more;) {
        more = false;
        // The paths are collected first because plan() inserts into _plan. A glTF entry adds its
        // picture in the first round, the second round plans the picture, and the loop ends with a
        // round that finds nothing pending.
        std::vector<std::string> pending;
        for (const auto& p : _plan)
            if (!p.second.planned) pending.push_back(p.first);
        for (const std::string& path : pending) {
            Planned& planned = _plan.at(path);
            // Set before plan() runs so that the entry is not picked again. The reference survives
            // insertions because std::map does not move its nodes.
            planned.planned = true;
            more = true;
            planned.writer->plan(path, *planned.entry, *this);
        }
    }
    std::vector<std::pair<const std::string*, Planned*>> work;
    for (auto& p : _plan) work.emplace_back(&p.first, &p.second);
    std::atomic<size_t> next{0};
    std::atomic<bool> allWritten{true};
    auto worker = [&] {
        // Each next++ hands an index to exactly one thread, so no file is written twice and a
        // thread that finishes early takes more work.
        for (size_t i = next++; i < work.size(); i = next++) {
            Planned& planned = *work[i].second;
            if (!planned.writer->write(*work[i].first, *planned.entry, *this)) {
                std::fprintf(stderr, "assetgen: %s (from %s) was not written\n", work[i].first->c_str(),
                             planned.origin.c_str());
                allWritten = false;
            }
        }
    };
    _writing = true;
    std::vector<std::thread> pool;
    // The calling thread works too: 4 threads start 3 extra ones, and 0 or 1 starts none.
    for (unsigned t = 1; t < std::max(1u, threads); ++t) pool.emplace_back(worker);
    worker();
    // The workers use locals of this function by reference, so they must end before it returns.
    for (auto& t : pool) t.join();
    _writing = false;
    ok = ok && allWritten;
    return ok;
}

bool AssetPack::writeFile(const std::string& path, const std::string& bytes) {
    const std::filesystem::path full = std::filesystem::path(_outDir) / path;
    std::error_code ec;
    // The error code form does not throw. If the folder could not be made, opening the file fails
    // and the stream test below reports it.
    std::filesystem::create_directories(full.parent_path(), ec);
    std::ofstream out(full, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "assetgen: cannot write %s\n", full.string().c_str());
        return false;
    }
    ++_filesWritten;
    return true;
}

bool AssetPack::writeFile(const std::string& path, const std::vector<unsigned char>& bytes) {
    return writeFile(path, std::string(bytes.begin(), bytes.end()));
}

}  // namespace assetgen
