#pragma once
// The kinds of saved craft. The numbers are stored in layouts and list tables and key the
// saved-craft table ("Save_" + the number in three digits); the names key the party-room choices.

#include <string>

enum DiySaveType : int {
    kDiySaveDreamCatcher = 1,
    kDiySaveSnowman = 2,
    kDiySaveBottle = 3,
    kDiySaveGarland = 4,
    kDiySaveColouring = 5,
    kDiySaveCakePop = 6,
    kDiySaveNone = 7,
};

// "dreamcatcher", "snowman", "bottle", "garland", "tuse", "cakepop"; "other" for 7 and for any
// number that is not a kind. These differ from the picture prefixes of the saved-craft table.
const char* getDiySaveTypeName(int kind);

// The saved-craft table key of a kind: "Save_001" ... ("Save_007" for none, which has no row).
std::string getDiySaveTypeTableKey(int kind);
