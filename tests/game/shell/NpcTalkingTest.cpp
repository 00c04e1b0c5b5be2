// The intro dialogue: the turn counter per scene prefix, the talk as one timeline (fade-in, the
// first line, the answer, the end, the callback, the removal), a row where the heroine speaks
// first, the skip, the labels by language, the blurred copy read back from its render texture,
// the kept targets it draws into, and the scene base that opens the dialogue and takes
// its skip button.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ShellTestFixture.h"
#include "TestScene.h"
#include "engine/input/NotificationCenter.h"
#include "engine/render/GLContext.h"
#include "engine/render/GLProgram.h"
#include "engine/render/GLProgramState.h"
#include "engine/render/Image.h"
#include "engine/render/Label.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/storage/UserDefault.h"
#include "framework/layout/QZLayerJson.h"
#include "framework/nodes/QZButton.h"
#include "framework/shaders/QZSpriteShaderBlurQuick.h"
#include "framework/skeleton/QZSkeletonAnimation.h"
#include "framework/utils/QZRenderTargetPool.h"
#include "game/shell/AppShell.h"
#include "game/shell/Loading.h"
#include "game/shell/NpcTalking.h"
#include "game/shell/PLoader.h"
#include "game/shell/ProgressBar.h"
#include "game/shell/SpriteBlur.h"
#include "game/shell/Star.h"
#include "game/tables/ConfigLanguageSetting.h"
#include "game/widgets/GuestModel.h"
#include "game/widgets/PrincessModel.h"

namespace {

using engine::Vec2;

// The fixture layout placed as the tests place it; without its opaque background most of the
// screen is left transparent.
QZLayerJson* fixtureLayout(bool background = true) {
    QZLayerJson* layout = QZLayerJson::create("fixtures/shell/scene.json");
    if (!background) layout->getSubNode("bg")->setVisible(false);
    layout->setIgnoreAnchorPointForPosition(false);
    layout->setAnchorPoint(Vec2(0.5f, 0.5f));
    layout->setPosition(Vec2(681.5f, 384));
    return layout;
}

// A room whose build opens the talk over the fixture layout, as the scene base does.
struct TalkRoom {
    static NpcTalking* s_talk;
    static bool s_background;
    static engine::Node* create(void* /*parameter*/) {
        QZLayer* room = QZLayer::create();
        QZLayerJson* layout = fixtureLayout(s_background);
        room->addChild(layout);
        s_talk = NpcTalking::create(layout, GameP002);
        s_talk->setPosition(Vec2(681.5f, 384));
        room->addChild(s_talk, 900);
        return room;
    }
};
NpcTalking* TalkRoom::s_talk = nullptr;
bool TalkRoom::s_background = true;
const PLoader g_talkRoom(GameP009Choose, TalkRoom::create, nullptr);

class NpcTalkingTest : public ShellTest {
  protected:
    void SetUp() override {
        QZSpriteShaderBlurQuick::getShader();  // kept for the run: made before the objects are counted
        ShellTest::SetUp();
        ConfigLanguageSetting::instance()->setCurLanguage(1);
    }
    // An overlay over the fixture layout, added to the scene; the end callback counts.
    NpcTalking* open(GameNumber number, bool background = true) {
        layout = fixtureLayout(background);
        scene()->addChild(layout);
        NpcTalking* talk = NpcTalking::create(layout, number);
        talk->setNpcTalkEndCallBack([this] { ++ended; }, 1.0f);
        talk->setPosition(Vec2(681.5f, 384));
        scene()->addChild(talk, 900);
        return talk;
    }
    std::string talkAnimation(QZSkeletonAnimation* skeleton) { return skeleton->getPlayingAnimationName(2); }
    int soundState(const std::string& key) {
        const auto* state = Common::sound.findConParam(key);
        return state ? state->state : -1;
    }
    // Total absolute difference of neighbouring pixels along the rows: the sharpness of a picture.
    static long long rowVariation(engine::Image* image) {
        long long total = 0;
        const unsigned char* data = image->getData();
        for (int y = 0; y < image->getHeight(); y += 4)
            for (int x = 1; x < image->getWidth(); ++x)
                for (int c = 0; c < 3; ++c)
                    total += std::abs(data[(y * image->getWidth() + x) * 4 + c] -
                                      data[(y * image->getWidth() + x - 1) * 4 + c]);
        return total;
    }

    // The talk's targets the pool keeps (made as the launch makes them), each given an earlier
    // talk's picture: opaque red. Both are free, in the order the pool hands them out.
    static std::vector<engine::RenderTexture*> paintOverKept() {
        NpcTalking::prepareRenderTargets();
        std::vector<engine::RenderTexture*> kept;
        for (int i = 0; i < 2; ++i) {
            kept.push_back(
                QZRenderTargetPool::take(NpcTalking::kTargetWidth, NpcTalking::kTargetHeight, false));
            kept.back()->clear(1, 0, 0, 1);
        }
        engine::Director::getInstance()->getRenderer()->render();
        for (engine::RenderTexture* target : kept) target->release();
        return kept;
    }
    static bool isIn(const std::vector<engine::RenderTexture*>& targets, engine::RenderTexture* target) {
        return std::find(targets.begin(), targets.end(), target) != targets.end();
    }
    // Runs a change into the talk room until the curtain has gone up; its talk.
    engine::RefPtr<NpcTalking> talkRoomBehindTheCurtain() {
        TalkRoom::s_talk = nullptr;
        if (!Loading::gotoScene(GameP009Choose, nullptr)) return nullptr;
        for (int i = 0; i < 120 && !TalkRoom::s_talk; ++i) stepFrames(1);
        engine::RefPtr<NpcTalking> talk(TalkRoom::s_talk);
        for (int i = 0; i < 120 && Loading::s_isLoading; ++i) stepFrames(1);
        return Loading::s_isLoading ? nullptr : talk;
    }

    QZLayerJson* layout = nullptr;
    int ended = 0;
};

TEST_F(NpcTalkingTest, TurnsCycleThroughThreeVariantsPerScene) {
    const char* expected[] = {"P002:1", "P002:2", "P002:3", "P002:1"};
    for (const char* key : expected) {
        // The curtain's preload picks the turn's guest before the build takes the turn.
        const int next = NpcTalking::getNextTurn(GameP002);
        NpcTalking* talk = NpcTalking::create(nullptr, GameP002);
        EXPECT_EQ(talk->getDialogueKey(), std::string("P002:") + std::to_string(next));
        EXPECT_EQ(talk->getDialogueKey(), key);
    }
    EXPECT_EQ(NpcTalking::create(nullptr, GameP003TakePhotoes)->getDialogueKey(), "P012:1");
    EXPECT_EQ(NpcTalking::create(nullptr, GameP012)->getDialogueKey(), "P012:2") << "one counter per prefix";
    EXPECT_EQ(NpcTalking::create(nullptr, GameP005)->getDialogueKey(), "P005:1");
    EXPECT_EQ(engine::UserDefault::getInstance()->getIntegerForKey("P002lastnpcIndex"), 1);
    engine::UserDefault::getInstance()->setStringForKey("P007lastnpcIndex", "x");
    EXPECT_EQ(NpcTalking::create(nullptr, GameP007MakeUp)->getDialogueKey(), "P007:1")
        << "a damaged turn restarts";
}

TEST_F(NpcTalkingTest, PrefixByGameNumber) {
    // The rooms P002 ... P011 by the scene the hub enters them by; P001, P013, the hub and the
    // rooms' later scenes talk with P012's rows.
    const std::pair<GameNumber, const char*> cases[] = {
        {GameP002, "P002"},       {GameP004Select, "P004"}, {GameP005, "P005"},     {GameP009Choose, "P009"},
        {GameP010Inside, "P010"}, {GameP011Choose, "P011"}, {GameP012, "P012"},     {GameP001, "P012"},
        {GameP013, "P012"},       {GameP014Main, "P012"},   {GameP004Game, "P012"}, {GameP012Show, "P012"},
        {GameP006Deco, "P012"},   {GameP010Cover, "P012"},
    };
    for (const auto& c : cases) EXPECT_STREQ(NpcTalking::getDialoguePrefix(c.first), c.second) << c.first;
}

TEST_F(NpcTalkingTest, TheTalkAsOneTimeline) {
    NpcTalking* talk = open(GameP002);                 // "P002:1": the guest speaks first
    const AnimeTemplate row = talk->getDialogueRow();  // a copy: the overlay goes
    ASSERT_FALSE(row.princessFirst);
    ASSERT_NE(talk->getPrincess(), nullptr);
    ASSERT_NE(talk->getGuest(), nullptr);
    QZSkeletonAnimation* heroine = talk->getPrincess()->getSkeleton();
    QZSkeletonAnimation* guest = talk->getGuest()->getSkeleton();
    engine::Label* guestLabel = talk->getDialogueLayout()->getSubLabel(row.guestLabel.c_str());
    ASSERT_NE(guestLabel, nullptr);
    EXPECT_EQ(talk->getCurrentLabel(), guestLabel) << "the first speaker's text is written first";
    EXPECT_EQ(guestLabel->getString(), row.guestText);
    EXPECT_EQ(heroine->getOpacity(), 0);

    stepTime(0.85f);
    EXPECT_EQ(heroine->getOpacity(), 255) << "faded in 0.5 s after the entry, in 0.3 s";
    EXPECT_EQ(talk->getSkipButton()->getOpacity(), 255);
    EXPECT_EQ(talkAnimation(guest), "");
    stepTime(1.0f);  // 1.8 s: the first line
    EXPECT_EQ(talkAnimation(guest), "aniTalk");
    EXPECT_EQ(soundState(row.guestSoundKey) >= 0, true) << "the guest's voice";
    stepTime(row.guestSeconds - 0.1f);
    EXPECT_EQ(talkAnimation(guest), "aniTalk") << "talks for the row's seconds";
    stepTime(0.15f);
    EXPECT_EQ(talkAnimation(guest), "") << "the answer stops the first speaker's talking loop at once";
    EXPECT_EQ(talkAnimation(heroine), "");
    stepTime(1.0f);
    EXPECT_EQ(talkAnimation(heroine), "aniTalk") << "one second later";
    EXPECT_EQ(talk->getCurrentLabel()->getString(), row.princessText);
    stepTime(row.princessSeconds + 0.35f);
    EXPECT_FALSE(talk->isEnding());
    EXPECT_FALSE(talk->isEnabled()) << "disabled once the answer ends";
    stepTime(0.1f);
    EXPECT_TRUE(talk->isEnding());
    EXPECT_EQ(ended, 0);
    stepTime(1.0f);
    EXPECT_EQ(ended, 1) << "after the delay time";
    EXPECT_EQ(talk->getParent(), scene());
    stepTime(0.55f);
    EXPECT_EQ(ended, 1);
    for (engine::Node* child : scene()->getChildren())
        EXPECT_EQ(dynamic_cast<NpcTalking*>(child), nullptr) << "gone";
}

TEST_F(NpcTalkingTest, TheHeroineFirstAndHerAnswer) {
    engine::UserDefault::getInstance()->setIntegerForKey("P003lastnpcIndex", 1);
    NpcTalking* talk = open(GameP003);                 // "P003:2"
    const AnimeTemplate row = talk->getDialogueRow();  // a copy: the overlay goes
    ASSERT_TRUE(row.princessFirst);
    EXPECT_EQ(talk->getCurrentLabel()->getString(), row.princessText);
    stepTime(1.85f);
    EXPECT_EQ(talkAnimation(talk->getPrincess()->getSkeleton()), "aniTalk");
    EXPECT_EQ(talkAnimation(talk->getGuest()->getSkeleton()), "");
    stepTime(row.princessSeconds + 1.05f);
    EXPECT_EQ(talkAnimation(talk->getGuest()->getSkeleton()), "aniTalk");
    EXPECT_EQ(talk->getCurrentLabel()->getString(), row.guestText);
}

TEST_F(NpcTalkingTest, ASkipStopsTheVoiceAndEndsOnce) {
    NpcTalking* talk = open(GameP002);
    const AnimeTemplate row = talk->getDialogueRow();  // a copy: the overlay goes
    stepTime(2.0f);                                    // inside the first line
    ASSERT_EQ(soundState(row.guestSoundKey) == YQAudioController::kStateIdle ||
                  soundState(row.guestSoundKey) == YQAudioController::kStatePlaying,
              true);
    QZButton* skip = talk->getSkipButton();
    tap(skip->getParent()->convertToWorldSpace(skip->getPosition()));
    EXPECT_TRUE(talk->isEnding());
    EXPECT_EQ(soundState(row.guestSoundKey), YQAudioController::kStateIdle);
    EXPECT_FALSE(talk->isEnabled());
    talk->onClickSkipButton(skip, nullptr);  // ignored once ending
    stepTime(row.guestSeconds + 2.0f);
    EXPECT_EQ(soundState(row.princessSoundKey), -1) << "nothing else is spoken";
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(sent(43).size(), 1u) << "the skip is reported once";
}

TEST_F(NpcTalkingTest, GoingHomeStopsThePendingLines) {
    NpcTalking* talk = open(GameP002);
    const AnimeTemplate row = talk->getDialogueRow();  // a copy: the overlay goes
    stepTime(2.0f);                                    // inside the first line
    engine::NotificationCenter::getInstance()->postNotification("gohome");
    EXPECT_EQ(soundState(row.guestSoundKey), YQAudioController::kStateIdle) << "the voice stops";
    EXPECT_FALSE(talk->isEnabled());
    stepTime(row.guestSeconds + 2.0f);
    EXPECT_EQ(soundState(row.princessSoundKey), -1) << "the answer never starts";
    EXPECT_EQ(talkAnimation(talk->getPrincess()->getSkeleton()), "");
}

TEST_F(NpcTalkingTest, LabelsByLanguage) {
    ConfigLanguageSetting::instance()->setCurLanguage(0);
    NpcTalking* english = open(GameP002);
    EXPECT_EQ(english->getDialogueLayout()->getSubLabel("talk")->getFontType(), engine::Label::FontType::TTF)
        << "the layout's own labels";
    EXPECT_FLOAT_EQ(english->getDialogueLayout()->getSubLabel("talk_02")->getMaxLineWidth(), 1024);
    ConfigLanguageSetting::instance()->setCurLanguage(1);
    NpcTalking* other = open(GameP002);
    const struct {
        const char* name;
        Vec2 at;
    } labels[] = {{"talk", Vec2(380, 130)}, {"talk_02", Vec2(980, 130)}};
    for (const auto& l : labels) {
        engine::Label* label = other->getDialogueLayout()->getSubLabel(l.name);
        ASSERT_NE(label, nullptr) << l.name;
        EXPECT_EQ(label->getFontType(), engine::Label::FontType::System) << l.name;
        EXPECT_EQ(label->getDimensions(), engine::Size(520, 150));
        EXPECT_EQ(label->getHorizontalAlignment(), engine::TextHAlignment::CENTER);
        EXPECT_EQ(label->getPosition(), l.at) << "in the replaced label's place";
    }
}

TEST_F(NpcTalkingTest, TheBackgroundIsABlurredCopyOfTheLayout) {
    NpcTalking* talk = open(GameP002);
    engine::RenderTexture* blurred = talk->getBlurTexture();
    ASSERT_NE(blurred, nullptr);
    EXPECT_EQ(blurred->getParent(), talk);
    EXPECT_EQ(blurred->getLocalZOrder(), NpcTalking::kZBlur);
    EXPECT_EQ(blurred->getPixelsWide(), 1363);
    EXPECT_EQ(talk->getBlurSprite()->getBlendFunc(), engine::BlendFunc::alphaNonPremultiplied());

    // The same layout drawn sharp, for comparison.
    engine::RenderTexture* sharp = engine::RenderTexture::create(1363, 768);
    const Vec2 at = layout->getPosition();
    layout->setPosition(Vec2(681.5f, 384));
    sharp->beginWithClear(0, 0, 0, 0);
    layout->visit(engine::Director::getInstance()->getRenderer(), engine::Mat4::identity(),
                  engine::Node::FLAGS_TRANSFORM_DIRTY);
    sharp->end();
    engine::Director::getInstance()->getRenderer()->render();
    layout->setPosition(at);
    engine::Image* sharpImage = sharp->newImage(true);
    engine::Image* blurImage = blurred->newImage(true);
    ASSERT_NE(sharpImage, nullptr);
    ASSERT_NE(blurImage, nullptr);
    const long long sharpness = rowVariation(sharpImage), blur = rowVariation(blurImage);
    EXPECT_GT(sharpness, 0);
    EXPECT_LT(blur, sharpness * 9 / 10) << "softer edges";
    EXPECT_GT(blur, sharpness / 10) << "still the layout";
    sharpImage->release();
    blurImage->release();

    // The end fades the blurred copy out and lets it go.
    talk->onClickSkipButton(nullptr, nullptr);
    stepTime(1.3f);
    for (engine::Node* child : talk->getChildren())
        EXPECT_EQ(dynamic_cast<engine::RenderTexture*>(child), nullptr);
}

TEST_F(NpcTalkingTest, BehindTheCurtainTheBlurIsMadeInStepsAndIsTheSamePicture) {
    ASSERT_EQ(PLoader::getLoader(GameP009Choose)->getCreateSceneSelector(), &TalkRoom::create);
    TalkRoom::s_talk = nullptr;
    ASSERT_NE(Loading::gotoScene(GameP009Choose, nullptr), nullptr);
    for (int i = 0; i < 120 && !TalkRoom::s_talk; ++i) stepFrames(1);
    ASSERT_NE(TalkRoom::s_talk, nullptr);
    engine::RefPtr<NpcTalking> talk(TalkRoom::s_talk);
    EXPECT_EQ(talk->getSharpCopy(), nullptr) << "nothing drawn in the build's frame";
    for (int band = 0; band < NpcTalking::kSharpBands; ++band) {
        stepFrames(1);
        EXPECT_NE(talk->getSharpCopy(), nullptr) << "the layout drawn sharp, band " << band;
        EXPECT_EQ(talk->getBlurTexture(), nullptr);
    }
    stepFrames(1);
    ASSERT_NE(talk->getBlurTexture(), nullptr) << "the blurred copy's texture";
    for (int band = 0; band < NpcTalking::kBlurBands; ++band) {
        EXPECT_NE(talk->getSharpCopy(), nullptr) << "read until the last band";
        stepFrames(1);
    }
    EXPECT_EQ(talk->getSharpCopy(), nullptr) << "let go once blurred";
    for (int i = 0; i < 120 && Loading::s_isLoading; ++i) stepFrames(1);
    ASSERT_FALSE(Loading::s_isLoading);
    ASSERT_NE(talk->getBlurTexture(), nullptr);

    // The same layout blurred in one call, with no change running.
    NpcTalking* direct = open(GameP002);
    ASSERT_NE(direct->getBlurTexture(), nullptr);
    EXPECT_EQ(direct->getSharpCopy(), nullptr);
    engine::Image* stepped = talk->getBlurTexture()->newImage(true);
    engine::Image* oneCall = direct->getBlurTexture()->newImage(true);
    ASSERT_NE(stepped, nullptr);
    ASSERT_NE(oneCall, nullptr);
    ASSERT_EQ(stepped->getDataLen(), oneCall->getDataLen());
    EXPECT_GT(rowVariation(oneCall), 0) << "a picture, not an empty texture";
    EXPECT_EQ(std::memcmp(stepped->getData(), oneCall->getData(), stepped->getDataLen()), 0)
        << "the bands make the one pass's picture";
    stepped->release();
    oneCall->release();
}

// Drawn again over an earlier talk's picture, the kept targets give the picture of new ones byte
// for byte, in bands behind the curtain as in one call.
TEST_F(NpcTalkingTest, KeptTargetsGiveTheNewTargetsPicture) {
    auto app = std::make_unique<AppShell>();  // the engine's application while it lives
    // Over a layout that leaves most of the screen transparent, where a picture left over would
    // show.
    std::vector<engine::RenderTexture*> kept = paintOverKept();
    EXPECT_EQ(QZRenderTargetPool::heldBytes(), size_t{2} * 2 * 1363 * 768 * 4)
        << "two targets of two textures";
    TalkRoom::s_background = false;
    engine::RefPtr<NpcTalking> stepped = talkRoomBehindTheCurtain();
    TalkRoom::s_background = true;
    ASSERT_NE(stepped.get(), nullptr);
    ASSERT_TRUE(isIn(kept, stepped->getBlurTexture()));
    engine::Image* steppedKept = stepped->getBlurTexture()->newImage(true);
    stepped->onClickSkipButton(nullptr, nullptr);
    stepTime(1.3f);  // the blurred copy faded out and let go
    drainPool();

    EXPECT_EQ(paintOverKept(), kept) << "both free again";
    NpcTalking* direct = open(GameP002, false);
    ASSERT_TRUE(isIn(kept, direct->getBlurTexture()));
    EXPECT_EQ(direct->getBlurSprite()->getOpacity(), 255) << "shown again after the last talk's fade";
    engine::Image* oneCallKept = direct->getBlurTexture()->newImage(true);

    app.reset();  // the application's end lets the kept ones go
    EXPECT_EQ(QZRenderTargetPool::heldBytes(), 0u);
    NpcTalking* fresh = open(GameP002, false);
    ASSERT_NE(fresh->getBlurTexture(), nullptr);
    engine::Image* newTargets = fresh->getBlurTexture()->newImage(true);

    ASSERT_NE(steppedKept, nullptr);
    ASSERT_NE(oneCallKept, nullptr);
    ASSERT_NE(newTargets, nullptr);
    EXPECT_GT(rowVariation(newTargets), 0) << "a picture, not an empty texture";
    ASSERT_EQ(newTargets->getDataLen(), steppedKept->getDataLen());
    ASSERT_EQ(newTargets->getDataLen(), oneCallKept->getDataLen());
    EXPECT_EQ(std::memcmp(newTargets->getData(), steppedKept->getData(), newTargets->getDataLen()), 0)
        << "kept targets in bands behind the curtain";
    EXPECT_EQ(std::memcmp(newTargets->getData(), oneCallKept->getData(), newTargets->getDataLen()), 0)
        << "kept targets in one call";
    steppedKept->release();
    oneCallKept->release();
    newTargets->release();
}

// A kept target is handed out only while nothing else holds it: a talk that still shows its
// blurred copy, also while it fades out at the end, keeps it, and a second talk meanwhile gets
// one of its own; the pool keeps no more than its bound.
TEST_F(NpcTalkingTest, AKeptTargetStillShownIsNotHandedOutAgain) {
    const std::vector<engine::RenderTexture*> kept = paintOverKept();
    NpcTalking* first = open(GameP002);
    engine::RenderTexture* keptBlur = first->getBlurTexture();
    ASSERT_TRUE(isIn(kept, keptBlur));
    engine::Image* firstPicture = keptBlur->newImage(true);

    NpcTalking* second = open(GameP003);
    ASSERT_NE(second->getBlurTexture(), nullptr);
    EXPECT_NE(second->getBlurTexture(), keptBlur) << "the first talk shows it";
    engine::Image* stillFirst = keptBlur->newImage(true);
    ASSERT_NE(firstPicture, nullptr);
    ASSERT_NE(stillFirst, nullptr);
    EXPECT_EQ(std::memcmp(firstPicture->getData(), stillFirst->getData(), firstPicture->getDataLen()), 0)
        << "the second talk drew nothing into the first one's picture";
    firstPicture->release();
    stillFirst->release();

    first->onClickSkipButton(nullptr, nullptr);
    second->onClickSkipButton(nullptr, nullptr);
    stepTime(0.6f);
    NpcTalking* third = open(GameP005);
    EXPECT_NE(third->getBlurTexture(), keptBlur) << "still fading out";
    third->onClickSkipButton(nullptr, nullptr);
    stepTime(1.0f);  // every blurred copy has left its talk
    drainPool();
    EXPECT_LE(QZRenderTargetPool::keptCount(NpcTalking::kTargetWidth, NpcTalking::kTargetHeight, false),
              QZRenderTargetPool::kMaxKept);
    NpcTalking* fourth = open(GameP008);
    EXPECT_TRUE(isIn(kept, fourth->getBlurTexture())) << "free again";
}

TEST_F(NpcTalkingTest, TheSceneBaseOpensTheDialogueAndTakesItsSkipButton) {
    auto* node = TestScene<GameP002>::createSceneNode(nullptr);
    auto* base = static_cast<PBase*>(node);
    scene()->addChild(node);
    base->initPlayNpcAni();
    EXPECT_FALSE(base->getStar()->isVisible());
    EXPECT_FALSE(base->getProgressBar()->isVisible());
    EXPECT_FALSE(base->getPhotoButton()->isVisible());
    NpcTalking* talk = nullptr;
    for (engine::Node* child : base->getChildren())
        if (auto* t = dynamic_cast<NpcTalking*>(child)) talk = t;
    ASSERT_NE(talk, nullptr);
    EXPECT_EQ(talk->getLocalZOrder(), PBase::kZNpc);
    engine::Node* skip = base->getUILayer()->getChildByTag(PBase::kTagSkipButton);
    ASSERT_EQ(skip, talk->getSkipButton());
    EXPECT_EQ(skip->getPosition(), Vec2(base->getPlayRect().getMaxX() - 104.5f, 768 - 60));

    stepTime(2.0f);
    tap(skip->getPosition());
    stepTime(0.1f);
    EXPECT_TRUE(base->getStar()->isVisible()) << "the end brings the interface back (delay 0)";
    EXPECT_EQ(base->getUILayer()->getChildByTag(PBase::kTagSkipButton), nullptr);
    stepTime(0.6f);
    for (engine::Node* child : base->getChildren()) EXPECT_EQ(dynamic_cast<NpcTalking*>(child), nullptr);
}

// The scene may take the end (its interface back, the skip button removed) while the talk still
// runs: the talk's fade-in, its skip and its own end must not touch the removed button.
TEST_F(NpcTalkingTest, AnEndTakenEarlyByTheSceneLeavesTheTalkWithoutItsSkipButton) {
    auto* base = static_cast<PBase*>(TestScene<GameP002>::createSceneNode(nullptr));
    scene()->addChild(base);
    base->initPlayNpcAni();
    NpcTalking* talk = nullptr;
    for (engine::Node* child : base->getChildren())
        if (auto* t = dynamic_cast<NpcTalking*>(child)) talk = t;
    ASSERT_NE(talk, nullptr);
    ASSERT_NE(talk->getSkipButton(), nullptr);

    stepTime(0.2f);
    base->onNpcTalkEndCallBack();
    drainPool();
    EXPECT_EQ(base->getUILayer()->getChildByTag(PBase::kTagSkipButton), nullptr);
    EXPECT_EQ(talk->getSkipButton(), nullptr) << "gone from the tree, gone from the talk";
    talk->setSkipButtonPostition(Vec2(10, 10));
    stepTime(0.5f);  // the fade-in
    EXPECT_FALSE(talk->isEnding());
    talk->onClickSkipButton(nullptr, nullptr);  // the skip's end fades every part out
    EXPECT_TRUE(talk->isEnding());
    stepTime(2.0f);
    for (engine::Node* child : base->getChildren()) EXPECT_EQ(dynamic_cast<NpcTalking*>(child), nullptr);
}

}  // namespace

namespace {

// The stand-alone blurred sprite: its program from the shader file, the uniforms, a blur that
// softens what it draws, and a new program once the renderer was recreated.
TEST_F(NpcTalkingTest, TheStandAloneBlurSprite) {
    SpriteBlur* sprite = SpriteBlur::create("fixtures/shell/scene_bg.png");
    ASSERT_NE(sprite, nullptr);
    engine::GLProgramState* state = sprite->getGLProgramState();
    ASSERT_NE(state, nullptr);
    engine::GLProgram* first = state->getGLProgram();
    EXPECT_NE(first, engine::GLProgramState::getOrCreateWithGLProgramName(
                         engine::GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP)
                         ->getGLProgram())
        << "the file's program, not the engine's";
    EXPECT_FLOAT_EQ(sprite->getBlurRadius(), 0);
    EXPECT_FLOAT_EQ(sprite->getBlurSampleNum(), 7);

    // Drawn sharp at radius 0, softer at radius 6.
    auto draw = [&](float radius) {
        sprite->setBlurRadius(radius);
        engine::RenderTexture* target = engine::RenderTexture::create(1363, 768);
        sprite->setPosition(Vec2(681.5f, 384));
        target->beginWithClear(0, 0, 0, 0);
        sprite->visit(engine::Director::getInstance()->getRenderer(), engine::Mat4::identity(),
                      engine::Node::FLAGS_TRANSFORM_DIRTY);
        target->end();
        engine::Director::getInstance()->getRenderer()->render();
        engine::Image* image = target->newImage(true);
        const long long variation = rowVariation(image);
        image->release();
        return variation;
    };
    const long long sharp = draw(0), soft = draw(6);
    EXPECT_GT(sharp, 0);
    EXPECT_LT(soft, sharp) << "the picture's drawn name loses its edges";

    dispatch(SpriteBlur::kRendererRecreatedEvent);
    EXPECT_NE(sprite->getGLProgramState()->getGLProgram(), nullptr);
    EXPECT_FLOAT_EQ(sprite->getBlurRadius(), 6) << "the settings survive the rebuild";
}

}  // namespace
