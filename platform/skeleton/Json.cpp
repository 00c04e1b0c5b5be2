#include "skeleton/Json.h"

#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <strings.h>
#include <vector>

namespace skel {

// Bump allocator for one tree: nodes and strings are never freed one by one, so a tree costs a
// handful of allocations however many nodes it has.
struct Json::Arena {
    std::vector<char*> blocks;
    char* cursor = nullptr;
    size_t left = 0;
    size_t nextBlock = 16 * 1024;

    ~Arena() {
        for (char* b : blocks) std::free(b);
    }
    void* allocate(size_t bytes) {
        bytes = (bytes + 7) & ~size_t(7);
        if (bytes > left) {
            size_t size = bytes > nextBlock ? bytes : nextBlock;
            char* b = static_cast<char*>(std::malloc(size));
            if (!b) throw std::bad_alloc();
            blocks.push_back(b);
            cursor = b;
            left = size;
            if (nextBlock < 1024 * 1024) nextBlock *= 2;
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
    bool String(const char* s, rapidjson::SizeType length, bool) {
        Json* n = add(Json::Type::String);
        n->valueString = _arena->copyString(s, length);
        return true;
    }
    bool Key(const char* s, rapidjson::SizeType length, bool) {
        _pendingKey = _arena->copyString(s, length);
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
            if (f.last) f.last->next = n; else f.node->child = n;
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
        n->valueInt = d <= lo ? std::numeric_limits<int>::min()
                              : d >= hi ? std::numeric_limits<int>::max() : static_cast<int>(d);
        return true;
    }
    bool open(Json::Type type) {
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
        JsonBuilder builder(arena);
        rapidjson::Reader reader;
        rapidjson::MemoryStream stream(text, length);
        rapidjson::ParseResult ok = reader.Parse<rapidjson::kParseDefaultFlags>(stream, builder);
        if (!ok || !builder.root()) {
            if (error) {
                *error = std::string(ok ? "empty text" : rapidjson::GetParseError_En(ok.Code())) + " at offset " +
                         std::to_string(ok.Offset());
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
        if (c->key && strcasecmp(c->key, name) == 0) return c;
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
