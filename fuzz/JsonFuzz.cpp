// JSON text into the tree the skeleton runtime and the layout readers walk.

#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "skeleton/Json.h"

namespace {

// Children in order, as many as `size` says, and the lookups the readers use.
void walk(const skel::Json* node, int depth) {
    int count = 0;
    for (const skel::Json* child = node->child; child; child = child->next) {
        ++count;
        if (child->key && !node->getItem(child->key)) __builtin_trap();
        if (depth < 64) walk(child, depth + 1);
    }
    if (count != node->size || (count > 0 && !node->getItemAt(count - 1))) __builtin_trap();
    (void)skel::Json::getInt(node, "x", 0);
    (void)skel::Json::getFloat(node, "y", 0);
    (void)skel::Json::getString(node, "name", "");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    skel::JsonPtr root(skel::Json::parse(reinterpret_cast<const char*>(data), size, &error));
    if (root) walk(root.get(), 0);
    // The NUL-terminated entry point stops at the first NUL.
    const std::string text(reinterpret_cast<const char*>(data), size);
    skel::JsonPtr again(skel::Json::parse(text.c_str(), &error));
    fuzz::endInput();
    return 0;
}
