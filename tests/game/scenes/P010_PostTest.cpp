// The invitation card's posting over the pack's layout on a headless GL context: the shuffle and
// the mailbox look-up as rules; the arrangement (every card's number on exactly one mailbox, the
// node tag naming the place, different visits arranged differently); a tap, a wrong mailbox and
// the right one; the raise and reset of a dragged card; the end with the star dialog. And the
// whole card chain from the hub (through the inside when it is built) over the cover and the
// posting back to the hub, at both window shapes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "framework/layout/QZLayerJson.h"
#include "framework/nodes/QZLayer.h"
#include "framework/nodes/QZSprite.h"
#include "framework/skeleton/QZSkeletonAnimation.h"
#include "framework/utils/QZUtils.h"
#include "game/scenes/P010_Cover.h"
#include "game/scenes/P010_Inside.h"
#include "game/scenes/P010_Post.h"
#include "game/shell/Loading.h"
#include "game/shell/PLoader.h"
#include "game/shell/ShowStar.h"
#include "skeleton/Skeleton.h"
#include "skeleton/Skin.h"
#include "support/PlayScript.h"
#include "support/PlayTest.h"

using engine::Node;
using engine::Vec2;

namespace {

TEST(P010PostRules, AMailboxIsFoundByTheCardItTakesAndTheFirstOneOtherwise) {
    const std::vector<P010_Post::PostPor> keys = {{"skin03", 2}, {"skin01", 0}, {"skin05", 4}};
    const struct { int value, index; } cases[] = {{2, 0}, {0, 1}, {4, 2}, {1, 0}, {-1, 0}};
    for (const auto& c : cases) EXPECT_EQ(P010_Post::findPostIndex(keys, c.value), c.index) << c.value;
    EXPECT_EQ(P010_Post::findPostIndex({}, 3), 0);
}

TEST(P010PostRules, TheShuffleIsAPermutationDrivenByTheSeed) {
    std::set<std::vector<int>> seen;
    for (long seed = 1; seed <= 20; ++seed) {
        srand48(seed);
        std::vector<int> items = {0, 1, 2, 3, 4};
        P010_Post::shuffle(items);
        std::vector<int> sorted = items;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, (std::vector<int>{0, 1, 2, 3, 4}));
        srand48(seed);
        std::vector<int> again = {0, 1, 2, 3, 4};
        P010_Post::shuffle(again);
        EXPECT_EQ(again, items) << "the same seed, the same order";
        seen.insert(items);
    }
    EXPECT_GT(seen.size(), 10u);
}

class P010_PostTest : public testing_support::PlayTest {
  protected:
    P010_Post* open(int stars) {
        PLoader* loader = PLoader::getLoader(GameP010Post);
        EXPECT_NE(loader, nullptr) << "the posting registers game 17";
        if (!loader) return nullptr;
        auto* post = dynamic_cast<P010_Post*>(loader->getCreateSceneSelector()(new int(stars)));
        EXPECT_NE(post, nullptr);
        if (!post) return nullptr;
        scene()->addChild(post);
        play().step();
        return post;
    }
    static std::string skinOf(QZSkeletonAnimation* mailbox) {
        const skel::Skin* skin = mailbox->getSkeleton()->getSkin();
        return skin ? skin->getName() : "";
    }
    static std::string labelOf(QZLayer* card) {
        for (Node* child : card->getChildren())
            if (auto* sprite = dynamic_cast<QZSprite*>(child))
                if (sprite->getSpriteFileName().find("/label/") != std::string::npos)
                    return sprite->getSpriteFileName();
        return "";
    }
    // Drags the card of place `place` by its picture so that the picture's centre lands on `to`.
    void dragCard(P010_Post* post, size_t place, const Vec2& to) {
        QZLayer* card = post->getPlaces()[place].card;
        ASSERT_NE(card, nullptr);
        ASSERT_TRUE(play().waitUntil([card] { return card->isEnabled(); }, 3.0f, "the card at rest"));
        const Vec2 from = testing_support::PlayDriver::centreOf(card->getChildByName("basic"));
        play().dragAt(from, to, 0.5f);
    }
    static Vec2 mouthOf(P010_Post* post, QZLayer* card) {
        return testing_support::PlayDriver::centreOf(
            post->getMouth(P010_Post::findPostIndex(post->getKeys(), static_cast<int>(card->getUserTag()))));
    }
};

TEST_F(P010_PostTest, EveryCardsNumberIsOnExactlyOneMailboxAndVisitsDiffer) {
    std::set<std::vector<int>> arrangements;
    for (long seed : {3L, 11L, 29L}) {
        SCOPED_TRACE(seed);
        srand48(seed);
        P010_Post* post = open(2);
        ASSERT_NE(post, nullptr);
        ASSERT_TRUE(post->isArranged()) << "no command queued: arranged at once";
        ASSERT_EQ(post->getPlaces().size(), 5u);
        std::vector<int> numbers;
        for (size_t i = 0; i < post->getPlaces().size(); ++i) {
            QZLayer* card = post->getPlaces()[i].card;
            ASSERT_NE(card, nullptr);
            const int number = static_cast<int>(card->getUserTag());
            numbers.push_back(number);
            EXPECT_EQ(card->getTag(), static_cast<int>(i)) << "the node tag names the place";
            EXPECT_EQ(labelOf(card),
                      QZUtils::stringAddInt("game/03_minigame/p010/label/", number + 1, 3) + ".png");
            int showing = 0;
            for (int m = 0; m < P010_Post::kCardCount; ++m) {
                if (skinOf(post->getMailbox(m)) != QZUtils::stringAddInt("skin0", number + 1, 1)) continue;
                ++showing;
                EXPECT_EQ(P010_Post::findPostIndex(post->getKeys(), number), m) << "the one that takes it";
                EXPECT_NE(post->getMouth(m), nullptr);
            }
            EXPECT_EQ(showing, 1) << "card " << number + 1;
        }
        for (int m = 0; m < P010_Post::kCardCount; ++m)
            numbers.push_back(P010_Post::findPostIndex(post->getKeys(), m));
        arrangements.insert(numbers);
        post->removeFromParent();
        drainPool();
    }
    EXPECT_EQ(arrangements.size(), 3u) << "each visit arranges anew";
}

TEST_F(P010_PostTest, ATapPutsTheCardBackAndAWrongMailboxSendsItHome) {
    P010_Post* post = open(1);
    ASSERT_NE(post, nullptr);
    stepTime(1.5f);
    QZLayer* card = post->getPlaces()[2].card;
    const Vec2 home = card->getPosition();
    ASSERT_TRUE(play().tap(card->getChildByName("basic")));
    play().step(2);
    EXPECT_EQ(card->getPosition(), home);
    EXPECT_TRUE(card->isEnabled());
    EXPECT_EQ(post->getPostedCount(), 0);

    // The mouth of a mailbox showing another number.
    const int number = static_cast<int>(card->getUserTag());
    const int wrong = P010_Post::findPostIndex(post->getKeys(), (number + 1) % P010_Post::kCardCount);
    dragCard(post, 2, testing_support::PlayDriver::centreOf(post->getMouth(wrong)));
    play().step();
    EXPECT_TRUE(play().sounds().played("P010:014"));
    stepTime(0.7f);
    EXPECT_EQ(card->getPosition(), home);
    EXPECT_EQ(post->getPostedCount(), 0);
    EXPECT_TRUE(card->isVisible());
}

TEST_F(P010_PostTest, AFreshCardDraggedOutSinksToItsPlaceWhileTheSameCardAgainStaysOnTop) {
    P010_Post* post = open(1);
    ASSERT_NE(post, nullptr);
    stepTime(1.5f);
    QZLayer* first = post->getPlaces()[0].card;
    const int placeZ = post->getPlaces()[0].zOrder;
    // Out to the left, then back home, released off every mailbox.
    const Vec2 from = testing_support::PlayDriver::centreOf(first->getChildByName("basic"));
    play().dragAt(from, from + Vec2(-60, 0), 0.3f);
    EXPECT_EQ(first->getLocalZOrder(), placeZ) << "the reset ran after the raise";
    EXPECT_TRUE(play().sounds().played("P010:026"));
    stepTime(1.0f);
    play().dragAt(from, from + Vec2(-60, 0), 0.3f);
    EXPECT_EQ(first->getLocalZOrder(), placeZ + 10) << "the same card again: on top";
}

TEST_F(P010_PostTest, FiveCardsPostedEndInTheStarDialogAndTheHintFindsNothing) {
    P010_Post* post = open(3);
    ASSERT_NE(post, nullptr);
    stepTime(1.5f);
    for (size_t place = 0; place < post->getPlaces().size(); ++place) {
        SCOPED_TRACE(place);
        QZLayer* card = post->getPlaces()[place].card;
        dragCard(post, place, mouthOf(post, card));
        play().step();
        EXPECT_TRUE(post->getPlaces()[place].posted);
        stepTime(0.7f);
        EXPECT_FALSE(card->isVisible()) << "gone into the mailbox";
    }
    EXPECT_TRUE(play().sounds().played("P010:010"));
    EXPECT_EQ(post->getPostedCount(), 5);
    EXPECT_EQ(play().findFirst<ShowStar>(), nullptr);
    stepTime(0.5f);
    EXPECT_NE(play().findFirst<ShowStar>(), nullptr) << "a second after the fifth";
    EXPECT_EQ(post->getProgressStarNum(), 3) << "the stars come only from the parameter";
}

// --- the play-through ---

// From the hub into the card room: the inside's own script (it hands over to the cover), or the
// change into the cover the inside asks for when no script is registered for it; then the cover, the posting
// with the cover's copies on the table, the star dialog and back to the hub.
template <class Window>
class P010PlayThrough : public Window {
  protected:
    // The inside's list hints play once per run; each play-through starts as a fresh run does.
    void SetUp() override {
        Window::SetUp();
        P010_Inside::resetFirstShowForTests();
    }
    void fromTheHubAndBack() {
        using testing_support::PlayScript;
        const PlayScript* hubScript = PlayScript::find(GameHome);
        const PlayScript* inside = PlayScript::find(GameP010Inside);
        const PlayScript* cover = PlayScript::find(GameP010Cover);
        const PlayScript* post = PlayScript::find(GameP010Post);
        ASSERT_TRUE(hubScript && cover && post);
        this->launch();
        hubScript->run(this->play());
        if (inside) {
            ASSERT_TRUE(this->play().tap("room010"));
            ASSERT_TRUE(this->play().enterScene(GameP010Inside));
            inside->run(this->play());
        } else {
            ASSERT_NE(Loading::gotoScene(GameP010Cover, new P010_Cover::Parameter(2, 1)), nullptr);
        }
        ASSERT_TRUE(this->play().enterScene(GameP010Cover));
        cover->run(this->play());
        ASSERT_TRUE(this->play().enterScene(GameP010Post));
        auto* scene = dynamic_cast<P010_Post*>(this->play().scene());
        ASSERT_NE(scene, nullptr);
        ASSERT_TRUE(this->play().waitUntil([scene] { return scene->isArranged(); }, 2.0f, "the arrangement"));
        for (int k = 1; k <= P010_Post::kCardCount; ++k) {
            QZLayer* card = scene->getCard(k);
            ASSERT_NE(card, nullptr);
            Node* lace = card->getChildByName("lacework");
            EXPECT_TRUE(lace && lace->isVisible()) << "card " << k << " is a copy of the cover with its lace";
            auto* shoot = dynamic_cast<QZSprite*>(card->getChildByName("shoot"));
            EXPECT_TRUE(shoot && shoot->isVisible() && shoot->isFlippedY()) << "and its photo";
        }
        post->run(this->play());
        EXPECT_TRUE(this->play().enterScene(GameHome));
        EXPECT_EQ(this->play().failures(), 0);
        for (const char* key : {"P010:017", "P010:010", "P010:028"})
            EXPECT_TRUE(this->play().sounds().played(key)) << key;
    }
};

using P010PlayTest = P010PlayThrough<testing_support::PlayTest>;
using P010WidePlayTest = P010PlayThrough<testing_support::WidePlayTest>;

TEST_F(P010PlayTest, FromTheHubThroughTheCoverAndThePostingBack) {
    fromTheHubAndBack();
}

TEST_F(P010WidePlayTest, FromTheHubThroughTheCoverAndThePostingBack) {
    fromTheHubAndBack();
}

}  // namespace
