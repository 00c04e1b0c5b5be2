// The commands that carry a mini-game's result from one of its scenes to the next: queued in a
// stand-in sending scene, carried through a real scene change behind the curtain (which frees the
// sending scene), replayed once by a stand-in receiving scene that replays its queue in init as the
// real ones do, each handing on to the command queued behind it; and their payloads let go when a
// command is never played.
#include <gtest/gtest.h>

#include <vector>

#include "ShellTestFixture.h"
#include "TestScene.h"
#include "engine/base/Log.h"
#include "engine/render/Image.h"
#include "engine/render/RenderTexture.h"
#include "framework/layout/QZLayerJson.h"
#include "framework/nodes/QZLayer.h"
#include "framework/nodes/QZSprite.h"
#include "framework/shaders/QZSpriteShader.h"
#include "game/shell/GameDrawColorCommand.h"
#include "game/shell/GameSaveStarCommand.h"
#include "game/shell/GameSugarShowCommand.h"
#include "game/shell/P004BottleCommand.h"
#include "game/shell/P010CoverLayerCommand.h"
#include "game/shell/PLoader.h"
#include "game/tables/ScrollItemTemplate.h"
#include "game/widgets/DrawLayer.h"
#include "game/widgets/SpriteWithHue.h"

namespace {

using engine::Node;
using engine::Vec2;

// A receiving scene as the real ones are built: its layout, then the replay of the queue.
template <GameNumber N>
class ReceivingScene : public PBase {
  public:
    // Each game number has its own copy, so a test can give one receiving scene another layout and
    // leave the others alone. init reads it, so it has to be set before the scene change starts.
    static const char* s_layoutFile;
    // A plain pointer that keeps nothing alive: it is good while the scene stays on screen and
    // dangles once a later change frees that scene.
    static ReceivingScene* s_last;
    // Counts finished replays, not built scenes: it rises in the callback handed to
    // executeCommand. handOver waits on it, and a value above 1 would mean that a queue was played
    // twice.
    static int s_replayed;

    static Node* createSceneNode(void* parameter) {
        return createWithParameter<ReceivingScene<N>>(parameter);
    }
    GameNumber getGameNumber() override { return N; }
    bool init() override {
        if (!PBase::init()) return false;
        // The layout has to stand before the replay starts, because the commands look up their
        // targets in it by name, such as the bottle's node, "Panel_1" or "t001".
        initSceneJson(s_layoutFile);
        s_last = this;
        executeCommand(0, true, [] { ++s_replayed; });
        return true;
    }
    // The colouring show's draw number.
    void setDrawNum(int n) { _drawNum = n; }
    int getDrawNum() const { return _drawNum; }

  private:
    // Starts at -1 so that a count that was never reported can be told from a reported 0.
    int _drawNum = -1;
};
template <GameNumber N>
const char* ReceivingScene<N>::s_layoutFile = "fixtures/handover/receiver.json";
template <GameNumber N>
ReceivingScene<N>* ReceivingScene<N>::s_last = nullptr;
template <GameNumber N>
int ReceivingScene<N>::s_replayed = 0;

// These objects register their create functions during static initialisation, before a test runs,
// and Loading::gotoScene then finds the scene by its number. The null last argument means that the
// scene brings no preload function of its own.
const PLoader g_bottleShow(GameP004Show, ReceivingScene<GameP004Show>::createSceneNode, nullptr);
const PLoader g_post(GameP010Post, ReceivingScene<GameP010Post>::createSceneNode, nullptr);
const PLoader g_colouringShow(GameP011Show, ReceivingScene<GameP011Show>::createSceneNode, nullptr);
const PLoader g_cakePopShow(GameP012Show, ReceivingScene<GameP012Show>::createSceneNode, nullptr);

class HandOverCommandsTest : public ShellTest {
  protected:
    // Takes things down from the users to what they use: first the nodes of the running scene,
    // then whatever the autorelease pool still holds, then the shaders kept in static caches, and
    // the base fixture last.
    void TearDown() override {
        if (engine::Scene* running = engine::Director::getInstance()->getRunningScene())
            running->removeAllChildrenWithCleanup(true);
        drainPool();
        SpriteWithHue::releaseAllShaders();
        QZSpriteShader::releaseAllShaders();
        ShellTest::TearDown();
    }

    // Queues the commands as a sending scene does (the first clears the queue), changes scene to
    // N and waits until the receiving scene has replayed them.
    template <GameNumber N>
    ReceivingScene<N>* handOver(const std::vector<GameCommand*>& commands) {
        // Both statics are cleared before the change because one test hands over to the same game
        // number twice. A count left at 1 would end the wait below at once, and the old pointer
        // would name a freed scene.
        ReceivingScene<N>::s_last = nullptr;
        ReceivingScene<N>::s_replayed = 0;
        for (size_t i = 0; i < commands.size(); ++i)
            GameManager::getInstance()->pushGameCommandIntoGame(commands[i], i == 0);
        EXPECT_NE(Loading::gotoScene(N, nullptr), nullptr);
        // Waits at most 180 frames, which is 3 seconds at 60 frames a second, so a replay that
        // never finishes fails the check below instead of hanging the test.
        for (int frame = 0; frame < 180 && ReceivingScene<N>::s_replayed == 0; ++frame) stepFrames(1);
        EXPECT_EQ(ReceivingScene<N>::s_replayed, 1);
        // The curtain needs 0.5 s to rise, so 0.6 s leaves a few frames to spare before the
        // loading flag is checked.
        stepTime(0.6f);  // the curtain goes up
        EXPECT_FALSE(Loading::s_isLoading);
        // Null if no receiving scene was built. The checks in here don't stop the test, as a fatal
        // gtest assertion can't be used in a function that returns a value, so callers test the
        // pointer themselves.
        return ReceivingScene<N>::s_last;
    }
    static GameSaveStarCommand* starsBehind(int stars) {
        GameSaveStarCommand* command = GameSaveStarCommand::create();
        command->setStarNum(stars);
        return command;
    }
    // Replayed once and the chain ran to its end: the stars behind it reached the progress bar.
    template <GameNumber N>
    void expectReplayedOnceWithStars(ReceivingScene<N>* scene, int stars) {
        EXPECT_EQ(scene->getProgressStarNum(), stars);
        EXPECT_FALSE(GameManager::getInstance()->isExistGameCommand());
        EXPECT_TRUE(scene->isEnabled());
        // One more second of frames gives a second replay the time to show itself before the count
        // is checked again.
        stepTime(1);
        EXPECT_EQ(ReceivingScene<N>::s_replayed, 1);
    }
    static QZSprite* picture(const char* file) { return QZSprite::create(file, true); }
};

TEST_F(HandOverCommandsTest, TheFinishedBottleTakesThePlaceOfTheShowsBottleNode) {
    auto* game = openScene<GameP004Game>();
    QZSprite* bottle = picture("fixtures/handover/region001.png");
    // The bottle belongs to the sending scene's layout, which is freed during the change, so the
    // command has to hold a reference of its own to bring it across.
    game->getLayerJson()->addChild(bottle);
    // Keeps the pointer valid for the checks even if the command were to lose the bottle. It adds
    // one to the reference count read at the end.
    const engine::RefPtr<Node> watch(bottle);
    P004BottleCommand* command = P004BottleCommand::create();
    command->setBottleNode(bottle);

    auto* show = handOver<GameP004Show>({command, starsBehind(2)});
    ASSERT_NE(show, nullptr);
    // Compares pointers: the bottle itself has moved into the new layout, unlike the cover and the
    // painted regions, which arrive as copies.
    EXPECT_EQ(show->getLayerJson()->getSubNode(P004BottleCommand::kBottleNode), bottle);
    EXPECT_TRUE(bottle->isRunning());
    // The test never scales the bottle, so 1.2 has to come from the layout node whose place it
    // took.
    EXPECT_FLOAT_EQ(bottle->getScale(), 1.2f) << "the place's look";
    expectReplayedOnceWithStars(show, 2);
    EXPECT_EQ(bottle->getReferenceCount(), 2u) << "its parent and the test: the command let go";
}

TEST_F(HandOverCommandsTest, EveryCardPanelShowsACopyOfTheCoverTurnedByItsSkew) {
    auto* coverScene = openScene<GameP010Cover>();
    QZLayer* cover = QZLayer::create();
    cover->setContentSize(engine::Size(160, 110));
    QZSprite* face = picture("fixtures/handover/region002.png");
    face->setPosition(Vec2(80, 55));
    // The face is the cover's one child, so a panel with exactly one child of the same picture
    // shows that the content was copied once.
    cover->addChild(face);
    coverScene->getLayerJson()->addChild(cover);
    const engine::RefPtr<QZLayer> watch(cover);
    P010CoverLayerCommand* command = P010CoverLayerCommand::create();
    command->setCoverLayer(cover);

    auto* post = handOver<GameP010Post>({command, starsBehind(1)});
    ASSERT_NE(post, nullptr);
    for (int i = 1; i <= P010CoverLayerCommand::kPanelCount; ++i) {
        SCOPED_TRACE(i);
        auto* panel =
            dynamic_cast<QZLayer*>(post->getLayerJson()->getSubNode(("Panel_" + std::to_string(i)).c_str()));
        ASSERT_NE(panel, nullptr);
        EXPECT_NE(panel, cover);
        EXPECT_TRUE(panel->isRunning());
        ASSERT_EQ(panel->getChildrenCount(), 1u);
        auto* copied = dynamic_cast<QZSprite*>(panel->getChildren().front());
        ASSERT_NE(copied, nullptr);
        EXPECT_EQ(copied->getSpriteFileName(), "fixtures/handover/region002.png");
        // Panel i is expected at 4 * i on both axes, so panel 3 has 12 and 12. Equal skews on both
        // axes make a plain turn without distortion.
        EXPECT_FLOAT_EQ(panel->getRotationSkewX(), 4.0f * i) << "the y skew of the panel";
        EXPECT_FLOAT_EQ(panel->getRotationSkewY(), 4.0f * i);
    }
    expectReplayedOnceWithStars(post, 1);
    EXPECT_EQ(cover->getReferenceCount(), 1u) << "only the test holds the cover now";
}

TEST_F(HandOverCommandsTest, TheChosenSticksGiveTheShowsSticksTheirPictures) {
    openScene<GameP012>();
    GameSugarShowCommand* command = GameSugarShowCommand::create();
    // The position picks the stick and the value picks the table row: 3 in first place gives s001
    // the row P012_stick_003.
    command->setSticks({3, 1, 99, 7});  // no row 99, no fifth stick

    auto* show = handOver<GameP012Show>({command, starsBehind(3)});
    ASSERT_NE(show, nullptr);
    const struct {
        const char* sprite;
        const char* row;  // null: the layout's own picture stays
    } expected[] = {{"s001", "P012_stick_003"},
                    {"s002", "P012_stick_001"},
                    {"s003", nullptr},
                    {"s004", "P012_stick_007"},
                    {"s005", nullptr}};
    for (const auto& e : expected) {
        SCOPED_TRACE(e.sprite);
        QZSprite* stick = show->getLayerJson()->getSubSprite(e.sprite);
        ASSERT_NE(stick, nullptr);
        const ScrollItemTemplate* row = e.row ? ConfigDataTemplate<ScrollItemTemplate>::Tem(e.row) : nullptr;
        EXPECT_EQ(stick->getSpriteFileName(), row ? row->itemFilePath : "fixtures/handover/stick.png");
    }
    // The missing row is skipped but leaves its name in the log, and the 7 behind it still reaches
    // s004.
    EXPECT_TRUE(engine::Log::contains("P012_stick_099"));
    expectReplayedOnceWithStars(show, 3);
}

TEST_F(HandOverCommandsTest, ThePaintedRegionsReplaceTheShowsPiecesAsFinishedCopies) {
    auto* draw = openScene<GameP011Draw>();
    GameDrawColorCommand* command = GameDrawColorCommand::create();
    // One pure colour per region, so a single pixel read back later tells which region a piece was
    // copied from.
    const engine::Color4B paint[] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}};
    std::vector<engine::RefPtr<DrawLayer>> stored;
    for (int region = 1; region <= 3; ++region) {
        const std::string base = QZUtils::stringAddInt("fixtures/handover/region", region, 3);
        QZSprite* mask = picture((base + "_s.png").c_str());
        QZSprite* pictureSprite = picture((base + ".png").c_str());
        draw->getLayerJson()->addChild(mask);
        draw->getLayerJson()->addChild(pictureSprite);
        DrawLayer* layer = DrawLayer::create(mask, pictureSprite);
        ASSERT_NE(layer, nullptr);
        draw->getLayerJson()->addChild(layer);
        layer->setDrawIndex(region);
        layer->setIsCompleted(true);
        const engine::Color4B& c = paint[region - 1];
        engine::RenderTexture* texture = layer->getPaintTexture();
        texture->setImmediateMode(true);
        // Floods the whole texture with the region's colour, scaled from 0..255 to 0..1, so it
        // doesn't matter which pixel is sampled later.
        texture->clear(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, 1);
        texture->setImmediateMode(false);
        command->addDrawLayer(layer);
        // Holds the originals past the end of the sending scene, so that the comparison with the
        // copies and the final reference counts work on live objects.
        stored.emplace_back(layer);
    }
    command->setDrawNumCallBack([](PBase* scene, int n) {
        if (auto* show = dynamic_cast<ReceivingScene<GameP011Show>*>(scene)) show->setDrawNum(n);
    });

    auto* show = handOver<GameP011Show>({command, starsBehind(2)});
    ASSERT_NE(show, nullptr);
    EXPECT_EQ(show->getDrawNum(), 7);
    for (int i = 1; i <= 7; ++i) {
        SCOPED_TRACE(i);
        // Three painted layers serve seven pieces in turn: pieces 1 to 3 take regions 1 to 3,
        // piece 4 starts again at 1, and piece 7 gets region 1.
        const int region = (i - 1) % 3 + 1;
        auto* piece = dynamic_cast<DrawLayer*>(
            show->getLayerJson()->getSubNode(QZUtils::stringAddInt("t", i, 3).c_str()));
        ASSERT_NE(piece, nullptr);
        EXPECT_NE(piece, stored[static_cast<size_t>(region - 1)].get()) << "a copy";
        EXPECT_EQ(piece->getSpriteCover()->getSpriteFileName(),
                  QZUtils::stringAddInt("fixtures/handover/region", region, 3) + "_s.png");
        EXPECT_EQ(piece->getDrawIndex(), region);
        EXPECT_TRUE(piece->getIsCompleted());
        EXPECT_TRUE(piece->isVisible());
        EXPECT_TRUE(piece->isRunning());
        engine::Image* image = piece->getPaintTexture()->newImage(false);
        ASSERT_NE(image, nullptr);
        const engine::Color4B c = image->getPixel(30, 20);
        // newImage hands over a reference that the caller must release. The pixel has been copied
        // out by then.
        image->release();
        EXPECT_EQ(c.r, paint[region - 1].r);
        EXPECT_EQ(c.g, paint[region - 1].g);
        EXPECT_EQ(c.b, paint[region - 1].b);
    }
    expectReplayedOnceWithStars(show, 2);
    for (const auto& layer : stored) EXPECT_EQ(layer->getReferenceCount(), 1u) << "let go by the command";
}

TEST_F(HandOverCommandsTest, TheShowIsToldHowManyPiecesItHas) {
    const struct {
        const char* layout;
        int pieces;
    } cases[] = {{"fixtures/handover/tenpieces.json", 10}, {"fixtures/shell/scene.json", 0}};
    openScene<GameP011Draw>();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout);
        ReceivingScene<GameP011Show>::s_layoutFile = c.layout;
        int reported = -1;
        // No layer is added, so the number reported has to come from the pieces found in the
        // layout, not from the painted regions.
        GameDrawColorCommand* command = GameDrawColorCommand::create();
        // Captures a local by reference, which holds because handOver waits for the replay within
        // the same pass of the loop.
        command->setDrawNumCallBack([&reported](PBase*, int n) { reported = n; });
        ASSERT_NE(handOver<GameP011Show>({command}), nullptr);
        EXPECT_EQ(reported, c.pieces);
    }
    // The static outlives this test, and the painted-regions test counts on the seven pieces of
    // the usual layout.
    ReceivingScene<GameP011Show>::s_layoutFile = "fixtures/handover/receiver.json";
}

TEST_F(HandOverCommandsTest, ACommandNeverPlayedLetsItsPayloadGo) {
    // These payloads have no parent node, so once the commands let go, the references held here
    // are the last ones and each count must be 1.
    const engine::RefPtr<Node> bottle(QZSprite::create());
    const engine::RefPtr<QZLayer> cover(QZLayer::create());
    const engine::RefPtr<DrawLayer> layer(DrawLayer::create(picture("fixtures/handover/region001_s.png"),
                                                            picture("fixtures/handover/region001.png")));
    ASSERT_TRUE(layer);
    {
        P004BottleCommand* bottleCommand = P004BottleCommand::create();
        bottleCommand->setBottleNode(bottle.get());
        P010CoverLayerCommand* coverCommand = P010CoverLayerCommand::create();
        coverCommand->setCoverLayer(cover.get());
        GameDrawColorCommand* colourCommand = GameDrawColorCommand::create();
        colourCommand->addDrawLayer(layer.get());
        GameManager* state = GameManager::getInstance();
        state->pushGameCommandIntoGame(bottleCommand, true);
        state->pushGameCommandIntoGame(coverCommand, false);
        state->pushGameCommandIntoGame(colourCommand, false);
        state->pushGameCommandIntoGame(starsBehind(1), true);  // the next game clears the queue
    }
    // Clearing the queue drops its references, but objects from create stay in the autorelease
    // pool until it is drained. The counts are read after that, when the commands are really gone.
    drainPool();
    EXPECT_EQ(bottle->getReferenceCount(), 1u);
    EXPECT_EQ(cover->getReferenceCount(), 1u);
    EXPECT_EQ(layer->getReferenceCount(), 1u);
}

}  // namespace
