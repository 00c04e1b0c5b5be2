#pragma once
// A variant of the engine: none, int, float, double, bool, string, vector of values or map of
// values. The as* accessors convert between the scalar kinds the way plists and event payloads
// need it: numeric strings read as numbers, "true"/"1" strings read as true, numbers print as their
// shortest exact text. Containers are owned by the value (deep copies). Not thread-safe.

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class Value;
using ValueVector = std::vector<Value>;
using ValueMap = std::unordered_map<std::string, Value>;

class Value {
  public:
    enum class Type { NONE, INTEGER, FLOAT, DOUBLE, BOOLEAN, STRING, VECTOR, MAP };

    static const Value Null;

    Value();
    explicit Value(int v);
    explicit Value(float v);
    explicit Value(double v);
    explicit Value(bool v);
    explicit Value(const char* v);  // null gives an empty string
    explicit Value(const std::string& v);
    explicit Value(std::string&& v);
    explicit Value(const ValueVector& v);
    explicit Value(ValueVector&& v);
    explicit Value(const ValueMap& v);
    explicit Value(ValueMap&& v);
    Value(const Value& other);
    Value(Value&& other) noexcept;
    ~Value();

    Value& operator=(const Value& other);
    Value& operator=(Value&& other) noexcept;

    Type getType() const { return _type; }
    bool isNull() const { return _type == Type::NONE; }

    // Scalar conversions. NONE, vectors and maps give 0 / false / "". Strings are read from their
    // leading number ("12px" -> 12, "abc" -> 0); out-of-range numbers are clamped for ints.
    int asInt() const;
    float asFloat() const;
    double asDouble() const;
    // Strings: true for "true" (any case) and for nonzero numbers ("1", "2.5"); false otherwise.
    bool asBool() const;
    // Numbers as their shortest text that reads back to the same value; bools as "true"/"false".
    std::string asString() const;

    // The held container, or a shared empty one when this value holds something else.
    const ValueVector& asValueVector() const;
    const ValueMap& asValueMap() const;
    // Mutable access; a value of another type is first replaced by an empty container.
    ValueVector& asValueVector();
    ValueMap& asValueMap();

    // Same type and same content (deep for containers).
    bool operator==(const Value& other) const;
    bool operator!=(const Value& other) const { return !(*this == other); }

    void clear();

  private:
    void copyFrom(const Value& other);

    Type _type = Type::NONE;
    union {
        int i;
        float f;
        double d;
        bool b;
    } _num{};
    std::string _str;
    std::unique_ptr<ValueVector> _vec;
    std::unique_ptr<ValueMap> _map;
};

}  // namespace engine
