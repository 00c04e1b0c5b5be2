// The connect-the-stars play-through at both window shapes: from the hub into the picture menu
// (straight through the curtain while the hub has no room of its own for it), the menu's script,
// the drawing's script (every line read back from its picture) and the star reward's way back to
// the hub with the three stars.
#include <gtest/gtest.h>

#include "game/shell/GameManager.h"
#include "game/shell/GameStarCommand.h"
#include "game/shell/Loading.h"
#include "support/PlayScript.h"
#include "support/PlayTest.h"

namespace {

using testing_support::PlayScript;

template <class Fixture>
class P009Play : public Fixture {
  protected:
    void playFromTheHub() {
        const bool standInHub = this->standIn(GameHome);
        ASSERT_TRUE(this->launchToHub());
        ASSERT_NE(Loading::gotoScene(GameP009Choose, nullptr), nullptr);
        ASSERT_TRUE(this->play().enterScene(GameP009Choose));
        for (GameNumber n : {GameP009Choose, GameP009Line}) {
            const PlayScript* script = PlayScript::find(n);
            ASSERT_NE(script, nullptr) << n;
            script->run(this->play());
            ASSERT_EQ(this->play().failures(), 0) << script->name();
        }
        EXPECT_EQ(this->play().sceneNumber(), GameHome);
        EXPECT_EQ(this->play().sounds().count("P009:013"), 9) << "one line sound a line";
        EXPECT_TRUE(this->play().sounds().played("P009:018")) << "the completion run";
        // The stand-in hub leaves the reward's commands queued; the real one replays them.
        if (standInHub) {
            auto* stars = dynamic_cast<GameStarCommand*>(GameManager::getInstance()->getFirstGameCommand());
            ASSERT_NE(stars, nullptr);
            EXPECT_EQ(stars->getStarNum(), 3);
            EXPECT_EQ(stars->getStarGameNumber(), GameP009Line);
            EXPECT_EQ(stars->getNextCommand(), nullptr) << "no craft is stored";
        }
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
