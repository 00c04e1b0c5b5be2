// Snowman description files as the hub finds them in the writable folder: a read either fills all
// eight part records or leaves every one of them as it was; a file that reads is written back so
// that it reads again, to the same indices and flags (texts may differ by their line ends: the XML
// reader turns a carriage return that came from a character reference into a line feed when the
// copy is read); and a snowman built from it leaves nothing behind once it is gone.

#include <cstddef>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "FuzzSupport.h"
#include "game/widgets/CreateSnowman.h"
#include "skeleton/EngineTextureLoader.h"

namespace {

using Records = std::vector<std::tuple<std::string, float, float, int, bool, std::string>>;

Records records() {
    Records out;
    for (const MarkDeco* p : CreateSnowman::getInstance()->getParts())
        out.emplace_back(p->name, p->x, p->y, p->index, p->placed, p->key);
    return out;
}

bool same(const Records& a, const Records& b, bool texts) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::get<3>(a[i]) != std::get<3>(b[i]) || std::get<4>(a[i]) != std::get<4>(b[i])) return false;
        if (texts && (std::get<0>(a[i]) != std::get<0>(b[i]) || std::get<5>(a[i]) != std::get<5>(b[i])))
            return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUp();
    if (fuzz::ensureGL()) skel::EngineTextureLoader::install();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CreateSnowman* store = CreateSnowman::getInstance();
    CreateSnowman::resetForTests();
    fuzz::writeInput("snowmanInfo007.xml", data, size);
    const Records before = records();
    if (!store->readSnowmanInfo(7)) {
        if (!same(records(), before, true)) __builtin_trap();  // a refused file changed a record
        fuzz::endInput();
        return 0;
    }
    const Records read = records();
    if (!store->readSnowmanInfo(7) || !same(records(), read, false))
        __builtin_trap();  // the copy written back
    if (fuzz::ensureGL()) store->createSnowmanByXML(7);
    fuzz::endInput();
    if (store->getSnowman()) __builtin_trap();  // the pool freed it: the store must have let go
    return 0;
}
