// The connect-the-stars play-through at both window shapes: the launch to the hub's map by the
// hub's script, the room whose first game is the picture menu, the menu's script, the drawing's
// script (every line read back from its picture), the star reward's way back to the hub and the
// hub's replay of the three stars.
#include <gtest/gtest.h>

#include "engine/core/Node.h"
#include "game/scenes/P014_Main.h"
#include "game/shell/GameManager.h"
#include "game/shell/Star.h"
#include "support/PlayScript.h"
#include "support/PlayTest.h"

namespace {

using testing_support::PlayScript;

template <class Fixture>
class P009Play : public Fixture {
  protected:
    void run(GameNumber number) {
        const PlayScript* script = PlayScript::find(number);
        ASSERT_NE(script, nullptr) << number;
        script->run(this->play());
        ASSERT_EQ(this->play().failures(), 0) << script->name();
    }

    void playFromTheHub() {
        this->launch();
        run(GameP014Main);
        ASSERT_EQ(P014_Main::firstGameOfRoom(9), GameP009Choose);
        ASSERT_TRUE(this->play().tap("room009"));
        ASSERT_TRUE(this->play().enterScene(GameP009Choose));
        run(GameP009Choose);
        ASSERT_EQ(this->play().sceneNumber(), GameP009Line);
        run(GameP009Line);
        ASSERT_EQ(this->play().sceneNumber(), GameHome);
        EXPECT_EQ(this->play().sounds().count("P009:013"), 9) << "one line sound a line";
        EXPECT_TRUE(this->play().sounds().played("P009:018")) << "the completion run";
        ASSERT_TRUE(this->play().waitUntil([] { return !GameManager::getInstance()->isExistGameCommand(); },
                                           8.0f, "the hub's star replay"));
        EXPECT_EQ(Star::getTotalStar(), 3) << "the three stars of the drawing";
    }
};

using P009PlayTest = P009Play<testing_support::PlayTest>;
using P009WidePlayTest = P009Play<testing_support::WidePlayTest>;

TEST_F(P009PlayTest, FromTheHubThroughTheMenuAndTheDrawingBack) {
    playFromTheHub();
}

TEST_F(P009WidePlayTest, FromTheHubThroughTheMenuAndTheDrawingBack) {
    playFromTheHub();
}

}  // namespace
