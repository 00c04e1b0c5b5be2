#include "support/PlayScript.h"

#include <algorithm>

namespace testing_support {

namespace {
// Made on first use, so that scripts registering during static initialisation always find it.
std::vector<const PlayScript*>& registry() {
    static std::vector<const PlayScript*>* scripts = new std::vector<const PlayScript*>();
    return *scripts;
}
}  // namespace

PlayScript::PlayScript(GameNumber number, const char* name, Play play)
    : _number(number), _name(name), _play(play) {
    registry().push_back(this);
}

std::vector<const PlayScript*> PlayScript::all() {
    std::vector<const PlayScript*> scripts = registry();
    // The hub first: it is where the game starts.
    std::stable_sort(scripts.begin(), scripts.end(), [](const PlayScript* a, const PlayScript* b) {
        const int ka = a->number() == GameHome ? 0 : a->number();
        const int kb = b->number() == GameHome ? 0 : b->number();
        return ka < kb;
    });
    return scripts;
}

const PlayScript* PlayScript::find(GameNumber number) {
    for (const PlayScript* script : registry())
        if (script->number() == number) return script;
    return nullptr;
}

}  // namespace testing_support
