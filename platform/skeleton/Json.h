#pragma once
// The JSON tree read by the skeleton runtime and by the layout readers.
//
// A parsed text becomes a tree of `Json` nodes: type, key (members only), children in file order
// (`child` then `next`, `size` of them), `valueString` (strings only, else null), `valueInt` (the
// number truncated towards zero, clamped to int) and `valueFloat`. The literals true and false
// read as 1 and 0. Member lookup ignores letter case and returns the first match.
// Parsing is re-entrant: no global state, any thread. A tree belongs to whoever parsed it; free it
// with `Json::dispose` (or hold it in a `JsonPtr`). Every node and string lives in the tree's one
// arena, so pointers into a tree stay valid until it is disposed.

#include <memory>
#include <string>

namespace skel {

class Json {
  public:
    enum class Type { False, True, Null, Number, String, Array, Object };

    // Parses a whole text. Null for a null text, a syntax error or nesting deeper than 512
    // levels; the error (with its byte offset) goes to *error when given. Nothing is logged:
    // callers name the file in their log.
    static Json* parse(const char* text, std::string* error = nullptr);
    static Json* parse(const char* text, size_t length, std::string* error = nullptr);
    // Frees a tree returned by parse (null is fine). Only roots may be disposed.
    static void dispose(Json* root);

    // Case-insensitive first match among an object's members; null when absent or not an object.
    Json* getItem(const char* key) const;
    // The child at `index` in file order, null past the end.
    Json* getItemAt(int index) const;

    // Typed getters: the default only when the member is absent. A present member of another type
    // gives its own field: null text for a non-string, 0 for a non-number (true reads as 1).
    static const char* getString(const Json* object, const char* key, const char* defaultValue);
    static int getInt(const Json* object, const char* key, int defaultValue);
    static float getFloat(const Json* object, const char* key, float defaultValue);

    bool isNumber() const { return type == Type::Number; }
    bool isString() const { return type == Type::String; }
    bool isArray() const { return type == Type::Array; }
    bool isObject() const { return type == Type::Object; }

    Type type = Type::Null;
    const char* key = nullptr;          // member name, null for array items and the root
    const char* valueString = nullptr;  // strings only
    int valueInt = 0;
    float valueFloat = 0;
    double valueDouble = 0;  // the number as parsed, for callers that need more than float
    Json* child = nullptr;   // first child (arrays and objects)
    Json* next = nullptr;    // next sibling
    int size = 0;            // number of children

  private:
    friend class JsonBuilder;
    Json() = default;
    struct Arena;
    Arena* _arena = nullptr;  // set on the root only
};

struct JsonDeleter {
    void operator()(Json* root) const { Json::dispose(root); }
};
using JsonPtr = std::unique_ptr<Json, JsonDeleter>;

}  // namespace skel
