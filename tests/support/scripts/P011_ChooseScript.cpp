// The colouring picture menu (18): past the intro talk, the first picture opens its drawing.
#include "support/PlayDriver.h"
#include "support/PlayScript.h"

namespace testing_support {
namespace {

void play(PlayDriver& driver) {
    if (!driver.enterScene(GameP011Choose) || !driver.skipTalk()) return;
    driver.wait(1.0f);  // the talk leaves
    driver.shot("P011_Choose");
    if (!driver.tap("photo001")) return;
    driver.enterScene(GameP011Draw);
}

const PlayScript s_script(GameP011Choose, "P011_Choose", play);

}  // namespace
}  // namespace testing_support
