// Plist text (particles, sprite sheets, Bezier paths, physics bodies) into engine values.

#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "engine/base/Value.h"
#include "engine/storage/Plist.h"

namespace {

// Every conversion a reader may ask of a value.
void walk(const engine::Value& value, int depth) {
    (void)value.asInt();
    (void)value.asFloat();
    (void)value.asDouble();
    (void)value.asBool();
    (void)value.asString();
    if (depth > 300) return;
    if (value.getType() == engine::Value::Type::VECTOR) {
        for (const engine::Value& item : value.asValueVector()) walk(item, depth + 1);
    } else if (value.getType() == engine::Value::Type::MAP) {
        for (const auto& entry : value.asValueMap()) walk(entry.second, depth + 1);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::Value value;
    if (engine::Plist::parse(std::string(reinterpret_cast<const char*>(data), size), "fuzz", value))
        walk(value, 0);
    fuzz::endInput();
    return 0;
}
