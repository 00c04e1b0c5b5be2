#pragma once
// The keyed table of a compiled-in record type: ConfigDataTemplate<SoundTemplate>::Tem("BGM:001").
//
// Each record type supplies a static InitData() (its data function) that runs the build check and
// creates the rows of the current language's variant:
//
//     void ModelTemplate::InitData() {
//         if (!ConfigDataTemplate<ModelTemplate>::beginBuild()) return;
//         for (const ModelTemplate& row : modelRows()) ConfigDataTemplate<ModelTemplate>::add(row);
//     }
//
// The table is built on first use and rebuilt at the first lookup after the language name has
// changed (ConfigLanguageSetting); a rebuild deletes every record, so row pointers must not be kept
// across a language change. Main thread only.

#include <string>
#include <vector>

#include "game/tables/KeyedTable.h"

struct CompiledRows;

template <typename T>
class ConfigDataTemplate : public KeyedTable<T, CompiledRows> {
    using Base = KeyedTable<T, CompiledRows>;

  public:
    // Refills and returns the shared list `arr` with the records of one key group, in key order.
    // A ':' is appended to the prefix unless it ends with one, and a record matches when its key
    // followed by ':' begins with that text: "Common" and "Common:" list the "Common:" keys,
    // "Comm" lists nothing, "P01" never matches group "P011", a full key lists its own record.
    // The list is overwritten by the next Lis() and emptied by a rebuild.
    static std::vector<T*>* Lis(std::string prefix) {
        T::InitData();
        Base::arr.clear();
        if (prefix.empty() || prefix.back() != ':') prefix += ':';
        for (auto& entry : Base::mapdata) {
            const std::string keyed = entry.second->key + ":";
            if (keyed.compare(0, prefix.size(), prefix) == 0) Base::arr.push_back(entry.second);
        }
        return &Base::arr;
    }
};
