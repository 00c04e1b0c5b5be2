/*
 * Turns a craft kind into its name or its table key; unknown numbers share one name, while the key
 * is formatted from whatever number comes in, so 12 gives "Save_012".
 */
#include "game/shell/DiySaveType.h"

#include "framework/utils/QZUtils.h"

const char* getDiySaveTypeName(int kind) {
    switch (kind) {
        case kDiySaveDreamCatcher:
            return "dreamcatcher";
        case kDiySaveSnowman:
            return "snowman";
        case kDiySaveBottle:
            return "bottle";
        case kDiySaveGarland:
            return "garland";
        case kDiySaveColouring:
            return "tuse";
        case kDiySaveCakePop:
            return "cakepop";
        default:
            return "other";
    }
}

std::string getDiySaveTypeTableKey(int kind) {
    return QZUtils::stringAddInt("Save_", kind, 3);
}
