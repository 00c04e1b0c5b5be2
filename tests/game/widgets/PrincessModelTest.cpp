// The heroine on the real skeleton runtime with the stand-in skeleton: the five garment tables and
// the hair skin, what the player's choice adds (sound, save, reaction, effects), the outfit restored
// in its order across a relaunch, taking items off, and the glove pictures of the hand poses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WidgetsTest.h"
#include "engine/base/Log.h"
#include "engine/core/Scene.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/storage/UserDefault.h"
#include "framework/skeleton/QZSkeletonAnimation.h"
#include "framework/utils/QZUtils.h"
#include "game/shell/Common.h"
#include "game/shell/GameManager.h"
#include "game/tables/CappaTemplate.h"
#include "game/tables/ClothTemplate.h"
#include "game/tables/CrownTemplate.h"
#include "game/tables/GloveTemplate.h"
#include "game/tables/ScrollItemTemplate.h"
#include "game/widgets/PrincessModel.h"
#include "skeleton/Event.h"

using engine::Vec2;

namespace {

// The picture a slot reports once it has been emptied. It differs from a slot's setup picture,
// which carries the slot's own name.
const char* const kNone = PrincessModel::kNonePicture;
const std::string kClothes = "game/03_minigame/p001/clothes/";

// Slot -> picture pairs a row puts on.
using Pictures = std::vector<std::pair<std::string, std::string>>;

// Pairs slotName[i] with folder + imageFile[i] for the row's kSlotCount slots. An empty folder
// leaves the file name as the table has it. A key without a row gives an empty list, and
// expectWearing() then has nothing to compare.
template <class Row>
Pictures rowPictures(const std::string& key, const std::string& folder) {
    const Row* row = ConfigDataTemplate<Row>::Tem(key);
    Pictures out;
    if (!row) return out;
    for (int i = 0; i < Row::kSlotCount; ++i) out.push_back({row->slotName[i], folder + row->imageFile[i]});
    return out;
}

// Gives the slots and pictures a worn item should show, read from the same tables the model is
// tested against. Accessory, dress and glove keys must have a row, because the row is read here
// without a check. A kind not listed, hair among them, ends up in the glove table.
Pictures picturesOf(int kind, const std::string& key) {
    switch (kind) {
        case kMakeItemAccessory:
            return {{"acc", ConfigDataTemplate<ScrollItemTemplate>::Tem(key)->itemFilePath}};
        case kMakeItemCappa:
            return rowPictures<CappaTemplate>(key, "");
        case kMakeItemCrown:
            return rowPictures<CrownTemplate>(key, "");
        case kMakeItemDress:
            return rowPictures<ClothTemplate>(key, ConfigDataTemplate<ClothTemplate>::Tem(key)->folder);
        default:
            return rowPictures<GloveTemplate>(key, ConfigDataTemplate<GloveTemplate>::Tem(key)->folder);
    }
}

std::string saved(const char* kind) {
    return engine::UserDefault::getInstance()->getStringForKey(GameManager::makeUpKey(kind).c_str(),
                                                               "<none>");
}

class PrincessModelTest : public widgets_test::WidgetsTest {
  protected:
    // Adds the heroine at (681, 384), the point the spark, change particle and tap tests measure
    // from, and runs one frame so the scene has taken her in. Returns null when creation fails, so
    // callers assert on it before going on.
    PrincessModel* addPrincess(bool playIdle = true) {
        PrincessModel* princess = PrincessModel::create(playIdle);
        if (!princess) return nullptr;
        princess->setPosition(Vec2(681, 384));
        scene()->addChild(princess);
        stepFrames(1);
        return princess;
    }
    // Sends a kind to its own change method so the tests can loop over kinds. byUser separates the
    // player's choice from a silent change. A kind without a case of its own is treated as hair.
    void put(PrincessModel* p, int kind, const std::string& key, bool byUser) {
        switch (kind) {
            case kMakeItemAccessory:
                return p->onAccessoryChanged(key, byUser);
            case kMakeItemCappa:
                return p->onCappaChanged(key, byUser);
            case kMakeItemCrown:
                return p->onCrownChanged(key, byUser);
            case kMakeItemDress:
                return p->onDressChanged(key, byUser);
            case kMakeItemGlove:
                return p->onGloveChanged(key, byUser);
            default:
                return p->onHairChanged(key, byUser);
        }
    }
    // Compares just the slots in the list, so a slot the item does not name may show something
    // else without failing here.
    void expectWearing(PrincessModel* p, const Pictures& pictures, const std::string& what) {
        for (const auto& slot : pictures)
            EXPECT_EQ(slotPicture(p->getSkeleton(), slot.first.c_str()), slot.second)
                << what << ", " << slot.first;
    }
    // The particle systems in the scene, and those among them flying a path.
    int particles(bool flying) const {
        // Looks at direct children of the scene only. A system with a running action counts as
        // flying, which tells the sparks from the change particle that stays in place.
        int n = 0;
        for (engine::Node* child : scene()->getChildren()) {
            if (!dynamic_cast<engine::ParticleSystem*>(child)) continue;
            if (!flying || child->getNumberOfRunningActions() > 0) ++n;
        }
        return n;
    }
    // An empty name stands for no skin set, which is how the damaged hair key is recognised
    // further down.
    static std::string skinOf(PrincessModel* p) {
        const skel::Skin* skin = p->getSkeleton()->getSkeleton()->getSkin();
        return skin ? skin->getName() : "";
    }
    // A hand event as the heroine's skeleton fires it.
    static void handEvent(PrincessModel* p, const char* name, const char* value) {
        // Both objects live on the stack and the event points at the data, so they are good for
        // this one call only. Calling the handler directly tests a single event without waiting
        // for an animation to reach it.
        skel::EventData data;
        data.name = name;
        skel::Event event;
        event.data = &data;
        event.stringValue = value;
        p->onSkeletonHandEvent(1, &event, p->getSkeleton());
    }
};

// With nothing stored, the model must fall back on its defaults and show them without writing them
// to the save or making a sound.
TEST_F(PrincessModelTest, AFreshInstallWearsTheFirstDressAndHair) {
    PrincessModel* princess = addPrincess();
    ASSERT_NE(princess, nullptr);
    EXPECT_EQ(princess->getModelNo(), 1);
    EXPECT_FALSE(princess->getplaySound()) << "silent until a scene turns sound on";
    EXPECT_EQ(princess->getSkeleton()->getPlayingAnimationName(1), "aniIdle");
    expectWearing(princess, picturesOf(kMakeItemDress, PrincessModel::kDefaultDress), "default dress");
    EXPECT_EQ(skinOf(princess), "hair001");
    EXPECT_EQ(slotPicture(princess->getSkeleton(), "hair"), "hair001_hair");
    // Accessory, cape, crown and gloves as the skeleton's setup pose has them.
    for (const char* slot : {"acc", "glove005", "glove006", "crown", "crown001", "glove001", "glove013"})
        EXPECT_EQ(slotPicture(princess->getSkeleton(), slot), slot);
    for (const char* kind : {"acc", "cappa", "crown", "dress", "glove", "hair"})
        EXPECT_EQ(saved(kind), "<none>") << "restoring saves nothing: " << kind;
    EXPECT_FALSE(played("P001:001"));
}

// Each item is put on twice with the same key. The first pass, not by the player, proves the slots
// change and nothing follows; the second proves that sound, save and reaction hang on byUser and
// not on the item being new.
TEST_F(PrincessModelTest, EachKindWearsItsTableRow) {
    struct Case {
        int kind;
        const char* key;
        // Kinds with fewer than four reactions leave null entries at the end, which the search
        // below skips before comparing.
        const char* reactions[4];
    };
    const Case cases[] = {
        {kMakeItemAccessory, "P001_acc_004", {"aniLookup", "aniCoversmile", "aniLookdown2"}},
        {kMakeItemCappa, "P001_cappa_003", {"aniWow", "aniWave", "aniCoversmile", "aniSmile"}},
        {kMakeItemCrown, "P001_crown_008", {"aniLookup", "aniCoversmile"}},
        {kMakeItemGlove, "P001_glove_007", {"aniWave", "aniLookdown", "aniCoversmile"}},
        {kMakeItemDress, "P001_dress_011", {"aniSmile", "aniCoversmile", "aniNod", "aniShoke"}},
    };
    // One heroine goes through the whole list, so each case has to end with her back in idle, or
    // the next one's idle check would fail.
    PrincessModel* princess = addPrincess();
    ASSERT_NE(princess, nullptr);
    princess->setplaySound(true);
    for (const Case& c : cases) {
        // The name of the kind is also the name its choice is saved under, so one string serves
        // both checks.
        const std::string kind = makeItemTypeName(c.kind);
        // Not the player's choice: the slots change, nothing else.
        Common::sound.reset();
        put(princess, c.kind, c.key, false);
        // The comparison comes before the player's turn, so the pictures seen here were set by the
        // silent change alone.
        expectWearing(princess, picturesOf(c.kind, c.key), c.key);
        EXPECT_EQ(princess->getSkeleton()->getPlayingAnimationName(1), "aniIdle") << c.key;
        EXPECT_EQ(saved(kind.c_str()), "<none>") << c.key;
        EXPECT_FALSE(played("P001:001")) << c.key;

        // The player's choice: sound, save, a reaction of the kind's list, the change sound.
        put(princess, c.kind, c.key, true);
        EXPECT_TRUE(played("P001:001")) << c.key;
        EXPECT_EQ(saved(kind.c_str()), c.key);
        // Which reaction comes is not fixed, so the test asks only that it is on the kind's list
        // and that the model remembers the same one.
        const std::string reaction = princess->getSkeleton()->getPlayingAnimationName(1);
        EXPECT_EQ(reaction, princess->getLastPlayRanAni());
        bool listed = false;
        for (const char* r : c.reactions) listed = listed || (r && reaction == r);
        EXPECT_TRUE(listed) << c.key << " reacted with " << reaction;
        // The two sounds exclude each other: the dress has P001:004, the other kinds in this list
        // P001:007. Both are checked for each kind, so a kind playing both would fail.
        EXPECT_EQ(played("P001:004"), c.kind == kMakeItemDress) << c.key;
        EXPECT_EQ(played("P001:007"), c.kind != kMakeItemDress) << c.key;
        // Long enough for any of the reactions to end and the idle to take over again on track 1.
        stepTime(1.5f);
        EXPECT_EQ(princess->getSkeleton()->getPlayingAnimationName(1), "aniIdle") << "after " << reaction;
    }
    // The change particle of a kind other than the dress sits beside the skeleton in the parent.
    stepTime(3);
    // The particles of the earlier changes have had three seconds to leave, so a particle system
    // found now belongs to this crown.
    put(princess, kMakeItemCrown, "P001_crown_002", true);
    engine::Node* change = scene()->getChildByName("particles/change03.plist");
    // When no child goes by that name, the particle system found among the scene's children is
    // taken instead.
    if (!change) {
        for (engine::Node* child : scene()->getChildren())
            if (dynamic_cast<engine::ParticleSystem*>(child)) change = child;
    }
    ASSERT_NE(change, nullptr);
    // Offset from where the heroine stands: 681 + 70 = 751 and 384 - 100 = 284. The particle is a
    // child of the scene and not of her, so its position is in the scene's own coordinates.
    EXPECT_EQ(change->getPosition(), Vec2(681 + 70, 384 - 100));
    EXPECT_EQ(change->getLocalZOrder(), 2000);
}

// Follows one dress change through time: the change particle at once, a first pair of sparks after
// a frame, a second pair 0.15 s on, and an empty scene three seconds later. Then it repeats the
// change to see that the flight is the same.
TEST_F(PrincessModelTest, TheDressSparksFlyTheirTwoPathsAndLeave) {
    PrincessModel* princess = addPrincess();
    ASSERT_NE(princess, nullptr);
    princess->setplaySound(true);
    princess->onDressChanged("P001_dress_003", true);
    EXPECT_EQ(particles(false), 1) << "the change particle";
    EXPECT_EQ(particles(true), 0);
    stepFrames(1);
    EXPECT_EQ(particles(true), 2) << "two sparks at once";
    // Four more frames carry the sparks away from their start, so the sides they fly to can be
    // told apart. That makes five frames since the change, a number the second run has to repeat.
    stepFrames(4);
    std::vector<float> xs;
    // Only nodes with a running action are taken, which leaves out the change particle. The assert
    // on two entries also shows that the heroine herself runs none.
    for (engine::Node* child : scene()->getChildren())
        if (child->getNumberOfRunningActions() > 0) xs.push_back(child->getPositionX());
    ASSERT_EQ(xs.size(), 2u);
    // The product is negative only when the two offsets from her x have opposite signs: sparks at
    // 700 and 660 would give 19 * -21 = -399.
    EXPECT_LT((xs[0] - 681) * (xs[1] - 681), 0) << "one spark flies right, the other left";
    stepTime(0.15f);
    EXPECT_EQ(particles(true), 4) << "two more every 0.15 s";
    stepTime(3);
    EXPECT_EQ(particles(false), 0) << "every spark and the change particle have left";
    // The one child left is the heroine, so finished sparks are removed from the scene and not
    // merely hidden.
    EXPECT_EQ(scene()->getChildrenCount(), 1u);

    // The paths are read once: a later change's sparks fly copies of the same moves.
    princess->onDressChanged("P001_dress_004", true);
    // Five frames in one go match the 1 + 4 of the first run. With another number the sparks would
    // be elsewhere on their paths and the exact comparison below would fail.
    stepFrames(5);
    std::vector<float> again;
    for (engine::Node* child : scene()->getChildren())
        if (child->getNumberOfRunningActions() > 0) again.push_back(child->getPositionX());
    EXPECT_EQ(again, xs) << "the second change's first sparks where the first change's were";
    stepTime(3);
    EXPECT_EQ(particles(false), 0);
}

// Holds getItemPictures() to what putting the item on really loads, in both directions: a picture
// named must end up in the cache, and a picture loaded must have been named.
TEST_F(PrincessModelTest, EveryItemNamesThePicturesItsSlotsLoad) {
    PrincessModel* princess = addPrincess();
    ASSERT_NE(princess, nullptr);
    engine::TextureCache* cache = engine::TextureCache::getInstance();
    const struct {
        int kind;
        const char* prefix;
        // Keys are tried from 1 up to this number, so a family that gains items needs its count
        // raised here to have them covered.
        int count;
    } families[] = {{kMakeItemAccessory, "P001_acc_", 16},
                    {kMakeItemCappa, "P001_cappa_", 7},
                    {kMakeItemCrown, "P001_crown_", 13},
                    {kMakeItemDress, "P001_dress_", 11},
                    {kMakeItemGlove, "P001_glove_", 7}};
    for (const auto& family : families) {
        for (int n = 1; n <= family.count; ++n) {
            // The number is padded to three digits, so 1 becomes "P001_acc_001".
            const std::string key = QZUtils::stringAddInt(family.prefix, n, 3);
            // The cancel cell takes the item off: the room never puts it on.
            const ScrollItemTemplate* cell = ConfigDataTemplate<ScrollItemTemplate>::Tem(key);
            if (cell && cell->cancelItem) continue;
            // Asked before the item is put on, so the names cannot come from what the skeleton
            // already wears.
            const std::vector<std::string> named = PrincessModel::getItemPictures(family.kind, key);
            // Only what the outfit shows is cached: the pictures it loads are the new ones.
            cache->removeUnusedTextures();
            // The order matters: drop unused textures, count, then put the item on. With 20 cached
            // and four pictures named, one of them already there, the cache must hold 23
            // afterwards. A picture named twice would be counted twice and break the sum, so the
            // list has to be free of repeats.
            size_t cachedBefore = cache->getCachedTextures().size(), namedNew = 0;
            for (const std::string& picture : named)
                if (!cache->getTextureForKey(picture)) ++namedNew;
            // Not by the player, so no particle or other effect of the change can add a texture of
            // its own to the count.
            put(princess, family.kind, key, false);
            for (const std::string& picture : named)
                EXPECT_NE(cache->getTextureForKey(picture), nullptr) << key << " shows " << picture;
            EXPECT_EQ(cache->getCachedTextures().size(), cachedBefore + namedNew)
                << key << " loads a picture it does not name";
        }
    }
    // A hair is a skin of the skeleton's own atlas (its change puts the saved outfit back, which
    // the skeleton shows already).
    EXPECT_TRUE(PrincessModel::getItemPictures(kMakeItemHair, "P001_hair_004").empty());
    EXPECT_TRUE(PrincessModel::getItemPictures(kMakeItemAccessory, "P001_acc_001").empty())
        << "the cancel cell";
    EXPECT_TRUE(PrincessModel::getItemPictures(kMakeItemDress, "P001_dress_099").empty()) << "no row";
    // 7 is none of the item kinds, and the key is a good dress key, so the empty answer comes from
    // the kind alone.
    EXPECT_TRUE(PrincessModel::getItemPictures(7, "P001_dress_002").empty()) << "no kind";
}

// The player's choices are saved by a first heroine, who is then removed. After the relaunch a new
// one must wear the same items from the save alone, with no sound, particle or reaction.
TEST_F(PrincessModelTest, TheOutfitComesBackAfterARelaunchWithoutFuss) {
    {
        PrincessModel* princess = addPrincess();
        ASSERT_NE(princess, nullptr);
        princess->onAccessoryChanged("P001_acc_003", true);
        princess->onCappaChanged("P001_cappa_004", true);
        princess->onCrownChanged("P001_crown_010", true);
        princess->onDressChanged("P001_dress_006", true);
        princess->onGloveChanged("P001_glove_005", true);
        princess->onHairChanged("P001_hair_007", true);
        // Her pointer must not be used after this, which is why the first half has a scope of its
        // own. The two seconds that follow let the effects of the changes run out.
        princess->removeFromParent();
        stepTime(2);
    }
    relaunch();
    Common::sound.reset();
    // Taken before the new heroine is made, so the later comparison shows whether restoring her
    // outfit added any particle.
    const int effects = particles(false);
    PrincessModel* again = addPrincess();
    ASSERT_NE(again, nullptr);
    again->setplaySound(true);
    expectWearing(again, picturesOf(kMakeItemAccessory, "P001_acc_003"), "accessory");
    expectWearing(again, picturesOf(kMakeItemCappa, "P001_cappa_004"), "cape");
    expectWearing(again, picturesOf(kMakeItemCrown, "P001_crown_010"), "crown");
    expectWearing(again, picturesOf(kMakeItemDress, "P001_dress_006"), "dress");
    expectWearing(again, picturesOf(kMakeItemGlove, "P001_glove_005"), "gloves");
    EXPECT_EQ(skinOf(again), "hair007");
    EXPECT_FALSE(played("P001:001"));
    EXPECT_EQ(particles(false), effects);
    EXPECT_EQ(again->getSkeleton()->getPlayingAnimationName(1), "aniIdle");
}

// The items are put on as the player's choice because a hair change puts the saved outfit back.
// Items worn without being saved would not show whether that works.
TEST_F(PrincessModelTest, ChangingTheHairKeepsEverythingElse) {
    PrincessModel* princess = addPrincess();
    ASSERT_NE(princess, nullptr);
    princess->setplaySound(true);
    princess->onCappaChanged("P001_cappa_002", true);
    princess->onDressChanged("P001_dress_004", true);
    princess->onGloveChanged("P001_glove_003", true);
    // The changes above have already played P001:001. Clearing the record makes sure the sound
    // found later belongs to the hair.
    Common::sound.reset();
    princess->onHairChanged("P001_hair_004", true);
    // The skin is the hair key's number on the name "hair": "P001_hair_004" gives "hair004".
    EXPECT_EQ(skinOf(princess), "hair004");
    EXPECT_EQ(slotPicture(princess->getSkeleton(), "hair"), "hair004_hair");
    expectWearing(princess, picturesOf(kMakeItemCappa, "P001_cappa_002"), "cape");
    expectWearing(princess, picturesOf(kMakeItemDress, "P001_dress_004"), "dress");
    expectWearing(princess, picturesOf(kMakeItemGlove, "P001_glove_003"), "gloves");
    EXPECT_EQ(saved("hair"), "P001_hair_004");
    EXPECT_TRUE(played("P001:001"));
    const std::string reaction = princess->getSkeleton()->getPlayingAnimationName(1);
    EXPECT_TRUE(reaction == "aniHappy" || reaction == "aniSmile" || reaction == "aniCoversmile") << reaction;
    // An empty key is the first hair; a damaged stored key keeps the setup look.
    princess->onHairChanged("", false);
    EXPECT_EQ(skinOf(princess), "hair001");
    // The log is cleared first so the message must come from this call. The key "hair" carries no
    // number, so no skin can be made from it and none is left set.
    engine::Log::clear();
    princess->onHairChanged("hair", false);
    EXPECT_EQ(skinOf(princess), "");
    EXPECT_TRUE(engine::Log::contains("names no hair skin", "PrincessModel"));
}

// Each cleanup must do two things: empty the item's slots at once and store an empty key, so that
// a heroine made later does not put the item back on.
TEST_F(PrincessModelTest, TakingAnItemOffEmptiesItsSlotsAndItsKey) {
    PrincessModel* princess = addPrincess();
    ASSERT_NE(princess, nullptr);
    princess->onAccessoryChanged("P001_acc_005", true);
    princess->onCappaChanged("P001_cappa_006", true);
    princess->onCrownChanged("P001_crown_013", true);
    princess->onGloveChanged("P001_glove_002", true);

    princess->cleanupAccessory("P001_acc_005");
    princess->cleanupCappa("P001_cappa_006");
    princess->cleanupCrown("P001_crown_013");
    princess->cleanupGlove("P001_glove_002");
    // The slots come from the item's own table row, since the names do not tell the kind: a cape
    // also uses slots called glove005 and glove006.
    for (const auto& p : picturesOf(kMakeItemCappa, "P001_cappa_006"))
        EXPECT_EQ(slotPicture(princess->getSkeleton(), p.first.c_str()), kNone);
    for (const auto& p : picturesOf(kMakeItemGlove, "P001_glove_002"))
        EXPECT_EQ(slotPicture(princess->getSkeleton(), p.first.c_str()), kNone);
    for (const char* slot : {"acc", "crown", "crown001"})
        EXPECT_EQ(slotPicture(princess->getSkeleton(), slot), kNone);
    for (const char* kind : {"acc", "cappa", "crown", "glove"}) EXPECT_EQ(saved(kind), "") << kind;

    // The next heroine wears none of them.
    PrincessModel* next = PrincessModel::create(false);
    ASSERT_NE(next, nullptr);
    for (const char* slot : {"acc", "glove005", "glove006", "crown", "glove001"})
        EXPECT_EQ(slotPicture(next->getSkeleton(), slot), slot);
}

// A change by the player with an unknown key must stop before it saves, sounds or touches a slot,
// and leave a message in the log. Saving such a key would bring the fault back at the next start.
TEST_F(PrincessModelTest, AKeyWithoutItsRowChangesNothing) {
    PrincessModel* princess = addPrincess();
    ASSERT_NE(princess, nullptr);
    princess->setplaySound(true);
    const Pictures dress = picturesOf(kMakeItemDress, PrincessModel::kDefaultDress);
    for (int kind : {kMakeItemAccessory, kMakeItemCappa, kMakeItemCrown, kMakeItemDress, kMakeItemGlove}) {
        // Cleared for every kind, or the message of the first one would satisfy the check for the
        // rest.
        engine::Log::clear();
        put(princess, kind, "P001_none_099", true);
        EXPECT_TRUE(engine::Log::contains("has no table row", "PrincessModel")) << kind;
        EXPECT_EQ(saved(makeItemTypeName(kind)), "<none>") << kind;
    }
    expectWearing(princess, dress, "still the first dress");
    EXPECT_EQ(slotPicture(princess->getSkeleton(), "acc"), "acc");
    EXPECT_FALSE(played("P001:001"));
}

// Runs a real animation past its four events, then fires single events by hand. Each event swaps
// the pictures of several hand slots at once, so the slots that must stay are checked along with
// those that change.
TEST_F(PrincessModelTest, HandPosesSwapTheWornGlovesPictures) {
    PrincessModel* princess = addPrincess();
    ASSERT_NE(princess, nullptr);
    princess->onGloveChanged("P001_glove_004", true);  // glove 4: pictures numbered 003
    QZSkeletonAnimation* skeleton = princess->getSkeleton();
    const std::string gloves = kClothes;
    auto picture = [&](const char* slot) { return slotPicture(skeleton, slot); };
    // Read before the animation starts. It is the picture the second event must leave alone.
    const std::string worn004 = picture("glove004");

    // The real animation fires its events: "handy" glove005 at 0.1 s, "handz" glove004 at 0.3 s,
    // "handy" glove011 at 0.5 s, "handz" glove013 at 0.7 s.
    princess->playAnimation("aniChops01hand", false, 1);
    // 0.15 s in, only the event at 0.1 s has fired: glove005 has its picture and the other hand
    // slots checked here are empty.
    stepTime(0.15f);
    EXPECT_EQ(picture("glove005"), gloves + "glove005/cloth003_glove005.png");
    EXPECT_EQ(picture("glove003"), kNone);
    for (const char* slot :
         {"glove007", "glove008", "glove009", "glove010", "glove011", "glove012", "glove013"})
        EXPECT_EQ(picture(slot), kNone) << slot;
    // Now at 0.35 s, past the glove004 event at 0.3 s. While a chop animation plays, this event
    // leaves the worn picture in place instead of setting a hand-pose one.
    stepTime(0.2f);
    EXPECT_EQ(picture("glove004"), worn004) << "glove004 stays during the chop poses";
    // At 0.55 s the glove011 event has fired. It fills glove009 and glove011 together and is the
    // first in this animation to empty glove004.
    stepTime(0.2f);
    EXPECT_EQ(picture("glove004"), kNone);
    EXPECT_EQ(picture("glove009"), gloves + "glove009/cloth003_glove009.png");
    EXPECT_EQ(picture("glove011"), gloves + "glove011/cloth003_glove011.png");
    // At 0.75 s the last event adds glove013 without emptying the slots filled before it.
    stepTime(0.2f);
    EXPECT_EQ(picture("glove013"), gloves + "glove013/cloth003_glove013.png");
    EXPECT_EQ(picture("glove009"), gloves + "glove009/cloth003_glove009.png") << "glove013 keeps the others";
    // 1.25 s after the start the animation is over and idle is back, so the events fired by hand
    // below meet no chop pose.
    stepTime(0.5f);
    EXPECT_EQ(skeleton->getPlayingAnimationName(1), "aniIdle");

    // "glove012" puts the row's third and fourth pictures back.
    handEvent(princess, "handz", "glove012");
    const GloveTemplate* row = ConfigDataTemplate<GloveTemplate>::Tem("P001_glove_004");
    // Counted from zero, so entries 2 and 3 are the third and fourth pictures of the worn glove's
    // row.
    EXPECT_EQ(picture("glove003"), row->folder + row->imageFile[2]);
    EXPECT_EQ(picture("glove004"), row->folder + row->imageFile[3]);
    // Outside the chop poses glove004 takes its hand-pose picture.
    handEvent(princess, "handy", "glove004");
    EXPECT_EQ(picture("glove004"), gloves + "glove004/cloth003_glove004.png");

    // Events of another name or without a value change nothing.
    handEvent(princess, "hit", "glove012");
    handEvent(princess, "handy", "");
    // glove003 was emptied by the glove004 event above. Had "hit" been obeyed, its value glove012
    // would have put the row's picture back here.
    EXPECT_EQ(picture("glove003"), kNone);
    EXPECT_EQ(picture("glove004"), gloves + "glove004/cloth003_glove004.png");
    // Nor do the poses without worn gloves.
    princess->cleanupGlove("P001_glove_004");
    // A cape goes on after the gloves come off because it uses glove005, the very slot the first
    // event would fill. The run of 1.1 s passes the four events, the last at 0.7 s.
    princess->onCappaChanged("P001_cappa_002", false);
    const std::string cape = picture("glove005");
    princess->playAnimation("aniChops01hand", false, 1);
    stepTime(1.1f);
    EXPECT_EQ(picture("glove005"), cape);
}

TEST_F(PrincessModelTest, HandPoseFilesThatDoNotExistEmptyTheSlot) {
    PrincessModel* princess = PrincessModel::create(false);
    ASSERT_NE(princess, nullptr);
    // The file number is one less than the glove's: glove 2 takes cloth001, as glove 4 took
    // cloth003 above. The slot number names both the folder and the end of the file.
    EXPECT_EQ(princess->getGloveFileNameFromSlotIndex(2, 5), kClothes + "glove005/cloth001_glove005.png");
    // A glove and slot with no such file, and a glove number beyond the range, both give the empty
    // picture instead of a path that would fail to load.
    EXPECT_EQ(princess->getGloveFileNameFromSlotIndex(4, 12), kNone);
    EXPECT_EQ(princess->getGloveFileNameFromSlotIndex(40, 3), kNone);
    // During the second chop pose a glove004 event clears the hands but leaves glove004.
    GameManager::getInstance()->setMakeUpItemKey("glove", "P001_glove_006");
    scene()->addChild(princess);
    princess->restoreSavedStatus();
    const std::string worn004 = slotPicture(princess->getSkeleton(), "glove004");
    princess->playAnimation("aniChops02hand", false, 1);
    stepTime(0.25f);
    EXPECT_EQ(slotPicture(princess->getSkeleton(), "glove003"), kNone);
    EXPECT_EQ(slotPicture(princess->getSkeleton(), "glove010"), kNone);
    EXPECT_EQ(slotPicture(princess->getSkeleton(), "glove004"), worn004);
}

// Two behaviours share this test: a tap plays one of the standby animations and returns to idle,
// and a makeup sound cannot be started again while it is held.
TEST_F(PrincessModelTest, TapsReactAndTheMakeupSoundHolds) {
    PrincessModel* princess = addPrincess();
    ASSERT_NE(princess, nullptr);
    princess->setPrincessModelClickEvent();
    princess->setplaySound(true);
    // The first and last strings only mark the ends of the list. A tap is expected to choose
    // between the two animations in the middle.
    princess->setStandbyAnimation("start", "aniWow", "aniSalute", "end");
    // 36 above the point where she stands, which falls on her body.
    tap(1, Vec2(681, 420));
    const std::string reaction = princess->getSkeleton()->getPlayingAnimationName(1);
    EXPECT_TRUE(reaction == "aniWow" || reaction == "aniSalute") << reaction;
    stepTime(0.6f);
    EXPECT_EQ(princess->getSkeleton()->getPlayingAnimationName(1), "aniIdle");

    princess->playMakeupSound("P001:004", 1.0f);
    const int first = lastSoundId("P001:004");
    EXPECT_GE(first, 0);
    EXPECT_TRUE(princess->isMakeupSoundHeld());
    stepTime(0.5f);
    // Asked again half a second into a hold of one second, the call starts nothing, so the last
    // sound id stays the same.
    princess->playMakeupSound("P001:004", 1.0f);
    EXPECT_EQ(lastSoundId("P001:004"), first) << "held";
    // 1.1 s after the first call the hold is over. The refused call at 0.5 s did not renew it, or
    // it would last until 1.5 s.
    stepTime(0.6f);
    EXPECT_FALSE(princess->isMakeupSoundHeld());
    princess->playMakeupSound("P001:004", 1.0f);
    EXPECT_NE(lastSoundId("P001:004"), first);
}

}  // namespace
