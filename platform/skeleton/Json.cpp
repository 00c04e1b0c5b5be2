#include "skeleton/Json.h"

#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

namespace skel {

namespace {

unsigned char lowerAscii(unsigned char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

// strcasecmp of the "C" locale (ASCII letters only), inlined.
bool sameKeyIgnoringCase(const char* a, const char* b) {
    for (;; ++a, ++b) {
        const unsigned char x = lowerAscii(static_cast<unsigned char>(*a));
        if (x != lowerAscii(static_cast<unsigned char>(*b))) return false;
        if (x == 0) return true;
    }
}

constexpr size_t kBlockSize = 64 * 1024;
constexpr size_t kMaxPooledBlocks = 256;  // 16 MB of small blocks per thread
constexpr size_t kMaxPooledLarge = 8 * 1024 * 1024;
// Deeper than any skeleton or layout; RapidJSON's reader recurses once per level, so a damaged
// text of nothing but brackets would otherwise exhaust the stack.
constexpr size_t kMaxDepth = 512;

// Blocks of freed trees, kept per thread for the next parse: a fresh block costs page faults that
// would otherwise dominate parsing. Blocks may be freed on another thread than they came from.
// Trees outliving their thread's pool (static trees at exit) free their blocks directly.
thread_local bool t_poolGone = false;

struct BlockPool {
    std::vector<char*> small;
    char* large = nullptr;
    size_t largeSize = 0;
    ~BlockPool() {
        for (char* b : small) std::free(b);
        std::free(large);
        t_poolGone = true;
    }
};
thread_local BlockPool t_pool;

}  // namespace

// Bump allocator for one tree: nodes and strings are never freed one by one, so a tree costs a
// handful of allocations however many nodes it has.
struct Json::Arena {
    struct Block {
        char* data;
        size_t size;
    };
    std::vector<Block> blocks;
    char* cursor = nullptr;
    size_t left = 0;

    ~Arena() {
        for (const Block& b : blocks) {
            if (t_poolGone) {
                std::free(b.data);
            } else if (b.size == kBlockSize && t_pool.small.size() < kMaxPooledBlocks) {
                t_pool.small.push_back(b.data);
            } else if (b.size > kBlockSize && b.size <= kMaxPooledLarge && b.size > t_pool.largeSize) {
                std::free(t_pool.large);
                t_pool.large = b.data;
                t_pool.largeSize = b.size;
            } else {
                std::free(b.data);
            }
        }
    }
    char* newBlock(size_t size) {
        char* b = nullptr;
        if (size <= kBlockSize) {
            size = kBlockSize;
            if (!t_poolGone && !t_pool.small.empty()) {
                b = t_pool.small.back();
                t_pool.small.pop_back();
            }
        } else if (!t_poolGone && t_pool.large && t_pool.largeSize >= size) {
            b = t_pool.large;
            size = t_pool.largeSize;
            t_pool.large = nullptr;
            t_pool.largeSize = 0;
        }
        if (!b) b = static_cast<char*>(std::malloc(size));
        if (!b) throw std::bad_alloc();
        blocks.push_back({b, size});
        return b;
    }
    void* allocate(size_t bytes) {
        bytes = (bytes + 7) & ~size_t(7);
        if (bytes > left) {
            if (bytes > kBlockSize) return newBlock(bytes);  // oversize: its own block, cursor kept
            cursor = newBlock(bytes);
            left = kBlockSize;
        }
        void* p = cursor;
        cursor += bytes;
        left -= bytes;
        return p;
    }
    const char* copyString(const char* s, size_t length) {
        char* p = static_cast<char*>(allocate(length + 1));
        std::memcpy(p, s, length);
        p[length] = '\0';
        return p;
    }
};

// Builds the tree from RapidJSON's event stream directly (no intermediate DOM).
class JsonBuilder : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, JsonBuilder> {
  public:
    explicit JsonBuilder(Json::Arena* arena) : _arena(arena) { _stack.reserve(32); }

    Json* root() const { return _root; }
    bool tooDeep() const { return _tooDeep; }

    bool Null() { return add(Json::Type::Null) != nullptr; }
    bool Bool(bool b) {
        Json* n = add(b ? Json::Type::True : Json::Type::False);
        n->valueInt = b ? 1 : 0;
        n->valueFloat = n->valueInt;
        n->valueDouble = n->valueInt;
        return true;
    }
    bool Int(int i) { return number(i); }
    bool Uint(unsigned u) { return number(u); }
    bool Int64(int64_t i) { return number(static_cast<double>(i)); }
    bool Uint64(uint64_t u) { return number(static_cast<double>(u)); }
    bool Double(double d) { return number(d); }
    // In-situ parsing hands out strings already terminated inside the arena's copy of the text.
    bool String(const char* s, rapidjson::SizeType length, bool copy) {
        Json* n = add(Json::Type::String);
        n->valueString = copy ? _arena->copyString(s, length) : s;
        return true;
    }
    bool Key(const char* s, rapidjson::SizeType length, bool copy) {
        _pendingKey = copy ? _arena->copyString(s, length) : s;
        return true;
    }
    bool StartObject() { return open(Json::Type::Object); }
    bool EndObject(rapidjson::SizeType) { return close(); }
    bool StartArray() { return open(Json::Type::Array); }
    bool EndArray(rapidjson::SizeType) { return close(); }

  private:
    struct Frame {
        Json* node;
        Json* last;
    };

    Json* add(Json::Type type) {
        Json* n = new (_arena->allocate(sizeof(Json))) Json();
        n->type = type;
        n->key = _pendingKey;
        _pendingKey = nullptr;
        if (_stack.empty()) {
            _root = n;
        } else {
            Frame& f = _stack.back();
            if (f.last)
                f.last->next = n;
            else
                f.node->child = n;
            f.last = n;
            ++f.node->size;
        }
        return n;
    }
    bool number(double d) {
        Json* n = add(Json::Type::Number);
        n->valueDouble = d;
        n->valueFloat = static_cast<float>(d);
        // Truncate; out-of-range values clamp instead of invoking undefined conversion.
        constexpr double lo = std::numeric_limits<int>::min();
        constexpr double hi = std::numeric_limits<int>::max();
        n->valueInt = d <= lo   ? std::numeric_limits<int>::min()
                      : d >= hi ? std::numeric_limits<int>::max()
                                : static_cast<int>(d);
        return true;
    }
    bool open(Json::Type type) {
        if (_stack.size() >= kMaxDepth) {
            _tooDeep = true;
            return false;
        }
        Json* n = add(type);
        _stack.push_back({n, nullptr});
        return true;
    }
    bool close() {
        _stack.pop_back();
        return true;
    }

    Json::Arena* _arena;
    Json* _root = nullptr;
    const char* _pendingKey = nullptr;
    std::vector<Frame> _stack;
    bool _tooDeep = false;
};

Json* Json::parse(const char* text, std::string* error) {
    if (!text) {
        if (error) *error = "no text";
        return nullptr;
    }
    return parse(text, std::strlen(text), error);
}

Json* Json::parse(const char* text, size_t length, std::string* error) {
    if (!text) {
        if (error) *error = "no text";
        return nullptr;
    }
    auto* arena = new Arena();
    try {
        // One copy of the text into the arena, parsed in place: strings and keys stay there, so the
        // tree needs no second copy of them.
        char* buffer = static_cast<char*>(arena->allocate(length + 1));
        std::memcpy(buffer, text, length);
        buffer[length] = '\0';
        JsonBuilder builder(arena);
        rapidjson::Reader reader;
        rapidjson::InsituStringStream stream(buffer);
        rapidjson::ParseResult ok = reader.Parse<rapidjson::kParseInsituFlag>(stream, builder);
        if (!ok || !builder.root()) {
            if (error) {
                const char* what = !ok ? rapidjson::GetParseError_En(ok.Code()) : "empty text";
                if (builder.tooDeep()) what = "nesting deeper than 512 levels";
                *error = std::string(what) + " at offset " + std::to_string(ok.Offset());
            }
            delete arena;
            return nullptr;
        }
        Json* root = builder.root();
        root->_arena = arena;
        return root;
    } catch (const std::bad_alloc&) {
        if (error) *error = "out of memory";
        delete arena;
        return nullptr;
    }
}

void Json::dispose(Json* root) {
    if (!root) return;
    // Nodes are trivially destructible; freeing the arena frees the whole tree, root included.
    delete root->_arena;
}

Json* Json::getItem(const char* name) const {
    if (type != Type::Object || !name) return nullptr;
    for (Json* c = child; c; c = c->next) {
        if (c->key && sameKeyIgnoringCase(c->key, name)) return c;
    }
    return nullptr;
}

Json* Json::getItemAt(int index) const {
    Json* c = child;
    for (int i = 0; c && i < index; ++i) c = c->next;
    return index < 0 ? nullptr : c;
}

const char* Json::getString(const Json* object, const char* key, const char* defaultValue) {
    const Json* item = object ? object->getItem(key) : nullptr;
    return item ? item->valueString : defaultValue;
}

int Json::getInt(const Json* object, const char* key, int defaultValue) {
    const Json* item = object ? object->getItem(key) : nullptr;
    return item ? item->valueInt : defaultValue;
}

float Json::getFloat(const Json* object, const char* key, float defaultValue) {
    const Json* item = object ? object->getItem(key) : nullptr;
    return item ? item->valueFloat : defaultValue;
}

}  // namespace skel
