// XML table files (message texts and other content tables): rows and every conversion of their
// attributes.

#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "game/tables/XmlTable.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz::writeInput("table.xml", data, size);
    XmlTable table;
    // The loop runs whatever parse() made of the input, so rows left by a malformed file are
    // walked too.
    table.parse(path);
    for (const auto& row : table.queryAttributes()) {
        // Looking a row up by its key must give the same row as the walk does; a mismatch traps,
        // which the fuzzer reports as a crash.
        if (table.queryAttribute(row.first) != row.second) __builtin_trap();
        // Each value goes through all four conversions whatever its text, so a word also reaches
        // the number parsers.
        for (const auto& attribute : row.second->attributes()) {
            (void)row.second->convertToString(attribute.first);
            (void)row.second->convertToInt(attribute.first);
            (void)row.second->convertToFloat(attribute.first);
            (void)row.second->convertToBool(attribute.first);
        }
    }
    fuzz::endInput();
    return 0;
}
