#pragma once
// The engine fixture for the widgets over the stand-in asset pack: real skeletons with their page
// textures (headless GL), the game's sound controller and dressed state fresh for every test, a
// fixed random seed, no click debounce entries, and the caches the widgets fill emptied afterwards
// so that the leak check sees what the test kept. The process-wide singletons are made before the
// fixture counts live objects, since they are never released.

#include <string>

#include "engine/math/Vec2.h"
#include "support/EngineFixture.h"

class QZSkeletonAnimation;

namespace widgets_test {

class WidgetsTest : public testing_support::EngineTest {
  protected:
    void SetUp() override;
    void TearDown() override;

    // A press and release at the same world point.
    void tap(int id, const engine::Vec2& point);
    // The audio id the sound key started last; -1 when it has not played since the test began.
    static int lastSoundId(const std::string& key);
    static bool played(const std::string& key) { return lastSoundId(key) >= 0; }
    // What a slot shows: the file of a picture put into it, else the atlas region of the attachment
    // ("<skin>_<attachment>" for a skin's, the slot's own name for the setup one); "" for none.
    static std::string slotPicture(const QZSkeletonAnimation* skeleton, const char* slot);
    // The app is started again: the user-default store is read back from its file.
    static void relaunch();
};

}  // namespace widgets_test
