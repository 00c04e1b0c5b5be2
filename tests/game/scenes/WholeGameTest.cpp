// The whole game in one sandbox (one writable folder, one user-default store for the whole run):
// the splash and the hub by the hub's script, then every hub room's chain of scenes by their
// registered scripts in the rooms' order, each from the room's tap back to the hub; then the party
// room, which shows what the other games saved (the crafts on its walls and table, the saved
// snowman, guests) and is photographed into the game's album; last the photo wall, where that
// photo is hung, and home. A room whose scenes are not all registered yet (or have no script) is
// skipped with a log line, so new rooms join the run as they land.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/storage/FileUtils.h"
#include "engine/storage/FileWriteQueue.h"
#include "framework/layout/QZLayerJson.h"
#include "framework/nodes/QZButton.h"
#include "framework/nodes/QZSprite.h"
#include "game/scenes/P001.h"
#include "game/scenes/P005.h"
#include "game/scenes/P014_Main.h"
#include "game/shell/GameManager.h"
#include "game/shell/SavePhotoDialog.h"
#include "game/shell/Star.h"
#include "game/widgets/CreateSnowman.h"
#include "game/widgets/ModelBase.h"
#include "support/PlayScript.h"
#include "support/PlayTest.h"
#include "support/WholeGame.h"

using testing_support::PlayDriver;
using testing_support::PlayScript;

namespace {

const char* const kTag = "WholeGame";

template <class Window>
class WholeGame : public Window {
  protected:
    void SetUp() override {
        Window::SetUp();
        P001::resetHintsForTests();
        P005::resetHintsForTests();
    }

    PlayDriver& d() { return this->play(); }
    P014_Main* hub() { return dynamic_cast<P014_Main*>(d().scene()); }

    // One room's chain from the hub's room tap back to the hub.
    void playRoom(int room, const std::vector<const PlayScript*>& scripts) {
        SCOPED_TRACE("room " + std::to_string(room));
        const int failuresBefore = d().failures();
        const auto start = std::chrono::steady_clock::now();
        EXPECT_TRUE(testing_support::playRoom(d(), room, scripts));
        engine::Log::print(kTag, "room %d: %.1f s", room,
                           std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        EXPECT_EQ(d().failures(), failuresBefore) << "the chain's scripts ran through";
    }

    // At the party room's picture: what the other games left shows, and the room is photographed
    // into the game's album.
    void checkAndPhotographPartyRoom() {
        auto* room = dynamic_cast<P005*>(d().scene());
        ASSERT_NE(room, nullptr);
        GameManager* game = GameManager::getInstance();
        const std::string folder = game->getAtlasSavePath();
        for (const auto& [kind, node] :
             std::vector<std::pair<int, const char*>>{{kDiySaveDreamCatcher, "dreamcatcher"},
                                                      {kDiySaveCakePop, "cakepop"},
                                                      {kDiySaveBottle, "bottle"},
                                                      {kDiySaveGarland, "garland"}}) {
            if (game->getSavedCraftSum(kind) == 0) continue;  // its game's room did not run
            ++_craftsShown;
            const std::string file = room->getLayerJson()->getSubSprite(node)->getSpriteFileName();
            EXPECT_EQ(file.rfind(folder, 0), 0u) << node << " shows the saved craft, not " << file;
        }
        if (game->getSavedCraftSum(kDiySaveSnowman) > 0) {
            EXPECT_NE(room->getPlacedSnowman(), nullptr) << "the saved snowman stands in the room";
            ++_craftsShown;
        }
        int guests = 0;
        for (int i = 0; i < P005::kGuestCount; ++i)
            guests += room->getGuest(i) && room->getGuest(i)->getModelIsMoveScene() ? 1 : 0;
        EXPECT_EQ(guests, 2);

        d().tap(room->getPhotoButton(), "the photo button");
        SavePhotoDialog* dialog = nullptr;
        if (!d().waitUntil(
                [this, &dialog] {
                    dialog = d().template findFirst<SavePhotoDialog>();
                    return dialog && dialog->getLayerJson();
                },
                "the photo dialog"))
            return;
        d().wait(0.6f);
        d().tap(dialog->getLayerJson()->getSubNode("togame"), "the photo dialog's game album");
        d().wait(1.5f);
        d().tap(dialog->getLayerJson()->getSubNode("cancle"), "the photo dialog's close");
        d().waitUntil([this] { return !d().template findFirst<SavePhotoDialog>(); },
                      "the photo dialog closed");
        d().wait(1.0f);
        _photographed = game->getSavePhotosFileNum() > 0;
    }

    void playWholeGame() {
        const auto start = std::chrono::steady_clock::now();
        const PlayScript* hubScript = PlayScript::find(GameHome);
        const PlayScript* partyRoom = PlayScript::find(GameP005);
        const PlayScript* photoWall = PlayScript::find(GameP013);
        ASSERT_TRUE(hubScript && partyRoom && photoWall);
        this->launch();
        hubScript->run(d());
        ASSERT_EQ(d().failures(), 0) << "the hub's script";

        int played = 0;
        for (int room = 1; room <= P014_Main::kRoomCount; ++room) {
            if (P014_Main::firstGameOfRoom(room) == GameP005) continue;  // the party room comes last
            const std::vector<const PlayScript*> scripts = testing_support::scriptsOfRoom(room);
            if (scripts.empty()) continue;
            playRoom(room, scripts);
            if (room == 3) {
                engine::FileWriteQueue::getInstance()->waitForWrites();  // written on the worker
                EXPECT_TRUE(engine::FileUtils::getInstance()->isFileExist(
                    CreateSnowman::snowmanFilePath(CreateSnowman::kCurrentSlot)))
                    << "the snowman game keeps its snowman";
            }
            ++played;
        }
        EXPECT_GE(played, 9) << "the rooms built so far";
        const int starsBeforeParty = Star::getTotalStar();
        EXPECT_GT(starsBeforeParty, 0);

        d().setShotHandler([this](const std::string& name) {
            if (name == "P005") checkAndPhotographPartyRoom();
        });
        playRoom(5, {partyRoom});
        d().setShotHandler({});
        EXPECT_GE(_craftsShown, 4) << "the party room shows the other games' crafts";
        EXPECT_EQ(Star::getTotalStar(), starsBeforeParty + 3) << "the party room's three stars";

        ASSERT_TRUE(_photographed) << "the party room's photo is in the album";
        ASSERT_TRUE(testing_support::settleAtHub(d()));
        ASSERT_TRUE(d().isShown(hub()->getAlbumIcon())) << "a photo is stored: the album shows";
        d().tap(hub()->getAlbumIcon(), "the album icon");
        ASSERT_TRUE(d().enterScene(GameP013));
        photoWall->run(d());
        EXPECT_TRUE(d().enterScene(GameHome));
        EXPECT_NE(GameManager::getInstance()->getShowPhotosFileFromIndex(1), "") << "the photo hangs";
        EXPECT_EQ(d().failures(), 0);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        engine::Log::print(kTag, "%d rooms, then the party room and the photo wall: %.1f s", played, seconds);
    }

    int _craftsShown = 0;
    bool _photographed = false;
};

using WholeGameTest = WholeGame<testing_support::PlayTest>;

TEST_F(WholeGameTest, EveryRoomThenThePartyRoomAndThePhotoWall) {
    playWholeGame();
}

}  // namespace
