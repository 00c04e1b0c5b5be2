// The user-default store. Each input is used twice:
//  - as the store file found at launch: whatever it reads as must survive a save and a reload;
//  - as a list of (key, value) pairs of arbitrary bytes: set, saved, reloaded, every pair must come
//    back exactly and nothing else may appear.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>

#include "FuzzSupport.h"
#include "engine/storage/UserDefault.h"

namespace {

using Store = std::map<std::string, std::string>;

Store snapshot() {
    Store out;
    engine::UserDefault* store = engine::UserDefault::getInstance();
    for (const std::string& key : store->keysForTests()) out[key] = store->getStringForKey(key);
    return out;
}

void saveAndReload(const Store& expected) {
    if (!engine::UserDefault::getInstance()->flush()) __builtin_trap();
    engine::UserDefault::resetForTests();
    if (snapshot() != expected) {
        std::fprintf(stderr, "user defaults: the store changed across a save and a reload\n");
        __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string file = engine::UserDefault::getXMLFilePath();
    std::remove((file + ".bad").c_str());

    fuzz::writeInput("UserDefault.xml", data, size);
    engine::UserDefault::resetForTests();
    saveAndReload(snapshot());

    std::remove(file.c_str());
    engine::UserDefault::resetForTests();
    FuzzedDataProvider input(data, size);
    Store pairs;
    while (input.remaining_bytes() > 0) {
        std::string key = input.ConsumeRandomLengthString(64);
        std::string value = input.ConsumeRandomLengthString(256);
        engine::UserDefault::getInstance()->setStringForKey(key, value);
        pairs[key] = value;
    }
    saveAndReload(pairs);

    std::remove(file.c_str());
    engine::UserDefault::resetForTests();
    fuzz::endInput();
    return 0;
}
