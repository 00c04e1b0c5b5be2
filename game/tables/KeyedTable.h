#pragma once
// The machinery behind ConfigDataTemplate and ConfigDataTemplateXml: one set of statics per record
// type and source, a build check against the current language name, exact-key and group lookups.
// Main thread only; nothing here is locked.

#include <cassert>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "game/tables/ConfigLanguageSetting.h"

// T is a plain value record whose first field is `std::string key` and which has a static
// `InitData()` that calls beginBuild() and, when it answers true, add()s every row.
// Source only separates the statics of tables that share a record type but not a data source.
template <typename T, typename Source>
class KeyedTable {
  public:
    // The table: key -> record, byte-wise key order. Owns the records.
    static std::map<std::string, T*> mapdata;
    // The shared result list of Lis(); refilled by every Lis() and emptied by every rebuild.
    static std::vector<T*> arr;
    // True while the table is built for lastLoadLanguage.
    static bool isInstance;
    // The language name of the last build; "None" (never a language name) until the first build.
    static std::string lastLoadLanguage;

    // Runs the record type's data function: builds the table when it is unbuilt or out of date.
    static void InitData() { T::InitData(); }

    // The record stored under exactly `key`, or null. Builds the table when due, never adds rows.
    // The pointer stays valid until a lookup finds the language changed; callers copy what they keep.
    static T* Tem(std::string key) {
        T::InitData();
        auto it = mapdata.find(key);
        return it == mapdata.end() ? nullptr : it->second;
    }

    // The build check, the first step of every data function. Answers false when the table is
    // current; otherwise deletes every record, records the current language name and answers true:
    // the caller then add()s the rows of the variant for currentLanguage().
    static bool beginBuild() {
        if (currentLanguage() != lastLoadLanguage) isInstance = false;
        if (isInstance) return false;
        clear();
        // The records live until exit; free them then so that leak checkers see a clean process.
        static const bool freedAtExit = (std::atexit([] { clear(); }) == 0);
        (void)freedAtExit;
        lastLoadLanguage = currentLanguage();
        isInstance = true;
        return true;
    }

    // Inserts a copy of `row` under its key; a key already present keeps its first row and the
    // new one is dropped (answer false).
    static bool add(const T& row) {
        assert(isInstance && "add() belongs inside a data function, after beginBuild() answered true");
        if (mapdata.count(row.key) != 0) return false;
        mapdata.emplace(row.key, new T(row));
        return true;
    }

    // The language name the build check compares with lastLoadLanguage.
    static std::string currentLanguage() { return ConfigLanguageSetting::instance()->getCurLanguageName(); }

  protected:
    static void clear() {
        for (auto& entry : mapdata) delete entry.second;
        mapdata.clear();
        arr.clear();
    }
};

template <typename T, typename Source>
std::map<std::string, T*> KeyedTable<T, Source>::mapdata;
template <typename T, typename Source>
std::vector<T*> KeyedTable<T, Source>::arr;
template <typename T, typename Source>
bool KeyedTable<T, Source>::isInstance = false;
template <typename T, typename Source>
std::string KeyedTable<T, Source>::lastLoadLanguage = "None";
