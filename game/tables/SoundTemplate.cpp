/*
 * Expands compact text tables into finished sound rows and hands them to the shared config table.
 * Each entry of kFiles is split into a key list and a file list, and each expanded key becomes one
 * row with default settings. The order list, the odd mode texts and the timings are then laid over
 * those rows by key, so the file entries have to be expanded first. Rows are collected in a local
 * vector and reach the table only after the last override.
 */
#include "game/tables/SoundTemplate.h"

#include <cassert>
#include <cstdio>
#include <string>
#include <vector>

// The table is written the way the sound designer lists it, so that it can be checked line by
// line: per group, entries "keys files" separated by ';'. Keys are joined by ',' and "a-b" is a
// run of three-digit numbers; "own" is the file named after the key, "none" no file, otherwise
// file names (under "sound/", without ".mp3") joined by '+', in play order.

namespace {

// Serves two tables with different entry syntax: in kFiles the entries are "keys files" pairs
// separated by ';', in kOrderRows they are a bare key list for expandKeys.
struct GroupFiles {
    const char* group;
    const char* entries;
};

// Adjacent literals join into one string, so a continued line needs the ';' before it, while its
// leading blank is trimmed away. A ';' after a group's last entry would give an empty entry and
// trip the assert in soundRows. A number left out, such as 002 of "Common", gets no row at all,
// whereas "none" makes a row with empty files.
const GroupFiles kFiles[] = {
    {"Common",
     "button,camera,close,popup own; 001 none; 003,005,008 own; 009 none; 010,012 own; 013 Common_036;"
     " 014 Common_020; 015,017 own; 019 Common_018; 020-023 own; 024 popup; 025 none; 026 own; 027 none;"
     " 028 Nelvi_072+Nelvi_073; 029 Nelvi_074+Nelvi_075; 030 Nelvi_076+Nelvi_077; 031 Nelvi_059;"
     " 032 Nelvi_067; 033 Nelvi_068; 035-039 own"},
    {"BGM", "Homepage,001-004 own"},
    {"Home", "001 Nelvi_001; 002 own; 003 Home_002; 004,005 own"},
    {"P001",
     "001 Nelvi_004+Nelvi_005+Nelvi_006+Nelvi_071; 002,004 own;"
     " 005 Nelvi_002+Nelvi_003+Nelvi_078+Nelvi_022+Nelvi_064; 006 Nelvi_079+Nelvi_045+Nelvi_022+Nelvi_077;"
     " 007,008 own"},
    {"P002",
     "001 OtherPrincess_010; 002 Nelvi_081; 003 Prince_004; 004 Nelvi_082; 005 OtherPrincess_017;"
     " 006 Nelvi_083; 007-010 own; 011 Nelvi_016; 012 Nelvi_007+Nelvi_006+Nelvi_102; 013 Nelvi_057;"
     " 014 Nelvi_008; 015 own"},
    {"P003",
     "001 OtherPrincess_004; 002 Nelvi_084; 003 Nelvi_085; 004 OtherPrincess_011; 005 Nelvi_086;"
     " 006 Prince_010; 007 Nelvi_011; 008 Nelvi_010; 009 Nelvi_012; 010 Nelvi_013+Nelvi_014+Nelvi_015;"
     " 011-013 own; 014 P003_014+P003_014_1; 015,016 own; 017 Nelvi_045+Nelvi_006+Nelvi_066+Nelvi_086;"
     " 018 OtherPrincess_001+OtherPrincess_002+OtherPrincess_003; 019 Prince_001+Prince_002+Prince_003;"
     " 020 Nelvi_063+Nelvi_064+Nelvi_074; 021 OtherPrincess_015+OtherPrincess_004;"
     " 022 Prince_015+Prince_003; 023 Nelvi_065; 024,025 own; 026 P003_028; 027 Common_010; 028-031 own"},
    {"P004",
     "001 OtherPrincess_018; 002 Nelvi_087; 003 OtherPrincess_012; 004 Nelvi_083; 005 Prince_005;"
     " 006 Nelvi_088; 007 Nelvi_016+Nelvi_017; 008 Nelvi_018; 009 Nelvi_019; 010 Nelvi_020; 011-015 own;"
     " 016 P004_018; 017 Nelvi_006+Nelvi_057+Nelvi_058+Nelvi_071; 018 own;"
     " 019 Nelvi_016+Nelvi_017+Nelvi_078; 020,021,023,024 own"},
    {"P005",
     "001 Nelvi_089; 002 OtherPrincess_019; 003 OtherPrincess_005; 004 Nelvi_090; 005 Prince_006;"
     " 006 Nelvi_091; 007 own; 008-013 P005_007; 014 OtherPrincess_001+OtherPrincess_002+OtherPrincess_003;"
     " 015 Prince_001+Prince_002+Prince_003; 016 Nelvi_063+Nelvi_064+Nelvi_069+Nelvi_070;"
     " 017 OtherPrincess_015+OtherPrincess_004; 018 Prince_015+Prince_003;"
     " 019 Nelvi_065+Nelvi_066+Nelvi_045+Nelvi_006; 020 P003_024; 021 P003_025; 022 Nelvi_089; 023 own"},
    {"P006",
     "001 OtherPrincess_013; 002 Nelvi_092; 003 Nelvi_093; 004 Prince_011; 005 OtherPrincess_020;"
     " 006 Nelvi_083; 007 Nelvi_023; 008 Nelvi_024; 010-014 own; 015 Nelvi_027+Nelvi_026; 016 own;"
     " 017 Nelvi_070; 018 P006_014; 019 own; 020 Common_010"},
    {"P007",
     "001 OtherPrincess_006; 002 Nelvi_095; 003 Prince_012; 004 Nelvi_096; 005 Nelvi_097;"
     " 006 OtherPrincess_021; 007 Nelvi_078+Nelvi_079; 008 own; 009,010 P008_015; 011 own;"
     " 012 Nelvi_030+Nelvi_036+Nelvi_029+Nelvi_008+Nelvi_006+Nelvi_036; 013 Nelvi_028; 014 P007_011;"
     " 015 Nelvi_022+Nelvi_078+Nelvi_079+Nelvi_069; 016 P008_015; 017 own; 018 P007_011; 019 P008_018"},
    {"P008",
     "001 OtherPrincess_014; 002 Nelvi_096; 003 Prince_007; 004 Nelvi_099; 005 OtherPrincess_007;"
     " 006 Nelvi_100; 007 Nelvi_036+Nelvi_069+Nelvi_006; 008 Nelvi_037; 009 Nelvi_038;"
     " 010 Nelvi_033+Nelvi_034; 014,015,017-021 own; 023 Common_010; 024 own; 025 P008_018"},
    {"P009",
     "001 OtherPrincess_008; 002 Nelvi_101; 003 Prince_013; 004 Nelvi_102; 005 OtherPrincess_022;"
     " 006 Nelvi_103; 007 Nelvi_039; 008 Nelvi_016+Nelvi_078+Nelvi_043; 009 Nelvi_041;"
     " 010 Nelvi_042+Nelvi_043+Nelvi_078; 011,012 own;"
     " 013 P009_013_1+P009_013_2+P009_013_3+P009_013_4+P009_013_5+P009_013_6+P009_013_7+P009_013_8;"
     " 015 P003_028; 016,018 own; 019,021 P004_015"},
    {"P010",
     "001 OtherPrincess_015; 002 Nelvi_104; 003 Nelvi_105; 004 Prince_008; 005 Nelvi_106;"
     " 006 OtherPrincess_023; 007 Nelvi_002; 008-012 own; 013 P008_015; 014 P011_012; 015 button;"
     " 017 P001_004; 018 Nelvi_057; 019 Nelvi_046; 020 Nelvi_047; 021 Nelvi_048;"
     " 023 Nelvi_045+Nelvi_048+Nelvi_003; 024,025 own; 026 Common_010; 027 P008_018; 028 P006_016"},
    {"P011",
     "001 Prince_014; 002 Nelvi_107; 003 Prince_009; 004 Nelvi_108; 005 OtherPrincess_024;"
     " 006 Nelvi_109; 007 P008_015; 008,011,012 own; 013 P004_024; 015 Nelvi_050+Nelvi_016+Nelvi_108;"
     " 016 Nelvi_004+Nelvi_005; 017 Nelvi_051; 018 Nelvi_069; 019,020 own; 021 Nelvi_053+Nelvi_109;"
     " 022 P008_018"},
    {"P012",
     "001 OtherPrincess_009; 002 Nelvi_110; 003 OtherPrincess_016; 004 Nelvi_111; 005 OtherPrincess_025;"
     " 006 Nelvi_112; 007 Nelvi_054; 008 Nelvi_055; 009 Nelvi_006; 010 Nelvi_057; 011 Nelvi_058;"
     " 012-020 own; 021 P011_019; 022 Common_010; 023 own; 024 Common_005; 025 P011_019; 026 P006_012;"
     " 027,028 own"},
    {"P013",
     "001 Nelvi_060; 002 none; 003 own; 004 popup; 006 Nelvi_061+Nelvi_062+Nelvi_059; 007 Common_005"},
};

// Rows played in list order; every other row picks at random without repeating itself.
const GroupFiles kOrderRows[] = {
    {"Common", "009,014,021,022,025,027"},
    {"P001", "007,008"},
    {"P003", "011-016"},
    {"P004", "011-016,018,020,021,023,024"},
    {"P005", "023"},
    {"P007", "008-011,014,016-019"},
    {"P008", "014,015,017-021,023-025"},
    {"P009", "011-013,015,016,018,019,021"},
    {"P010", "008-015,017,024-028"},
    {"P011", "007,008,011-013,019,020,022"},
    {"P012", "012-028"},
    {"P013", "002-004,007"},
};

// Mode texts stored with a trailing blank; being neither mode exactly, they play at random with
// repeats allowed (each row has one file, so nothing audible changes).
struct ModeText {
    // The full key, group and ':' included, because it goes to find as it stands; runs and lists
    // are not expanded here.
    const char* key;
    const char* playMode;
};
const ModeText kOddModes[] = {
    {"P006:014", "NoRepetitionRandom "},
    {"P006:019", "Order "},
    {"P006:020", "Order "},
};

// Rows with other timing, blockers or volume. A negative duration marks the three "P001" medleys
// whose length depends on the language.
struct Timing {
    const char* group;
    // Same syntax as the key lists above: "017-023" gives seven rows that all receive the values
    // of this line.
    const char* keys;
    float duration;
    float delay;
    // Full keys, copied to the row unchanged. A row may block itself, as P007:009 does, or only
    // its partner: P011:015 names 016 and 016 names 015.
    const char* blockers;
    // Has to be written out even when only the timing differs, since an entry replaces all four
    // settings of the row; 0 would mute it.
    float volume;
};
// Durations of 0 and above have a meaning of their own, so a negative value is free to serve as
// the marker that soundRows replaces.
const float kLanguageDuration = -1.0f;
const Timing kTimings[] = {
    {"Common", "009", 0, 0, "", 0.0f},
    {"Common", "028-030", 0, 0, "P008:008", 1.0f},
    {"Home", "002", 0, 0, " ", 1.0f},
    {"P001", "001,005,006", kLanguageDuration, 0, "P001:001,P001:005,P001:006", 1.0f},
    {"P003", "017-023", 5.0f, 0, "P003:017,P003:018,P003:019,P003:020,P003:021,P003:022,P003:023", 1.0f},
    {"P004", "014", 2.0f, 0, "P004:014", 1.0f},
    {"P005", "014-019", 5.0f, 0, "P005:019,P005:018,P005:017,P005:016,P005:015,P005:014", 1.0f},
    {"P007", "007,012", 0, 4.0f, "P007:007,P007:012", 1.0f},
    {"P007", "009", 0.5f, 0, "P007:009", 1.0f},
    {"P007", "010", 0.5f, 0, "P007:010", 1.0f},
    {"P007", "011", 1.0f, 0, "P007:011", 1.0f},
    {"P007", "014", 1.0f, 0, "P007:014", 1.0f},
    {"P007", "016", 0, 0, "P007:016", 1.0f},
    {"P007", "018", 1.2f, 0, "P007:018", 1.0f},
    {"P008", "008,009", 4.0f, 0, "P008:008,P008:009", 1.0f},
    {"P008", "015", 0.7f, 0, "P008:015", 1.0f},
    {"P010", "013", 0.7f, 0, "P010:013", 1.0f},
    {"P011", "013", 5.0f, 0, "P011:013", 1.0f},
    {"P011", "015", 0, 0, "P011:016", 1.0f},
    {"P011", "016", 0, 0, "P011:015", 1.0f},
};

// Strips blanks only, not tabs or line breaks. Text that is empty or all blanks gives an empty
// string, so the search for the last character below always finds one.
std::string trim(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Returns at least one part: empty text gives one empty part, and a separator at the end adds an
// empty part after it. Each part is trimmed, which lets the tables put blanks after ';'.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        const size_t end = text.find(separator, start);
        // For the last part end is npos, and the oversized length makes substr take everything up
        // to the end of the text.
        parts.push_back(trim(text.substr(start, end - start)));
        if (end == std::string::npos) return parts;
        start = end + 1;
    }
}

// "008-010,Homepage" -> {"008", "009", "010", "Homepage"}
std::vector<std::string> expandKeys(const std::string& keys) {
    // The order of the list is kept and duplicates are not removed. A '-' always means a run, so a
    // named key must not contain one; stoi would throw on its letters.
    std::vector<std::string> names;
    for (const std::string& part : split(keys, ',')) {
        const size_t dash = part.find('-');
        if (dash == std::string::npos) {
            names.push_back(part);
            continue;
        }
        // stoi reads base 10 despite the leading zeros, so "008" becomes 8 and not a bad octal
        // number.
        const int first = std::stoi(part.substr(0, dash));
        const int last = std::stoi(part.substr(dash + 1));
        // Without this check a reversed run such as "010-008" would skip the loop and silently
        // yield no keys.
        assert(first <= last && "a run of sound keys goes upwards");
        for (int n = first; n <= last; ++n) {
            char number[8];
            // Puts the leading zeros back, 8 becoming "008", since rows are found by exact text.
            std::snprintf(number, sizeof number, "%03d", n);
            names.push_back(number);
        }
    }
    return names;
}

bool isNumber(const std::string& name) {
    return !name.empty() && name.find_first_not_of("0123456789") == std::string::npos;
}

// Turns one file list into the joined paths of one key. For P003:014, "P003_014+P003_014_1"
// becomes "sound/P003_014.mp3:sound/P003_014_1.mp3". Only "own" depends on the key: 003 of
// "Common" gives "sound/Common_003.mp3". With a named file, all keys of the entry share it, as
// P005:008 to 013 share P005_007.
std::string filesOf(const std::string& group, const std::string& name, const std::string& fileList) {
    if (fileList == "none") return std::string();
    if (fileList == "own") {
        // The four interface sounds of "Common" are named after themselves alone.
        if (group == "Common" && !isNumber(name)) return "sound/" + name + ".mp3";
        return "sound/" + group + "_" + name + ".mp3";
    }
    std::string files;
    for (const std::string& file : split(fileList, '+')) {
        // The separator goes before each path but the first, so the result neither starts nor ends
        // with ':'.
        if (!files.empty()) files += ':';
        files += "sound/" + file + ".mp3";
    }
    return files;
}

// Works in two passes: the first creates a row per key, the second overrides single rows through
// find. Only the three medley durations depend on the argument.
std::vector<SoundTemplate> soundRows(bool chinese) {
    std::vector<SoundTemplate> rows;
    for (const GroupFiles& g : kFiles) {
        for (const std::string& entry : split(g.entries, ';')) {
            // The first blank ends the key list, so keys may be joined by ',' but never by ", ";
            // the rest would be taken as file names.
            const size_t space = entry.find(' ');
            assert(space != std::string::npos && "a sound entry is keys, a blank and files");
            const std::string fileList = trim(entry.substr(space + 1));
            for (const std::string& name : expandKeys(entry.substr(0, space))) {
                // Duration, delay and blockers keep their defaults unless kTimings names the key;
                // loop stays false for all rows built here.
                SoundTemplate row;
                row.key = std::string(g.group) + ":" + name;
                row.files = filesOf(g.group, name, fileList);
                row.playMode = "NoRepetitionRandom";
                row.volume = 1.0f;
                rows.push_back(row);
            }
        }
    }
    // Linear search that returns the first row with the key. The reference stays valid because
    // rows no longer grows at this point. A key must have an entry in kFiles before an override
    // names it; with asserts compiled out, the override would land on the first row,
    // Common:button.
    auto find = [&rows](const std::string& key) -> SoundTemplate& {
        for (SoundTemplate& row : rows) {
            if (row.key == key) return row;
        }
        assert(false && "every row the sound rules name has a file entry");
        return rows.front();
    };
    for (const GroupFiles& g : kOrderRows) {
        for (const std::string& name : expandKeys(g.entries))
            find(std::string(g.group) + ":" + name).playMode = "Order";
    }
    // Runs after the order list, so a key named in both would end up with the text from here.
    for (const ModeText& m : kOddModes) find(m.key).playMode = m.playMode;
    for (const Timing& t : kTimings) {
        for (const std::string& name : expandKeys(t.keys)) {
            SoundTemplate& row = find(std::string(t.group) + ":" + name);
            // The exact float comparison holds because the table stores this very constant.
            // P001:001 gets 5 seconds in Chinese and 4 in any other language; other durations are
            // copied as they are.
            row.duration = t.duration == kLanguageDuration ? (chinese ? 5.0f : 4.0f) : t.duration;
            row.delay = t.delay;
            row.blockers = t.blockers;
            row.volume = t.volume;
        }
    }
    return rows;
}

}  // namespace

void SoundTemplate::InitData() {
    using Table = ConfigDataTemplate<SoundTemplate>;
    // A false result leaves the table as it is and skips the whole expansion.
    if (!Table::beginBuild()) return;
    // The language name is compared exactly, so any other spelling selects the shorter medley
    // durations.
    for (const SoundTemplate& row : soundRows(Table::lastLoadLanguage == "Chinese")) Table::add(row);
}
