// The invitation card's inside over the pack's layout on a headless GL context: its picture and
// skeleton names, the parts that count once each with Next at two and the second star at five,
// the lace that follows the card's suffix, small decorations placed at random (bounded, refused on
// a card without room), dropped and moved by their alpha rules, the signature dialog's canvas, OK
// and close, Next closing the card and handing the parts and the card to the cover, a refused
// change that frees its pair; and the play-through from the hub at both window shapes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/render/Image.h"
#include "engine/render/Sprite.h"
#include "engine/render/TextureCache.h"
#include "framework/layout/QZLayerJson.h"
#include "framework/nodes/QZButton.h"
#include "framework/nodes/QZSprite.h"
#include "framework/painting/QZCanvas.h"
#include "framework/skeleton/QZSkeletonAnimation.h"
#include "framework/utils/QZUtils.h"
#include "game/scenes/P010_Inside.h"
#include "game/scenes/P010_Popup.h"
#include "game/shell/GameManager.h"
#include "game/shell/Loading.h"
#include "game/shell/PLoader.h"
#include "game/widgets/DecorSprite.h"
#include "game/widgets/ScrollDoubleLayer.h"
#include "game/widgets/ScrollMenuItem.h"
#include "support/PlayScript.h"
#include "support/PlayTest.h"

using engine::Node;
using engine::Vec2;

namespace {

const char* const kDecoration = "game/03_minigame/p010/inside/littledeco/002.png";
const char* const kFaintCard = "fixtures/p010inside/faint.png";

// --- the rules, without a scene ---

TEST(P010InsideRules, PicturesAndSkeletonsFollowTheNumbers) {
    EXPECT_EQ(P010_Inside::cardPicture(0), "game/03_minigame/p010/inside/basic/001.png");
    EXPECT_EQ(P010_Inside::cardPicture(5), "game/03_minigame/p010/inside/basic/006.png");
    const struct {
        int lace, card;
        const char* file;
    } laces[] = {{0, 0, "lacework/001.png"}, {0, 1, "lacework/001_a.png"}, {7, 2, "lacework/008_b.png"},
                 {3, 3, "lacework/004.png"}, {3, 4, "lacework/004_a.png"}, {3, 5, "lacework/004_b.png"}};
    for (const auto& c : laces)
        EXPECT_EQ(P010_Inside::lacePicture(c.lace, c.card), std::string(P010_Inside::kPictureDir) + c.file)
            << c.lace << " on " << c.card;
    EXPECT_EQ(P010_Inside::postmarkSkin(0), "skin01");
    EXPECT_EQ(P010_Inside::postmarkSkin(5), "skin06");
    const char* const closing[] = {"02b", "03b", "01a", "02a", "03a", "01b"};
    for (int card = 0; card < 6; ++card)
        EXPECT_EQ(P010_Inside::closingSkeleton(card),
                  std::string("game/skeleton/p010/card/card") + closing[card]);
    EXPECT_EQ(P010_Inside::closingSkeleton(9), "game/skeleton/p010/card/card02b") << "the first for another";
    EXPECT_EQ(P010_Inside::penPicture(1), "game/03_minigame/p010/inside/color/001.png");
}

TEST(P010InsideRules, NextComesWithTheSecondPartAndTheSecondStarWithTheFifth) {
    const struct {
        int parts;
        bool next;
        int stars;
    } cases[] = {{1, false, 0}, {2, true, 1}, {3, false, 0}, {4, false, 0}, {5, false, 2}};
    for (const auto& c : cases) {
        const P010_Inside::PartReward reward = P010_Inside::rewardFor(c.parts);
        EXPECT_EQ(reward.showNext, c.next) << c.parts;
        EXPECT_EQ(reward.stars, c.stars) << c.parts;
    }
}

// The cover in place of scene 16 while none is registered: it takes the pair as the cover does
// (and frees it), and records what it received.
class CoverStandIn : public PBase {
  public:
    static P010_Inside::CoverParameter s_received;
    static int s_entries;

    static Node* create(void* parameter) { return createWithParameter<CoverStandIn>(parameter); }
    // Registers the stand-in unless a cover scene is registered; whether the stand-in is used.
    static bool registerIfNone() {
        if (!PLoader::getLoader(GameP010Cover)) new PLoader(GameP010Cover, &CoverStandIn::create, nullptr);
        return PLoader::getLoader(GameP010Cover)->getCreateSceneSelector() == &CoverStandIn::create;
    }

    GameNumber getGameNumber() override { return GameP010Cover; }
    bool init() override {
        if (!PBase::init()) return false;
        initSceneJson("fixtures/shell/scene.json");
        if (auto* pair = static_cast<P010_Inside::CoverParameter*>(_sceneParameter)) {
            s_received = *pair;
            delete pair;
            _sceneParameter = nullptr;
        }
        ++s_entries;
        return true;
    }
};
P010_Inside::CoverParameter CoverStandIn::s_received;
int CoverStandIn::s_entries = 0;

class P010_InsideTest : public testing_support::PlayTest {
  protected:
    void SetUp() override {
        PlayTest::SetUp();
        P010_Inside::resetFirstShowForTests();
        _standIn = CoverStandIn::registerIfNone();
        CoverStandIn::s_received = {-1, -1};
        CoverStandIn::s_entries = 0;
    }

    P010_Inside* open() {
        PLoader* loader = PLoader::getLoader(GameP010Inside);
        EXPECT_NE(loader, nullptr) << "the card's inside registers game 15";
        if (!loader) return nullptr;
        EXPECT_EQ(loader->getAsyncLoadSceneSelector(), nullptr);
        auto* inside = dynamic_cast<P010_Inside*>(loader->getCreateSceneSelector()(nullptr));
        EXPECT_NE(inside, nullptr);
        if (!inside) return nullptr;
        scene()->addChild(inside);
        play().step();
        return inside;
    }
    // The game launched to the hub's map, then the change into the inside.
    P010_Inside* enterFromTheHub() {
        GameManager::getInstance()->setTitleState(false);
        if (!launchToHub() || !Loading::gotoScene(GameP010Inside, nullptr) ||
            !play().enterScene(GameP010Inside))
            return nullptr;
        return dynamic_cast<P010_Inside*>(play().scene());
    }
    static Vec2 world(Node* node) { return node->getParent()->convertToWorldSpace(node->getPosition()); }
    static Node* sub(P010_Inside* inside, const char* name) {
        return inside->getLayerJson()->getSubNode(name);
    }
    static Vec2 centreOf(Node* node) {
        return node->convertToWorldSpace(
            Vec2(node->getContentSize().width / 2, node->getContentSize().height / 2));
    }
    // A decoration sprite standing at `worldPoint` in the scene, as one dragged out of the list.
    QZSprite* draggedAt(P010_Inside* inside, const Vec2& worldPoint) {
        DecorSprite* object = DecorSprite::create(kDecoration);
        object->setPosition(inside->convertToNodeSpace(worldPoint));
        inside->addChild(object, 2000);
        return object;
    }
    bool _standIn = false;
};

TEST_F(P010_InsideTest, TheItemsPicturesAreReadAheadOneBatchAfterAnotherAndHeld) {
    P010_Inside* inside = enterFromTheHub();
    ASSERT_NE(inside, nullptr);
    const std::vector<std::string> items = P010_Inside::itemPictures();
    ASSERT_FALSE(items.empty());
    std::vector<std::string> cells =
        ScrollDoubleLayer::itemPictures(P010_Inside::kListPrefix, P010_Inside::kMenuCount);
    std::vector<std::string> later = inside->getLaterPictures();
    for (const std::string& item : items) {
        EXPECT_NE(std::find(cells.begin(), cells.end(), item), cells.end()) << item << " is a cell's picture";
        EXPECT_EQ(std::find(later.begin(), later.end(), item), later.end())
            << item << " in a batch of its own";
    }
    // The effects' pictures come with the cells' other pictures.
    const std::vector<std::string> effects = P010_Inside::effectPictures();
    EXPECT_EQ(effects.size(), 8u) << "five effects of the scene's own and three of the scene base";
    for (const std::string& effect : effects) {
        EXPECT_NE(engine::TextureCache::getInstance()->addImage(effect), nullptr) << effect;
        EXPECT_NE(std::find(later.begin(), later.end(), effect), later.end()) << effect;
    }
    EXPECT_EQ(later.size() + items.size(), cells.size() + effects.size()) << "every picture read ahead once";

    engine::TextureCache* cache = engine::TextureCache::getInstance();
    auto cachedItems = [cache, &items] {
        size_t n = 0;
        for (const std::string& item : items) n += cache->getTextureForKey(item) != nullptr;
        return n;
    };
    size_t cached = cachedItems();
    const bool allIn = play().waitUntilOrNot(
        [&] {
            const size_t now = cachedItems();
            // Each picture's upload in a frame of its own (a 440 x 600 picture is 1 MB to upload).
            EXPECT_LE(now, cached + 1) << "pictures uploaded in one frame";
            cached = now;
            return now == items.size();
        },
        10);
    EXPECT_TRUE(allIn) << cached << " of " << items.size() << " read ahead";
    cache->removeUnusedTextures();
    EXPECT_EQ(cachedItems(), items.size()) << "held while the scene runs";
}

// A card of another variant has its laces read ahead, and a shown lace its other variants, so that
// neither the next lace tap nor the next card tap decodes a lace; a variant left lets its own go.
TEST_F(P010_InsideTest, TheLacesACardOrLaceTapMayShowNextAreReadAheadAndHeld) {
    P010_Inside* inside = enterFromTheHub();
    ASSERT_NE(inside, nullptr);
    engine::TextureCache* cache = engine::TextureCache::getInstance();
    auto cached = [cache](const std::vector<std::string>& files) {
        size_t n = 0;
        for (const std::string& file : files) n += cache->getTextureForKey(file) != nullptr;
        return n;
    };
    const std::vector<std::string> plain = P010_Inside::lacePictures(0);
    ASSERT_EQ(plain.size(), 8u);
    EXPECT_EQ(plain[7], std::string(P010_Inside::kPictureDir) + "lacework/008.png");
    const std::vector<std::string> second = P010_Inside::lacePictures(4);
    EXPECT_EQ(second[0], std::string(P010_Inside::kPictureDir) + "lacework/001_a.png");
    const std::vector<std::string> shown = {P010_Inside::lacePicture(2, 0), P010_Inside::lacePicture(2, 1),
                                            P010_Inside::lacePicture(2, 2)};

    inside->changeLace(2);
    inside->changeCard(1);
    std::vector<std::string> all = second;
    all.insert(all.end(), shown.begin(), shown.end());
    EXPECT_TRUE(play().waitUntilOrNot([&] { return cached(all) == all.size(); }, 10))
        << cached(all) << " of " << all.size() << " read ahead";
    cache->removeUnusedTextures();
    EXPECT_EQ(cached(all), all.size()) << "held while the card is of that variant";

    // Back on a plain card: the "_a" laces go, the shown lace's variants stay.
    inside->changeCard(3);
    cache->removeUnusedTextures();
    EXPECT_EQ(cache->getTextureForKey(second[0]), nullptr);
    EXPECT_EQ(cached(shown), shown.size());
    EXPECT_EQ(inside->getLace()->getSpriteFileName(), shown[0]);
}

TEST_F(P010_InsideTest, EachPartCountsOnceAndTheSameChoiceAgainOnlyPlaysItsEffect) {
    P010_Inside* inside = open();
    ASSERT_NE(inside, nullptr);
    EXPECT_EQ(inside->getMenuIndex(), 0);
    EXPECT_FALSE(inside->getLace()->isVisible());
    EXPECT_FALSE(inside->getPostmark()->isVisible());
    QZSprite* card = inside->getCard();

    const struct {
        int menu, index, parts;
        bool next;
        int stars;
    } steps[] = {
        {P010_Inside::kMenuCard, 0, 0, false, 0},     // the card already shown counts nothing
        {P010_Inside::kMenuCard, 1, 1, false, 0},     //
        {P010_Inside::kMenuCard, 1, 1, false, 0},     // the same again
        {P010_Inside::kMenuLace, 0, 2, true, 1},      // the first lace, number 0
        {P010_Inside::kMenuLace, 0, 2, true, 1},      //
        {P010_Inside::kMenuCard, 2, 2, true, 1},      // the same part changed: Next stays
        {P010_Inside::kMenuPostmark, 2, 3, true, 1},  //
        {P010_Inside::kMenuPostmark, 4, 3, true, 1},  //
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(testing::Message() << "menu " << s.menu << " cell " << s.index);
        play().sounds().clear();
        if (s.menu == P010_Inside::kMenuCard) inside->changeCard(s.index);
        if (s.menu == P010_Inside::kMenuLace) inside->changeLace(s.index);
        if (s.menu == P010_Inside::kMenuPostmark) inside->changePostmark(s.index);
        play().step(15);
        EXPECT_EQ(inside->getPartsDone(), s.parts);
        EXPECT_EQ(inside->getNextButton()->getUserTag() == PBase::kNextShown, s.next);
        EXPECT_EQ(inside->getProgressStarNum(), s.stars);
        EXPECT_TRUE(play().sounds().played(s.menu == P010_Inside::kMenuPostmark ? "P010:012" : "P010:017"));
    }
    EXPECT_EQ(inside->getCardNumber(), 2);
    EXPECT_EQ(card->getSpriteFileName(), P010_Inside::cardPicture(2));
    EXPECT_EQ(static_cast<int>(inside->getPostmark()->getUserTag()), 4);
    ASSERT_NE(inside->getPostmark()->getSkeleton()->getSkin(), nullptr);
    EXPECT_EQ(inside->getPostmark()->getSkeleton()->getSkin()->getName(), "skin05");
    EXPECT_TRUE(inside->getPostmark()->isVisible());
}

TEST_F(P010_InsideTest, TheShownLaceFollowsTheCardsSuffixAndTheLeftPageTheCardsPicture) {
    P010_Inside* inside = open();
    ASSERT_NE(inside, nullptr);
    QZSprite* card = inside->getCard();
    QZSprite* leftPage = inside->getLeftPage();
    ASSERT_NE(leftPage, nullptr);
    // The left half of the open card: right-aligned on the card's left edge.
    const engine::Rect cardBox = QZUtils::calculateAABBInWorld(card);
    const engine::Rect pageBox = QZUtils::calculateAABBInWorld(leftPage);
    EXPECT_NEAR(pageBox.getMaxX(), cardBox.getMinX(), 0.5f);
    EXPECT_NEAR(pageBox.getMidY(), cardBox.getMidY(), 0.5f);

    inside->changeCard(1);
    EXPECT_FALSE(inside->getLace()->isVisible()) << "a hidden lace stays hidden";
    inside->changeLace(3);
    const struct {
        int card;
        const char* lace;
    } cards[] = {{2, "lacework/004_b.png"}, {3, "lacework/004.png"}, {4, "lacework/004_a.png"}};
    for (const auto& c : cards) {
        inside->changeCard(c.card);
        EXPECT_EQ(inside->getLace()->getSpriteFileName(), std::string(P010_Inside::kPictureDir) + c.lace);
        EXPECT_EQ(leftPage->getTexture(), card->getTexture()) << "card " << c.card;
    }
    EXPECT_EQ(static_cast<int>(inside->getLace()->getUserTag()), 3);
}

TEST_F(P010_InsideTest, TappedDecorationsLandOnTheCardAwayFromTheFreeAreasAndACardWithoutRoomRefusesThem) {
    P010_Inside* inside = open();
    ASSERT_NE(inside, nullptr);
    ScrollDoubleLayer* list = inside->getList();
    ASSERT_NE(list, nullptr);
    int z = 0;
    for (int n = 0; n < 25; ++n) {
        DecorSprite* decoration = inside->addDecorationAtRandom(kDecoration);
        ASSERT_NE(decoration, nullptr);
        EXPECT_EQ(decoration->getParent(), inside->getDecorationLayer());
        EXPECT_GT(decoration->getLocalZOrder(), z);
        z = decoration->getLocalZOrder();
        const Vec2 at = world(decoration);
        EXPECT_FALSE(inside->isInFreeArea(at));
        EXPECT_GE(inside->alphaAt(inside->getCard()->convertToNodeSpace(at)), 1);
    }
    EXPECT_EQ(list->getPutIntoStackNodeNumber(), 25);
    EXPECT_TRUE(inside->isPartDone(P010_Inside::kPartDecorations));

    // The cancel cell takes the newest.
    QZSprite* second = list->getStackTopSprite();
    inside->onCancel(nullptr, nullptr, nullptr);
    EXPECT_EQ(list->getPutIntoStackNodeNumber(), 24);
    EXPECT_NE(list->getStackTopSprite(), second);

    // The postmark's area spread over the whole card: every draw misses, the tap is refused.
    sub(inside, "Rect_postmark")->setPosition(Vec2(-5000, -5000));
    sub(inside, "Rect_postmark")->setContentSize(engine::Size(10000, 10000));
    play().step();
    play().sounds().clear();
    EXPECT_EQ(inside->addDecorationAtRandom(kDecoration), nullptr) << "refused after the bounded draws";
    play().step();
    EXPECT_EQ(list->getPutIntoStackNodeNumber(), 24) << "nothing pushed";
    EXPECT_FALSE(play().sounds().played("P010:011"));
}

TEST_F(P010_InsideTest, DroppedAndMovedDecorationsFollowTheCardsAlpha) {
    P010_Inside* inside = open();
    ASSERT_NE(inside, nullptr);
    ScrollDoubleLayer* list = inside->getList();
    QZSprite* card = inside->getCard();
    const Vec2 corner = card->convertToWorldSpace(Vec2(4, 4));  // a transparent corner
    const Vec2 middle = card->convertToWorldSpace(Vec2(220, 330));

    EXPECT_EQ(inside->addDroppedDecoration(draggedAt(inside, corner)), nullptr);
    EXPECT_EQ(list->getPutIntoStackNodeNumber(), 0);
    QZSprite* placed = inside->addDroppedDecoration(draggedAt(inside, middle));
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->getParent(), inside->getDecorationLayer());
    EXPECT_NEAR(world(placed).x, middle.x, 0.01f);
    EXPECT_EQ(list->getPutIntoStackNodeNumber(), 1);

    // Moved onto the signature's area it goes back to where it stood; off the card it goes.
    placed->setPosition(placed->getParent()->convertToNodeSpace(centreOf(sub(inside, "Rect_signature"))));
    inside->onDecorationTouchEnded(placed, nullptr);
    play().wait(0.2f);
    EXPECT_NEAR(world(placed).x, middle.x, 0.5f);
    EXPECT_NEAR(world(placed).y, middle.y, 0.5f);
    EXPECT_EQ(list->getPutIntoStackNodeNumber(), 1);
    placed->setPosition(placed->getParent()->convertToNodeSpace(card->convertToWorldSpace(Vec2(-30, 200))));
    inside->onDecorationTouchEnded(placed, nullptr);
    EXPECT_EQ(list->getPutIntoStackNodeNumber(), 0);

    // A card of faint pixels (alpha 5): a drop is taken, a decoration moved on it is not kept.
    inside->changeCard(1);
    card->loadSpriteTexture(kFaintCard, false, true);
    QZSprite* faint = inside->addDroppedDecoration(draggedAt(inside, middle));
    ASSERT_NE(faint, nullptr);
    EXPECT_EQ(inside->getMaskVariant(), 1);
    EXPECT_EQ(inside->alphaAt(Vec2(220, 330)), 5);
    faint->setPosition(faint->getPosition() + Vec2(20, -40));
    inside->onDecorationTouchEnded(faint, nullptr);
    EXPECT_EQ(list->getPutIntoStackNodeNumber(), 0);
}

TEST_F(P010_InsideTest, TheSignatureDialogDrawsTheOldSignatureUprightAndOkReplacesIt) {
    P010_Inside* inside = open();
    ASSERT_NE(inside, nullptr);
    // A signature whose top half is red and bottom half blue, to see its way up in the canvas.
    const int w = 100, h = 40;
    std::vector<unsigned char> rgba(static_cast<size_t>(w * h * 4));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            unsigned char* p = &rgba[static_cast<size_t>((y * w + x) * 4)];
            p[0] = y < h / 2 ? 255 : 0;
            p[2] = y < h / 2 ? 0 : 255;
            p[3] = 255;
        }
    auto* image = new engine::Image();
    ASSERT_TRUE(image->initWithRawData(rgba.data(), w, h, true));
    engine::Texture2D* texture = engine::TextureCache::getInstance()->addImage(image, "p010-test-signature");
    image->release();
    engine::Sprite* signature = engine::Sprite::createWithTexture(texture);
    inside->getLayerJson()->addChild(signature, 999);
    inside->changeSignature(signature);
    EXPECT_EQ(inside->getSignature(), signature);
    EXPECT_EQ(inside->getLayerJson()->getSubNode("name"), nullptr) << "the first signature left the layout";
    EXPECT_FLOAT_EQ(signature->getScale(), 240.0f / w) << "the width of \"Rect_signature\"";
    EXPECT_TRUE(inside->isPartDone(P010_Inside::kPartSignature));

    P010_Popup* dialog = P010_Popup::showPopup(inside, signature);
    ASSERT_NE(dialog, nullptr);
    const engine::RefPtr<P010_Popup> keep(dialog);  // it leaves the scene 0.7 s after closing
    EXPECT_FLOAT_EQ(signature->getScale(), 240.0f / w) << "its own scale again";
    QZCanvas* canvas = dialog->getCanvas();
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->getCanvasSize().width, 600);
    engine::Image* drawn = canvas->getCanvasImageNew();  // rows top-first
    ASSERT_NE(drawn, nullptr);
    const engine::Color4B above = drawn->getPixel(300, 150 - 10);
    const engine::Color4B below = drawn->getPixel(300, 150 + 10);
    drawn->release();
    EXPECT_GT(above.r, 200);
    EXPECT_LT(above.b, 50);
    EXPECT_GT(below.b, 200);
    play().wait(0.6f);

    // Reset clears the canvas; OK flies its picture onto the signature place.
    play().sounds().clear();
    dialog->onClickReset(nullptr, nullptr);
    engine::Image* cleared = canvas->getCanvasImageNew();
    ASSERT_NE(cleared, nullptr);
    EXPECT_EQ(cleared->getPixel(300, 140).a, 0);
    cleared->release();
    dialog->onClickOk(dialog->getLayerJson()->getSubNode("ok"), nullptr);
    dialog->onClickOk(dialog->getLayerJson()->getSubNode("ok"), nullptr);  // a second tap while closing
    play().wait(1.0f);
    for (const char* key : {"P010:015", "P010:024", "P010:025"})
        EXPECT_TRUE(play().sounds().played(key)) << key;
    engine::Sprite* fresh = inside->getSignature();
    ASSERT_NE(fresh, signature);
    EXPECT_EQ(fresh->getParent(), inside->getLayerJson());
    EXPECT_TRUE(fresh->isVisible());
    EXPECT_FLOAT_EQ(fresh->getScale(), 240.0f / 600);
    EXPECT_NEAR(fresh->getParent()->convertToWorldSpace(fresh->getPosition()).x,
                inside->getSignaturePosition().x, 0.01f);
    EXPECT_EQ(dialog->getParent(), nullptr) << "the dialog went";
}

TEST_F(P010_InsideTest, ClosingTheDialogKeepsTheOldSignatureAndMarksNothing) {
    P010_Inside* inside = open();
    ASSERT_NE(inside, nullptr);
    engine::Sprite* old = inside->getSignature();
    ASSERT_NE(old, nullptr);
    P010_Popup* dialog = P010_Popup::showPopup(inside, old);
    ASSERT_NE(dialog, nullptr);
    play().wait(0.6f);
    dialog->onClickCloseButton(dialog->getLayerJson()->getSubNode("close"), nullptr);
    play().wait(1.0f);
    EXPECT_EQ(inside->getSignature(), old);
    EXPECT_TRUE(old->isRunning());
    EXPECT_FALSE(inside->isPartDone(P010_Inside::kPartSignature));
    EXPECT_FALSE(play().sounds().played("P010:025"));
}

TEST_F(P010_InsideTest, NextClosesTheCardAndHandsThePartsAndTheCardToTheCover) {
    P010_Inside* inside = enterFromTheHub();
    ASSERT_NE(inside, nullptr);
    inside->changeCard(4);
    inside->changeLace(1);
    inside->changePostmark(0);
    play().wait(1.0f);
    inside->onClickNextButton(inside->getNextButton(), nullptr);
    QZSkeletonAnimation* closing = inside->getClosingSkeleton();
    ASSERT_NE(closing, nullptr);
    EXPECT_EQ(closing->getParent(), inside->getCard()->getParent());
    EXPECT_EQ(closing->getPlayingAnimationName(0), P010_Inside::kClosingAnimation);
    EXPECT_FALSE(inside->getLeftPage()->isVisible());
    EXPECT_FALSE(inside->isEnabled());
    play().wait(0.8f);
    EXPECT_EQ(play().curtain(), nullptr) << "the card is still closing";
    ASSERT_TRUE(play().enterScene(GameP010Cover));
    if (_standIn) {
        EXPECT_EQ(CoverStandIn::s_entries, 1);
        EXPECT_EQ(CoverStandIn::s_received, P010_Inside::CoverParameter(3, 4));
    }
}

// Objects dragged out of the list and released over the card: a card acts as its cell's tap, a
// decoration sticks as a copy where it was let go, one let go beside the card's edge does not.
TEST_F(P010_InsideTest, ObjectsDraggedOntoTheCardActAsTheirCellsAndDecorationsStick) {
    P010_Inside* inside = enterFromTheHub();
    ASSERT_NE(inside, nullptr);
    ASSERT_TRUE(play().skipTalk());
    ScrollDoubleLayer* list = inside->getList();
    QZSprite* card = inside->getCard();
    using testing_support::PlayDriver;

    ASSERT_TRUE(play().tapMenu(list, P010_Inside::kMenuCard));
    play().wait(1.2f);  // the item list is rebuilt for the menu
    ASSERT_TRUE(play().panelReady(list));
    ASSERT_TRUE(play().dragOut(PlayDriver::cellIcon(list, 3), card->convertToWorldSpace(Vec2(250, 300))));
    play().wait(0.5f);
    EXPECT_EQ(inside->getCardNumber(), 3);
    EXPECT_TRUE(inside->isPartDone(P010_Inside::kPartCard));

    // The last menu cell stands below the column's view: the column is pushed up first.
    const Vec2 column = PlayDriver::centreOf(list->getMenuItems()[0]);
    play().dragAt(column, column + Vec2(0, 200), 0.3f);
    play().wait(0.8f);
    ASSERT_TRUE(play().tapMenu(list, P010_Inside::kMenuDecorations));
    play().wait(1.2f);  // the item list is rebuilt for the menu
    ASSERT_TRUE(play().panelReady(list));
    ASSERT_TRUE(play().dragOut(PlayDriver::cellIcon(list, 2), card->convertToWorldSpace(Vec2(20, 5))));
    play().wait(0.5f);
    EXPECT_EQ(list->getPutIntoStackNodeNumber(), 0) << "beside the card's edge";
    ASSERT_TRUE(play().dragOut(PlayDriver::cellIcon(list, 2), card->convertToWorldSpace(Vec2(250, 300))));
    play().wait(0.5f);
    ASSERT_EQ(list->getPutIntoStackNodeNumber(), 1);
    EXPECT_EQ(list->getStackTopSprite()->getParent(), inside->getDecorationLayer());
    EXPECT_TRUE(play().sounds().played("P010:011"));
    EXPECT_EQ(play().failures(), 0);
}

// While a change runs a second one is refused, and the pair of the refused one is freed (the
// asan build's leak checker sees it otherwise).
TEST_F(P010_InsideTest, ARefusedChangeFreesItsPair) {
    GameManager::getInstance()->setTitleState(false);
    ASSERT_TRUE(launchToHub());
    ASSERT_TRUE(P010_Inside::gotoCover(2, 1));
    EXPECT_FALSE(P010_Inside::gotoCover(5, 3));
    ASSERT_TRUE(play().enterScene(GameP010Cover));
    if (_standIn) {
        EXPECT_EQ(CoverStandIn::s_received, P010_Inside::CoverParameter(2, 1));
    }
}

// --- the play-through ---

// From the launch through the hub's script into the card room, the inside's script and the change
// into the cover.
template <class Window>
class P010_InsidePlayThrough : public Window {
  protected:
    void SetUp() override {
        Window::SetUp();
        P010_Inside::resetFirstShowForTests();
        _standIn = CoverStandIn::registerIfNone();
        CoverStandIn::s_received = {-1, -1};
    }
    void fromTheHub() {
        const testing_support::PlayScript* hubScript = testing_support::PlayScript::find(GameHome);
        const testing_support::PlayScript* script = testing_support::PlayScript::find(GameP010Inside);
        ASSERT_TRUE(hubScript && script);
        this->launch();
        hubScript->run(this->play());
        ASSERT_TRUE(this->play().tap("room010"));
        ASSERT_TRUE(this->play().enterScene(GameP010Inside));
        script->run(this->play());
        EXPECT_EQ(this->play().sceneNumber(), GameP010Cover);
        EXPECT_EQ(this->play().failures(), 0);
        if (_standIn) {
            EXPECT_EQ(CoverStandIn::s_received, P010_Inside::CoverParameter(2, 1));
        }
        for (const char* key : {"P010:007", "P010:017", "P010:009"})
            EXPECT_TRUE(this->play().sounds().played(key)) << key;
    }
    bool _standIn = false;
};

using P010_InsidePlayTest = P010_InsidePlayThrough<testing_support::PlayTest>;
using P010_InsideWidePlayTest = P010_InsidePlayThrough<testing_support::WidePlayTest>;

TEST_F(P010_InsidePlayTest, FromTheHubThroughTwoPartsIntoTheCover) {
    fromTheHub();
}

TEST_F(P010_InsideWidePlayTest, FromTheHubThroughTwoPartsIntoTheCover) {
    fromTheHub();
}

}  // namespace
