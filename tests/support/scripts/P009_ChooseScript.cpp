// The connect-the-stars menu (13): past the intro talk, the first picture opens its drawing.
#include "support/PlayDriver.h"
#include "support/PlayScript.h"

namespace testing_support {
namespace {

void play(PlayDriver& driver) {
    if (!driver.enterScene(GameP009Choose) || !driver.skipTalk()) return;
    driver.wait(1.0f);  // the talk leaves
    driver.shot("P009_Choose");
    if (!driver.tap("photo001")) return;
    driver.enterScene(GameP009Line);
}

const PlayScript s_script(GameP009Choose, "P009_Choose", play);

}  // namespace
}  // namespace testing_support
