/*
 * Implements a value whose type tag says which storage counts: the number slot, the string, or a
 * container on the heap. Constructors, assignment and the mutable container accessors keep tag and
 * storage in step, and the conversions and comparison rely on that. Conversions that make no sense
 * for the held type give zero, false or empty. Numbers held as text go through the local helpers,
 * which bound the result.
 */
#include "engine/base/Value.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace engine {

namespace {

// Shared results for the const container accessors, which return references and so need an object
// that outlives the call.
const ValueVector kEmptyVector;
const ValueMap kEmptyMap;

// The leading number of a text, as strtod reads it; 0 when there is none.
double leadingNumber(const std::string& text) {
    const char* begin = text.c_str();
    char* end = nullptr;
    double v = std::strtod(begin, &end);
    // Text such as "inf", "nan" or "1e999" counts as 0 too.
    if (end == begin || !std::isfinite(v)) return 0.0;
    return v;
}

// Converting an out-of-range double to int is undefined, so the limits are checked before the
// cast. The cast drops the fraction: -2.7 gives -2.
int clampToInt(double v) {
    if (std::isnan(v)) return 0;
    if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(v);
}

int stringToInt(const std::string& text) {
    const char* begin = text.c_str();
    char* end = nullptr;
    // strtol sets errno on overflow but does not reset it on success, so an old ERANGE would be
    // mistaken for this call's.
    errno = 0;
    long v = std::strtol(begin, &end, 10);
    if (end == begin) return clampToInt(leadingNumber(text));  // e.g. ".5"
    // strtol stops at the point or exponent, so the text is read again as a double: "1e3" gives
    // 1000 rather than 1, and "2.9" gives 2.
    if (*end == '.' || *end == 'e' || *end == 'E') return clampToInt(leadingNumber(text));
    // On ERANGE v is the limit of long, and its sign picks the side. The comparison with INT_MAX
    // matters where long is wider than int: "3000000000" gives INT_MAX.
    if (errno == ERANGE || v > INT_MAX) return v < 0 ? INT_MIN : INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

// Shortest "%.*g" text that reads back as the same number (6 to 9 digits for float, 15 to 17 for double).
template <typename T>
std::string shortestText(T v, int minDigits, int maxDigits) {
    char buffer[64];
    for (int digits = minDigits; digits <= maxDigits; ++digits) {
        std::snprintf(buffer, sizeof(buffer), "%.*g", digits, static_cast<double>(v));
        // The text is narrowed to T before comparing, so 0.1f stops at "0.1", while 16777216.0f
        // needs 8 digits. A NaN equals nothing, so it runs through all the digits and keeps the
        // last text.
        if (static_cast<T>(std::strtod(buffer, nullptr)) == v) break;
    }
    return buffer;
}

// Only a is folded, and only its ASCII letters, so b must be given in lower case.
bool equalsIgnoreCase(const std::string& a, const char* b) {
    size_t n = std::strlen(b);
    if (a.size() != n) return false;
    for (size_t i = 0; i < n; ++i) {
        char c = a[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != b[i]) return false;
    }
    return true;
}

}  // namespace

const Value Value::Null;

Value::Value() = default;
Value::Value(int v) : _type(Type::INTEGER) {
    _num.i = v;
}
Value::Value(float v) : _type(Type::FLOAT) {
    _num.f = v;
}
Value::Value(double v) : _type(Type::DOUBLE) {
    _num.d = v;
}
Value::Value(bool v) : _type(Type::BOOLEAN) {
    _num.b = v;
}
// A null pointer becomes an empty string, still of type STRING.
Value::Value(const char* v) : _type(Type::STRING), _str(v ? v : "") {}
Value::Value(const std::string& v) : _type(Type::STRING), _str(v) {}
Value::Value(std::string&& v) : _type(Type::STRING), _str(std::move(v)) {}
Value::Value(const ValueVector& v) : _type(Type::VECTOR), _vec(new ValueVector(v)) {}
Value::Value(ValueVector&& v) : _type(Type::VECTOR), _vec(new ValueVector(std::move(v))) {}
Value::Value(const ValueMap& v) : _type(Type::MAP), _map(new ValueMap(v)) {}
Value::Value(ValueMap&& v) : _type(Type::MAP), _map(new ValueMap(std::move(v))) {}
Value::Value(const Value& other) {
    copyFrom(other);
}
Value::Value(Value&& other) noexcept
    : _type(other._type),
      _num(other._num),
      _str(std::move(other._str)),
      _vec(std::move(other._vec)),
      _map(std::move(other._map)) {
    // The container has moved away; with the old tag, the mutable accessors would dereference an
    // empty pointer instead of making a new container.
    other._type = Type::NONE;
}
Value::~Value() = default;

Value& Value::operator=(const Value& other) {
    if (this != &other) {
        Value copy(other);  // copy first: other may live inside this value's own container
        *this = std::move(copy);
    }
    return *this;
}

Value& Value::operator=(Value&& other) noexcept {
    if (this != &other) {
        _type = other._type;
        _num = other._num;
        _str = std::move(other._str);
        _vec = std::move(other._vec);
        _map = std::move(other._map);
        other._type = Type::NONE;
        other._str.clear();
    }
    return *this;
}

// Copies containers in depth, so two values do not share elements and changing one leaves the
// other alone.
void Value::copyFrom(const Value& other) {
    _type = other._type;
    _num = other._num;
    _str = other._str;
    _vec.reset(other._vec ? new ValueVector(*other._vec) : nullptr);
    _map.reset(other._map ? new ValueMap(*other._map) : nullptr);
}

void Value::clear() {
    _type = Type::NONE;
    _num = {};
    _str.clear();
    _vec.reset();
    _map.reset();
}

int Value::asInt() const {
    switch (_type) {
        case Type::INTEGER:
            return _num.i;
        case Type::FLOAT:
            return clampToInt(_num.f);
        case Type::DOUBLE:
            return clampToInt(_num.d);
        case Type::BOOLEAN:
            return _num.b ? 1 : 0;
        case Type::STRING:
            return stringToInt(_str);
        default:
            return 0;
    }
}

double Value::asDouble() const {
    switch (_type) {
        case Type::INTEGER:
            return _num.i;
        case Type::FLOAT:
            return _num.f;
        case Type::DOUBLE:
            return _num.d;
        case Type::BOOLEAN:
            return _num.b ? 1.0 : 0.0;
        case Type::STRING:
            return leadingNumber(_str);
        default:
            return 0.0;
    }
}

float Value::asFloat() const {
    if (_type == Type::FLOAT) return _num.f;
    return static_cast<float>(asDouble());
}

bool Value::asBool() const {
    switch (_type) {
        case Type::INTEGER:
            return _num.i != 0;
        case Type::FLOAT:
            return _num.f != 0.0f;
        case Type::DOUBLE:
            return _num.d != 0.0;
        case Type::BOOLEAN:
            return _num.b;
        case Type::STRING:
            // "TRUE" and "2" are true; "0", "false" and "yes" are false, as they have no non-zero
            // leading number.
            return equalsIgnoreCase(_str, "true") || leadingNumber(_str) != 0.0;
        default:
            return false;
    }
}

std::string Value::asString() const {
    switch (_type) {
        case Type::INTEGER:
            return std::to_string(_num.i);
        case Type::FLOAT:
            return shortestText(_num.f, 6, 9);
        case Type::DOUBLE:
            return shortestText(_num.d, 15, 17);
        case Type::BOOLEAN:
            return _num.b ? "true" : "false";
        case Type::STRING:
            return _str;
        default:
            return std::string();
    }
}

const ValueVector& Value::asValueVector() const {
    // The pointer is set just for the VECTOR type, so other types read as an empty vector and stay
    // unchanged.
    return _vec ? *_vec : kEmptyVector;
}
const ValueMap& Value::asValueMap() const {
    return _map ? *_map : kEmptyMap;
}

ValueVector& Value::asValueVector() {
    // Asking for a mutable vector turns a value of another type into an empty one, discarding what
    // it held; a read that must not do so needs the const overload.
    if (_type != Type::VECTOR) {
        clear();
        _type = Type::VECTOR;
        _vec.reset(new ValueVector());
    }
    return *_vec;
}

ValueMap& Value::asValueMap() {
    if (_type != Type::MAP) {
        clear();
        _type = Type::MAP;
        _map.reset(new ValueMap());
    }
    return *_map;
}

bool Value::operator==(const Value& other) const {
    // No conversion takes place: the integer 1 and the double 1.0 differ.
    if (_type != other._type) return false;
    switch (_type) {
        case Type::NONE:
            return true;
        case Type::INTEGER:
            return _num.i == other._num.i;
        case Type::FLOAT:
            return _num.f == other._num.f;
        case Type::DOUBLE:
            return _num.d == other._num.d;
        case Type::BOOLEAN:
            return _num.b == other._num.b;
        case Type::STRING:
            return _str == other._str;
        case Type::VECTOR:
            // The tag matched above, so both pointers are set; elements compare through this same
            // operator, nested containers included.
            return *_vec == *other._vec;
        case Type::MAP:
            return *_map == *other._map;
    }
    return false;
}

}  // namespace engine
