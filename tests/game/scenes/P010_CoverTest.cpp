// The invitation card's cover over the pack's layout on a headless GL context: the stars of the
// cover kinds on top of the inside's parts, the lace and preset photos (the photo masked by the
// frame's shape, read back from the render texture), the player's own picture from the picker (a
// good file, one that cannot be decoded, a missing one, a cancel, an answer after the scene has
// gone; the file is never changed), big decorations only on the cover's opaque part off the frame
// (refused when there is no such place) and what Next hands on.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/render/Image.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderTexture.h"
#include "engine/storage/FileUtils.h"
#include "framework/layout/QZLayerJson.h"
#include "framework/nodes/QZButton.h"
#include "framework/nodes/QZLayer.h"
#include "framework/nodes/QZSprite.h"
#include "game/scenes/P010_Cover.h"
#include "game/scenes/P010_PopupPhoto.h"
#include "game/shell/GameManager.h"
#include "game/shell/Loading.h"
#include "game/shell/PLoader.h"
#include "game/widgets/DecorSprite.h"
#include "game/widgets/ScrollDoubleLayer.h"
#include "support/PlayTest.h"

using engine::Node;
using engine::Vec2;

namespace {

// A star count here is worked out from two numbers, the parts done inside and the kinds done on
// the cover. The start value goes from one star to two at five inside parts.
TEST(P010CoverRules, StarsComeFromTheCoverKindsOnTopOfTheInsideParts) {
    EXPECT_EQ(P010_Cover::startStars(0), 1);
    EXPECT_EQ(P010_Cover::startStars(4), 1);
    EXPECT_EQ(P010_Cover::startStars(5), 2);
    // The rows agree with a rule on the sum of both numbers: a sum of 5 gives two stars, 7 or 8
    // gives three, and other sums give 0, which stands for no new star. With 4 inside parts the
    // cover kinds make 5, 6 and 7, hence 2, 0, 3; with 2 they make 3, 4 and 5, hence 0, 0, 2.
    const struct {
        int inside;
        int stars[3];  // after the first, second and third cover kind
    } cases[] = {{5, {0, 3, 3}}, {4, {2, 0, 3}}, {3, {0, 2, 0}}, {2, {0, 0, 2}}, {0, {0, 0, 0}}};
    for (const auto& c : cases)
        for (int a = 1; a <= 3; ++a)
            EXPECT_EQ(P010_Cover::starsForDone(a, c.inside), c.stars[a - 1]) << c.inside << " + " << a;
}

TEST(P010CoverRules, TheParameterIsReadClampedAndFreed) {
    // A null parameter is accepted and read as the pair (0, 0). The other pairs come from new and
    // are not deleted here, so readParameter has to take them over. Each half is held to 0..5 by
    // itself: (9, 6) becomes (5, 5) and (-1, -2) becomes (0, 0).
    EXPECT_EQ(P010_Cover::readParameter(nullptr), P010_Cover::Parameter(0, 0));
    EXPECT_EQ(P010_Cover::readParameter(new P010_Cover::Parameter(3, 4)), P010_Cover::Parameter(3, 4));
    EXPECT_EQ(P010_Cover::readParameter(new P010_Cover::Parameter(9, 6)), P010_Cover::Parameter(5, 5));
    EXPECT_EQ(P010_Cover::readParameter(new P010_Cover::Parameter(-1, -2)), P010_Cover::Parameter(0, 0));
}

TEST(P010CoverRules, PictureNamesFollowTheCard) {
    const std::string dir = P010_Cover::kPictureDir;
    // Numbers in the code start at 0 and file names at 1, so card 0 is 001 and card 5 is 006.
    EXPECT_EQ(P010_Cover::coverPicture(0), dir + "bg/001.png");
    EXPECT_EQ(P010_Cover::framePicture(5, "_d"), dir + "bg/Shoot006_d.png");
    EXPECT_EQ(P010_Cover::presetPhoto(1), dir + "shoot/002.png");
    // The lace suffix repeats every three cards: cards 0 and 3 use the plain file, 1 and 4 use
    // "_a", 2 and 5 use "_b". The lace number picks the file itself, so lace 2 is 003 for every
    // card.
    const char* suffix[] = {"", "_a", "_b", "", "_a", "_b"};
    for (int card = 0; card < 6; ++card)
        EXPECT_EQ(P010_Cover::lacePicture(card, 2), dir + "lacework/003" + suffix[card] + ".png") << card;
}

class P010_CoverTest : public testing_support::PlayTest {
  protected:
    // Builds the cover through its registered loader, as a scene change would, adds it to the
    // running scene and runs one frame. The ASSERT macros return void and cannot be used in a
    // function with a result, so failures are recorded with EXPECT and nullptr is returned;
    // callers must check for it before going on.
    P010_Cover* open(int insideParts, int card) {
        PLoader* loader = PLoader::getLoader(GameP010Cover);
        EXPECT_NE(loader, nullptr) << "the cover registers game 16";
        if (!loader) return nullptr;
        // The new pair belongs to the scene from here on; the fixture keeps no pointer to it and
        // must not delete it.
        auto* cover = dynamic_cast<P010_Cover*>(
            loader->getCreateSceneSelector()(new P010_Cover::Parameter(insideParts, card)));
        EXPECT_NE(cover, nullptr);
        if (!cover) return nullptr;
        scene()->addChild(cover);
        play().step();
        return cover;
    }
    // A file in the writable folder holding `bytes`; its full path.
    std::string writeFile(const std::string& name, const std::vector<unsigned char>& bytes) {
        const std::string path = writablePath() + name;
        // Binary mode keeps the bytes exactly as given, which the later comparisons with readFile
        // depend on. The stream closes when the function returns, so the file is complete by the
        // time the caller uses the path.
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    static std::vector<unsigned char> readFile(const std::string& path) {
        // A file that cannot be opened gives an empty vector and no error, so a comparison is only
        // meaningful against bytes known not to be empty.
        std::ifstream in(path, std::ios::binary);
        return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
    }
    static std::vector<unsigned char> packFile(const char* name) {
        std::vector<unsigned char> bytes;
        // Pack files are read through the engine's FileUtils instead of a plain stream. The caller
        // asserts that the result is not empty, because a failed read is not reported here.
        engine::FileUtils::getInstance()->getContents(name, bytes);
        return bytes;
    }
    // The photo's alpha at its centre and at its corner, read back.
    static std::pair<int, int> photoAlpha(P010_Cover* cover) {
        // The image read back is owned by the caller, so it is released once both pixels are
        // taken. The centre lies inside the frame's shape, while the pixel at (1, 1) lies outside
        // it and shows whether the mask cut the picture.
        engine::Image* image = cover->getPhoto()->newImage(true);
        const std::pair<int, int> alpha(image->getPixel(image->getWidth() / 2, image->getHeight() / 2).a,
                                        image->getPixel(1, 1).a);
        image->release();
        return alpha;
    }
    // Test points are written in the cover's own coordinates and converted here, so they stay on
    // the same spot of the picture wherever the layout puts the cover.
    static Vec2 coverWorld(P010_Cover* cover, float x, float y) {
        return cover->getCover()->convertToWorldSpace(Vec2(x, y));
    }
    static DecorSprite* decoration() {
        return DecorSprite::create("game/03_minigame/p010/cover/bigdeco/002.png");
    }
};

// What a tap shows later is read ahead with the cells: the laces of the card's own variant (the
// cells hand out the plain ones) and the effects' pictures, each once.
TEST_F(P010_CoverTest, TheCardsLacesAndTheEffectsAreReadAheadWithTheCells) {
    const std::vector<std::string> cells =
        ScrollDoubleLayer::itemPictures(P010_Cover::kListPrefix, P010_Cover::kMenuCount);
    const std::string choice = engine::ParticleSystem::getTextureFileOf("particles/010choice.plist");
    ASSERT_FALSE(choice.empty());
    // One card for each lace suffix: 0 is plain, 1 is "_a" and 5 is "_b". Card 0 is the case where
    // the card's laces and the cells' laces are the same files, so joining both lists without
    // removing duplicates would count them twice.
    for (int card : {0, 1, 5}) {
        P010_Cover* cover = open(2, card);
        ASSERT_NE(cover, nullptr);
        const std::vector<std::string> later = cover->getLaterPictures();
        for (int lace = 0; lace < P010_Cover::kLaceCount; ++lace) {
            const std::string file = P010_Cover::lacePicture(card, lace);
            EXPECT_EQ(std::count(later.begin(), later.end(), file), 1) << file;
        }
        for (const std::string& cell : cells)
            EXPECT_EQ(std::count(later.begin(), later.end(), cell), 1) << cell;
        EXPECT_EQ(std::count(later.begin(), later.end(), choice), 1) << "card " << card;
        // The cover is taken out before the next card's one is opened, so two covers never stand
        // in the scene together.
        cover->removeFromParent();
    }
}

// Five inside parts start at two stars. The lace makes the sum 6, which brings no star, and the
// photo makes it 7, which brings the third. Next follows another rule: it looks at the cover kinds
// alone and comes with the second of them.
TEST_F(P010_CoverTest, FiveInsidePartsStartAtTwoStarsAndTwoCoverKindsGiveTheThird) {
    P010_Cover* cover = open(5, 1);
    ASSERT_NE(cover, nullptr);
    EXPECT_EQ(cover->getCardNumber(), 1);
    EXPECT_EQ(cover->getProgressStarNum(), 2);
    EXPECT_EQ(cover->getCover()->getSpriteFileName(), "game/03_minigame/p010/cover/bg/002.png");
    EXPECT_FALSE(cover->getLace()->isVisible());
    cover->changeLace(0);
    EXPECT_EQ(cover->getLace()->getSpriteFileName(), "game/03_minigame/p010/cover/lacework/001_a.png");
    EXPECT_TRUE(cover->getLace()->isVisible());
    EXPECT_EQ(cover->getProgressStarNum(), 2) << "six parts in all give nothing new";
    EXPECT_EQ(cover->getNextButton()->getUserTag(), PBase::kNextHidden);
    cover->changePhoto(0);
    EXPECT_EQ(cover->getProgressStarNum(), 3);
    EXPECT_EQ(cover->getNextButton()->getUserTag(), PBase::kNextShown) << "two cover kinds";
}

// With three inside parts the lace makes 4, the decoration 5 and the photo 6, so the second star
// comes with the decoration. The cover has three kinds to add, so the sum of 7 needed for the
// third star is out of reach.
TEST_F(P010_CoverTest, ThreeInsidePartsReachTwoStarsAndNeverTheThird) {
    P010_Cover* cover = open(3, 0);
    ASSERT_NE(cover, nullptr);
    EXPECT_EQ(cover->getProgressStarNum(), 1);
    cover->changeLace(1);
    cover->changeLace(1);  // the same lace again marks nothing
    EXPECT_EQ(cover->getProgressStarNum(), 1);
    ASSERT_TRUE(cover->addDecorationAtRandom(decoration()));
    EXPECT_EQ(cover->getProgressStarNum(), 2);
    cover->changePhoto(1);
    EXPECT_EQ(cover->getDoneCount(), 3);
    EXPECT_EQ(cover->getProgressStarNum(), 2);
}

TEST_F(P010_CoverTest, APresetPhotoIsMaskedByTheFrameAndTheSameOneAgainOnlySparkles) {
    P010_Cover* cover = open(0, 0);
    ASSERT_NE(cover, nullptr);
    EXPECT_EQ(photoAlpha(cover), std::make_pair(0, 0)) << "empty at the start";
    cover->changePhoto(0);
    const std::pair<int, int> alpha = photoAlpha(cover);
    EXPECT_GT(alpha.first, 200) << "the picture inside the frame's shape";
    EXPECT_EQ(alpha.second, 0) << "cut off outside it";
    // The frame's own sprite is hidden once the photo is drawn, and its user tag keeps the number
    // of the chosen photo, here 0.
    EXPECT_FALSE(cover->getFrame()->isVisible());
    EXPECT_EQ(cover->getFrame()->getUserTag(), 0);
    EXPECT_TRUE(cover->isDone(P010_Cover::kKindPhoto));
    play().step();
    EXPECT_EQ(play().sounds().count("P010:017"), 1);

    // Counted after the first choice has finished its frame, so the difference of one below comes
    // from the second choice alone.
    const size_t children = cover->getPhoto()->getParent()->getChildrenCount();
    cover->changePhoto(0);
    play().step();
    EXPECT_EQ(play().sounds().count("P010:017"), 2);
    EXPECT_EQ(cover->getPhoto()->getParent()->getChildrenCount(), children + 1) << "one more sparkle";
    EXPECT_EQ(cover->getDoneCount(), 1);
}

TEST_F(P010_CoverTest, TheOwnPictureFromTheAlbumFliesIntoTheFrameAndItsFileIsOnlyRead) {
    P010_Cover* cover = open(0, 0);
    ASSERT_NE(cover, nullptr);
    // A picture from the pack is copied into the writable folder, which gives a file that surely
    // decodes and lies outside the pack, as a picked one would.
    const std::vector<unsigned char> bytes = packFile("game/03_minigame/p010/cover/shoot/002.png");
    ASSERT_FALSE(bytes.empty());
    const std::string path = writeFile("picked.png", bytes);
    // The answer has to be scripted before the tap below, since that tap sends the request it
    // replies to.
    java().scriptAnswer(30, P010_PopupPhoto::kAlbumTag, path, 30);

    cover->changePhoto(P010_Cover::kOwnPhoto);
    // The frame is tagged as holding the player's own picture as soon as the dialog is asked for,
    // before any picture has arrived.
    EXPECT_EQ(cover->getFrame()->getUserTag(), P010_Cover::kOwnPhoto);
    auto* dialog = play().findFirst<P010_PopupPhoto>();
    ASSERT_NE(dialog, nullptr);
    stepTime(0.8f);
    ASSERT_TRUE(play().tap(dialog->getLayerJson()->getSubNode("photo")));
    // Exactly one request may go out for one tap. The assertion also guards the access to element
    // 0 on the next line.
    ASSERT_EQ(java().textsOf(30).size(), 1u);
    EXPECT_NE(java().textsOf(30)[0].find("OPEN_ALBUM"), std::string::npos);
    play().step(3);
    EXPECT_TRUE(cover->isDone(P010_Cover::kKindPhoto)) << "as soon as the answer arrives";
    EXPECT_FALSE(cover->isEnabled()) << "during the flight";
    EXPECT_EQ(cover->getFrame()->getUserString(), path);
    // The wait outlasts the flight; only after it is the cover enabled again and the photo's
    // texture filled.
    play().wait(1.2f);
    EXPECT_TRUE(cover->isEnabled());
    EXPECT_GT(photoAlpha(cover).first, 200);
    EXPECT_TRUE(play().sounds().played("P010:025"));
    EXPECT_EQ(readFile(path), bytes) << "the picked file is left as it was";
}

TEST_F(P010_CoverTest, APickedPictureThatCannotBeReadChangesNothing) {
    P010_Cover* cover = open(0, 0);
    ASSERT_NE(cover, nullptr);
    const std::vector<unsigned char> garbage = {'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'};
    const std::string broken = writeFile("broken.png", garbage);
    // The null flag is a field of its own because a std::string cannot hold a null pointer, and a
    // cancel may arrive either as null or as an empty path.
    const struct {
        const char* what;
        std::string path;
        bool nullPath;
    } cases[] = {{"cannot be decoded", broken, false},
                 {"missing", writablePath() + "gone.png", false},
                 {"cancelled (empty)", "", false},
                 {"cancelled (null)", "", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        cover->changePhoto(P010_Cover::kOwnPhoto);
        auto* dialog = play().findFirst<P010_PopupPhoto>();
        // The dialog is removed before the children are counted; left in, it would be part of the
        // baseline. The answer is then passed straight to the callback, without the picker.
        if (dialog) dialog->removeFromParent();
        const size_t children = cover->getChildrenCount();
        const bool frameShown = cover->getFrame()->isVisible();
        cover->showCameraCallBack(P010_PopupPhoto::kAlbumTag, c.nullPath ? nullptr : c.path.c_str());
        play().step();
        EXPECT_EQ(cover->getChildrenCount(), children) << "no picture flies";
        EXPECT_EQ(cover->getFrame()->isVisible(), frameShown);
        EXPECT_TRUE(cover->isEnabled());
        EXPECT_FALSE(cover->isDone(P010_Cover::kKindPhoto));
        // After a failed pick the tag still says own picture, so the tag alone does not prove that
        // there is one. The empty user string tells the two apart, as a successful pick stores the
        // path there.
        EXPECT_EQ(cover->getFrame()->getUserTag(), P010_Cover::kOwnPhoto);
        EXPECT_TRUE(cover->getFrame()->getUserString().empty());
        EXPECT_EQ(photoAlpha(cover).first, 0);
    }
    EXPECT_EQ(readFile(broken), garbage);
    EXPECT_FALSE(engine::FileUtils::getInstance()->isFileExist(writablePath() + "gone.png"));
}

TEST_F(P010_CoverTest, APickerAnswerAfterTheSceneHasGoneReachesNobody) {
    P010_Cover* cover = open(0, 0);
    ASSERT_NE(cover, nullptr);
    const auto answer = cover->pictureAnswer();
    cover->removeFromParent();
    // Removing the cover from its parent may leave it alive in the autorelease pool. Draining the
    // pool lets it be destroyed, so the answer below really meets a scene that is gone.
    drainPool();
    // The path names a picture that can be decoded, so the call is not cut short by a bad file
    // before it gets to the scene.
    answer(P010_PopupPhoto::kAlbumTag, "game/03_minigame/p010/cover/shoot/002.png");  // no crash
}

TEST_F(P010_CoverTest, DecorationsLandOnTheOpaqueCoverOffTheFrameOrAreRefused) {
    P010_Cover* cover = open(0, 0);
    ASSERT_NE(cover, nullptr);
    // The places are drawn at random, so a single placement would prove little; twenty are checked
    // against the same rules.
    for (int n = 0; n < 20; ++n) {
        DecorSprite* d = decoration();
        ASSERT_TRUE(cover->addDecorationAtRandom(d));
        // The two checks want different spaces: alphaAt takes a point in the cover's coordinates,
        // isOnFrame one in world coordinates. The position is relative to the decoration layer, so
        // it goes to world space first.
        const Vec2 world = d->getParent()->convertToWorldSpace(d->getPosition());
        EXPECT_GE(cover->alphaAt(cover->getCover()->convertToNodeSpace(world)), 1);
        EXPECT_FALSE(cover->isOnFrame(world));
        EXPECT_EQ(d->getParent(), cover->getDecorationLayer());
    }
    EXPECT_EQ(cover->getList()->getPutIntoStackNodeNumber(), 20);

    const struct {
        const char* what;
        float x, y;
        bool taken;
    } drops[] = {{"opaque, off the frame", 150, 210, true},
                 {"on the frame", 380, 230, false},
                 {"a transparent corner", 3, 3, false},
                 {"off the cover", -40, 210, false}};
    for (const auto& drop : drops) {
        SCOPED_TRACE(drop.what);
        DecorSprite* object = decoration();
        scene()->addChild(object);
        // The world point is used directly as a position in the scene, which is right as long as
        // the scene node itself is neither moved nor scaled.
        object->setPosition(coverWorld(cover, drop.x, drop.y));
        EXPECT_EQ(cover->addDecorationByDrop(object), drop.taken);
        // The dragged sprite is removed whether it was taken or not. The accepted drop still
        // counts afterwards, which brings the stack from 20 to 21.
        object->removeFromParent();
    }
    EXPECT_EQ(cover->getList()->getPutIntoStackNodeNumber(), 21);

    // A frame over the whole cover leaves no place: refused, not a hang and not the corner.
    cover->getFrame()->setScale(10);
    play().step();
    // The placements above have already played their sounds; without clearing the record, the
    // check for "P010:011" below could find an old one.
    play().sounds().clear();
    EXPECT_FALSE(cover->addDecorationAtRandom(decoration()));
    play().step();
    EXPECT_EQ(cover->getList()->getPutIntoStackNodeNumber(), 21) << "nothing pushed";
    EXPECT_FALSE(play().sounds().played("P010:011"));
}

// Behind the curtain the cover's pixels are read in a frame after the build, before it shows.
TEST_F(P010_CoverTest, TheCoverMaskIsReadInAFrameOfItsOwnBehindTheCurtain) {
    ASSERT_NE(Loading::gotoScene(GameP010Cover, new P010_Cover::Parameter(0, 0)), nullptr);
    auto* cover = dynamic_cast<P010_Cover*>(play().waitForBuild());
    ASSERT_NE(cover, nullptr) << "built behind the curtain";
    const Vec2 opaque(150, 210);
    // Until the mask is read, alphaAt answers 0, the same as for a transparent pixel, so a caller
    // cannot tell the two apart. The point is opaque in the picture, and one frame later it gives
    // at least 1.
    EXPECT_EQ(cover->alphaAt(opaque), 0) << "not read in the build frame";
    play().step();
    EXPECT_GE(cover->alphaAt(opaque), 1);
    ASSERT_TRUE(play().enterScene(GameP010Cover));
    EXPECT_TRUE(cover->addDecorationAtRandom(decoration()));
}

// A released decoration has three outcomes: on an opaque place it stays, on the frame it returns
// to its saved position, and on a transparent place or off the cover it leaves the stack.
TEST_F(P010_CoverTest, AMovedDecorationStaysGoesBackOrLeaves) {
    P010_Cover* cover = open(0, 0);
    ASSERT_NE(cover, nullptr);
    const struct {
        const char* what;
        float x, y;
        bool kept;
        bool back;
    } moves[] = {{"opaque", 140, 150, true, false},
                 {"onto the frame", 380, 230, true, true},
                 {"a transparent corner", 3, 3, false, false},
                 {"off the cover", 700, 210, false, false}};
    for (const auto& move : moves) {
        SCOPED_TRACE(move.what);
        DecorSprite* d = decoration();
        ASSERT_TRUE(cover->addDecorationAtRandom(d));
        // The position saved at placement is read before the sprite is moved, because it is the
        // one a refused move has to restore.
        const Vec2 saved = d->getSavedPosition();
        d->setPosition(d->getParent()->convertToNodeSpace(coverWorld(cover, move.x, move.y)));
        cover->onDecorationTouchEnded(d, nullptr);
        // Time for the way back to finish; the position is compared exactly, so a sprite still
        // moving would fail.
        stepTime(0.2f);
        EXPECT_EQ(cover->getList()->getStackTopSprite() == d, move.kept);
        if (move.back) {
            EXPECT_EQ(d->getPosition(), saved);
        }
        // Clears the decorations kept by earlier cases once one has left, so the next case starts
        // with an empty stack.
        if (!move.kept) cover->getList()->setStackEmptyOnly();
    }
}

TEST_F(P010_CoverTest, NextHandsTheCoverOnWithoutTheDecorationsStillFlyingAway) {
    P010_Cover* cover = open(2, 0);
    ASSERT_NE(cover, nullptr);
    cover->changePhoto(1);
    DecorSprite* kept = decoration();
    DecorSprite* flung = decoration();
    ASSERT_TRUE(cover->addDecorationAtRandom(kept));
    ASSERT_TRUE(cover->addDecorationAtRandom(flung));
    cover->removeDecoration(nullptr);  // the newest flies away
    EXPECT_EQ(flung->getUserString(), ScrollBase::kThrowUserString);
    // Holds a reference to the flung decoration. Next takes it from its parent, which may drop the
    // last other reference, and the getParent call below would then read a destroyed object.
    const engine::RefPtr<DecorSprite> watch(flung);

    cover->onClickNextButton(nullptr, nullptr);
    EXPECT_EQ(flung->getParent(), nullptr);
    EXPECT_EQ(kept->getParent(), cover->getDecorationLayer());
    EXPECT_TRUE(cover->getFrame()->isVisible()) << "the frame shows the photo now";
    // The frame's sprite takes over the photo's render texture, whose rows are stored bottom-up in
    // OpenGL, so it has to be flipped to stand upright.
    EXPECT_TRUE(cover->getFrame()->isFlippedY());
    EXPECT_EQ(cover->getFrame()->getTexture(), cover->getPhoto()->getTexture());
    EXPECT_FALSE(cover->getPhoto()->isVisible());
    // A pending game command together with the loading flag shows that the change to the next
    // scene has begun. The command stays until that scene has been entered.
    EXPECT_TRUE(GameManager::getInstance()->isExistGameCommand());
    EXPECT_TRUE(Loading::s_isLoading);

    // A second press finds the change running: refused, its star count freed (the leak checker
    // sees it otherwise), nothing else happens.
    cover->onClickNextButton(nullptr, nullptr);
    EXPECT_TRUE(GameManager::getInstance()->isExistGameCommand());
    // The first change goes on: the posting takes its star count and replays the cover.
    EXPECT_TRUE(play().enterScene(GameP010Post));
    EXPECT_FALSE(GameManager::getInstance()->isExistGameCommand());
}

}  // namespace
