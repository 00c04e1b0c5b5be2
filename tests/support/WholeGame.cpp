/*
 * Plays hub rooms from end to end. chainOfRoom() works out a room's game numbers, scriptsOfRoom()
 * turns them into scripts, and playRoom() runs those between two waits for a settled hub.
 */
#include "support/WholeGame.h"

#include "engine/base/Log.h"
#include "framework/layout/QZLayerJson.h"
#include "framework/utils/QZUtils.h"
#include "game/scenes/P014_Main.h"
#include "game/shell/DailyBonus.h"
#include "game/shell/GameManager.h"
#include "game/shell/PLoader.h"
#include "support/PlayDriver.h"
#include "support/PlayScript.h"

namespace testing_support {

namespace {
const char* const kTag = "WholeGame";
constexpr float kSettleSeconds = 12.0f;
}  // namespace

std::vector<GameNumber> chainOfRoom(int room) {
    std::vector<GameNumber> chain;
    const int first = P014_Main::firstGameOfRoom(room);
    const int next = P014_Main::firstGameOfRoom(room + 1);
    // With a first game of 5 and a next room starting at 8, the chain is 5, 6, 7. It is empty when
    // the first number is not below both limits.
    for (int n = first; n < next && n < GameHome; ++n) chain.push_back(static_cast<GameNumber>(n));
    return chain;
}

std::vector<const PlayScript*> scriptsOfRoom(int room) {
    std::vector<const PlayScript*> scripts;
    for (GameNumber n : chainOfRoom(room)) {
        const PlayScript* script = PlayScript::find(n);
        if (!script || !PLoader::getLoader(n)) {
            engine::Log::print(kTag, "room %d skipped: scene %d %s", room, static_cast<int>(n),
                               script ? "is not registered" : "has no play script");
            // Scripts already gathered are dropped as well, since playRoom() runs the list as one
            // path from the hub and back.
            return {};
        }
        scripts.push_back(script);
    }
    return scripts;
}

bool settleAtHub(PlayDriver& d) {
    if (!d.enterScene(GameHome)) return false;
    // The 12 seconds start only after enterScene() has succeeded. The condition is checked
    // repeatedly, and as long as a bonus dialog is found it stays false, even right after the tap
    // on "no", so the hub's own state counts only once the dialog has gone.
    return d.waitUntil(
        [&d] {
            if (auto* bonus = d.findFirst<DailyBonus>()) {
                if (bonus->isShown() && bonus->getNumberOfRunningActions() == 0 && bonus->getLayerJson())
                    d.tap(bonus->getLayerJson()->getSubNode("no"), "the daily bonus's no");
                return false;
            }
            auto* hub = dynamic_cast<P014_Main*>(d.scene());
            return hub && hub->isMapEnabled() && !GameManager::getInstance()->isExistGameCommand();
        },
        kSettleSeconds, "the hub settled after a room");
}

bool playRoom(PlayDriver& d, int room, const std::vector<const PlayScript*>& scripts) {
    if (!settleAtHub(d)) return false;
    d.wait(0.5f);
    if (!d.tap(QZUtils::stringAddInt("room", room, 3))) return false;
    // run() returns nothing, so a script that gives up early does not stop the next one; the
    // result then rests on the hub settling.
    for (const PlayScript* script : scripts) script->run(d);
    return settleAtHub(d);
}

}  // namespace testing_support
