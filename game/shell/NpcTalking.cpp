/*
 * Plays a two-line dialogue between two skeleton characters over a blurred copy of a layout, then
 * calls the end callback and removes itself. init picks the dialogue row, builds the nodes
 * transparent and queues the blur's draws; the finished scene transition then starts a chain of
 * timed actions on the overlay: fade in, first line, second line, ending. The row's princessFirst
 * flag decides who opens, and _currentLabel carries the text in use from one step to the next. The
 * last line and the skip button both lead to the same ending, which _ending lets run once.
 */
#include "game/shell/NpcTalking.h"

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/input/NotificationCenter.h"
#include "engine/render/FontFaceCache.h"
#include "engine/render/FrameBuffer.h"
#include "engine/render/GLProgramState.h"
#include "engine/render/Label.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/storage/UserDefault.h"
#include "framework/layout/QZLayerJson.h"
#include "framework/nodes/QZButton.h"
#include "framework/shaders/QZSpriteShaderBlurQuick.h"
#include "framework/skeleton/QZSkeletonAnimation.h"
#include "framework/utils/QZRenderTargetPool.h"
#include "framework/utils/QZUtils.h"
#include "game/shell/AppShell.h"
#include "game/shell/Common.h"
#include "game/shell/GameManager.h"
#include "game/shell/Loading.h"
#include "game/tables/ConfigDataTemplate.h"
#include "game/tables/ConfigLanguageSetting.h"
#include "game/tables/ModelTemplate.h"
#include "game/widgets/GuestModel.h"
#include "game/widgets/PrincessModel.h"

namespace {

const char* const kTag = "NpcTalking";
const char* const kGoHome = "gohome";

float modelY(int number) {
    const ModelTemplate* row =
        ConfigDataTemplate<ModelTemplate>::Tem(QZUtils::stringAddInt("model", number, 1));
    // A model without a row stands at half the overlay's height.
    return row ? row->dialogueY : NpcTalking::kHeight / 2;
}

// Draws `node` into `target` at once, the node's own transform only.
void drawInto(engine::RenderTexture* target, engine::Node* node) {
    engine::Renderer* renderer = engine::Director::getInstance()->getRenderer();
    if (!renderer || !target || !node) return;
    renderer->render();  // what was queued belongs to the screen
    target->beginWithClear(0, 0, 0, 0);
    node->visit(renderer, renderer->getMatrix(engine::MatrixStack::ModelView),
                engine::Node::FLAGS_TRANSFORM_DIRTY);
    target->end();
    // Carries out the queued draw now, so a caller can move `node` back as soon as this returns.
    renderer->render();
}

// Clears the rows [y, y + rows) of `target` (pixels, from the bottom) to transparent and draws
// `node` (may be null) into them at once, the node's own transform only; the rest of `target`
// keeps what it had. Sampling the whole source as the full draw does, the rows come out the same
// as in one pass, and a kept target drawn again the same as a new one.
void drawRowsInto(engine::RenderTexture* target, engine::Node* node, int y, int rows) {
    engine::Renderer* renderer = engine::Director::getInstance()->getRenderer();
    if (!renderer || !target || rows <= 0) return;
    renderer->render();  // what was queued belongs to the screen
    const int width = target->getPixelsWide();
    engine::FrameBuffer* frameBuffer = target->getFrameBuffer();
    // A plain begin, since clearing the whole target here would wipe the bands that earlier calls
    // have drawn.
    target->begin();
    // The node's draws are queued as well, so switching the scissor on has to be a queued command
    // too, placed ahead of them. Called directly, it would take effect before its turn.
    renderer->addCommand(engine::CustomCommand{0, [renderer, frameBuffer, width, y, rows] {
                                                   renderer->setScissorEnabled(true);
                                                   renderer->setScissorBox(0, y, width, rows);
                                                   // Inside the scissor: only the band counts as drawn.
                                                   frameBuffer->clear(engine::Color4F(0, 0, 0, 0));
                                               }});
    if (node)
        node->visit(renderer, renderer->getMatrix(engine::MatrixStack::ModelView),
                    engine::Node::FLAGS_TRANSFORM_DIRTY);
    // Must follow the node's draws and come before the final render. Left on, the scissor would
    // crop whatever is drawn next to this band.
    renderer->addCommand(engine::CustomCommand{0, [renderer] { renderer->setScissorEnabled(false); }});
    target->end();
    renderer->render();
}

// The layout is centred with the overlay's size but drawn into rows counted in target pixels. With
// different sizes the copy would come out shifted or cropped.
static_assert(NpcTalking::kTargetWidth == NpcTalking::kWidth &&
                  NpcTalking::kTargetHeight == NpcTalking::kHeight,
              "the copies are the overlay's size");

// The talk's copies are shown scaled and blurred: they sample smoothly. Passes `target` on.
engine::RenderTexture* smoothSampling(engine::RenderTexture* target) {
    if (target && target->getTexture()) target->getTexture()->setAntiAliasTexParameters();
    return target;
}

// A window-sized target that nothing else uses, kept for the run by the pool (made at launch, see
// prepareRenderTargets); autoreleased. One a talk still shows, also while it fades out at the
// talk's end, is not handed out: a second talk meanwhile gets one of its own.
engine::RenderTexture* talkTarget() {
    engine::RenderTexture* target =
        QZRenderTargetPool::take(NpcTalking::kTargetWidth, NpcTalking::kTargetHeight, false);
    // Whoever needs the target beyond this frame must hold it: drawSharpBand retains it,
    // makeBlurTarget adds it to the tree.
    if (target) target->autorelease();
    return smoothSampling(target);
}

}  // namespace

NpcTalking* NpcTalking::create(QZLayerJson* layout, GameNumber number) {
    return engine::createAndInit<NpcTalking>(layout, number);
}

// The prefix goes into both the dialogue row's key and the saved turn's key, so the games that
// fall back to "P012" also share one turn counter.
const char* NpcTalking::getDialoguePrefix(GameNumber number) {
    // P001 and P013 have no rows of their own.
    const bool ownRows = Loading::isRoomEntry(number) && number != GameP001 && number != GameP013;
    const char* group = ownRows ? Loading::getSceneSoundGroup(number) : nullptr;
    return group ? group : "P012";
}

void NpcTalking::prepareRenderTargets() {
    // The sharp copy and the blurred one; the pool makes one a call.
    for (int i = 0; i < 2; ++i)
        if (!QZRenderTargetPool::prepare(kTargetWidth, kTargetHeight, false, 2)) break;
}

void NpcTalking::prepareSpeechFont() {
    // For language 0 initSpeakFonts keeps the layout's own labels, so this font is not needed
    // there.
    if (ConfigLanguageSetting::instance()->getCurLanguage() == 0) return;
    engine::FontFaceCache::getInstance().face(engine::FontFaceCache::findSystemFont(kSpeechFont));
}

NpcTalking::~NpcTalking() {
    // blurBand normally gives the sharp copy up after its last band; this covers a talk destroyed
    // before that.
    engine::safeRelease(_firstRender);
}

bool NpcTalking::init(QZLayerJson* layout, GameNumber number) {
    if (!QZLayer::init()) return false;
    QZUtils::randomize();
    _gameNumber = number;
    setContentSize(engine::Size(kWidth, kHeight));
    setIgnoreAnchorPointForPosition(false);
    setAnchorPoint(engine::Vec2(0.5f, 0.5f));

    // Needs _gameNumber and must run before the row is looked up, because it fills _dialogueKey.
    getAnimalKeyFromGameNumber();
    if (const AnimeTemplate* row = ConfigDataTemplate<AnimeTemplate>::Tem(_dialogueKey)) {
        // Kept as a copy, so the later steps can read _row without asking whether a row was found.
        _row = *row;
    } else {
        // The talk still runs to its end: no sounds, empty texts, lines of no length.
        engine::Log::print(kTag, "no dialogue row \"%s\": an empty talk", _dialogueKey.c_str());
        _row = AnimeTemplate();
    }
    _healthModelIndex = _row.healthModelIndex;

    // A transparent layer as large as the overlay that takes the touches, so that the scene
    // underneath does not react to them during the talk.
    QZLayer* blocker = QZLayer::create();
    blocker->setClickAble(true);
    blocker->noClickMoveEffect();
    blocker->setTouchSwallowsTouches(true);
    blocker->setContentSize(engine::Size(kWidth, kHeight));
    blocker->setIgnoreAnchorPointForPosition(false);
    blocker->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    blocker->setPosition(engine::Vec2(kWidth / 2, kHeight / 2));
    blocker->setCustomizeTouchRect(engine::Rect(0, 0, kWidth, kHeight), true);
    addChild(blocker);

    _skipButton = QZButton::create(kSkipFile);
    if (QZButton* skip = _skipButton.get()) {
        skip->setNormalAniType(3);
        skip->setClickAniType(1);
        skip->setOnClick([this](engine::Node* node, QZTouchEvent* event) { onClickSkipButton(node, event); });
        skip->setPosition(engine::Vec2(kWidth - 104.5f, kHeight - 60));
        // Models, button and texts are all built transparent; fadeInNpcAndFonts and playLine bring
        // them up later.
        skip->setOpacity(0);
        addChild(skip, kZSkip);
    }

    _princess = PrincessModel::create(false);
    if (_princess) _princess->setPosition(engine::Vec2(kWidth / 2 - 200, modelY(1)));
    // A row whose guestModel is 0 or less has no guest. skeletonOf then gives null for that side
    // and the line is played without an animation.
    _guest = _row.guestModel > 0 ? GuestModel::create(_row.guestModel, false) : nullptr;
    if (_guest) _guest->setPosition(engine::Vec2(kWidth / 2 + 200, modelY(_row.guestModel)));
    for (bool princess : {true, false}) {
        ModelBase* model = princess ? static_cast<ModelBase*>(_princess) : static_cast<ModelBase*>(_guest);
        QZSkeletonAnimation* skeleton = skeletonOf(princess);
        if (!model || !skeleton) continue;
        // kLineTrack holds the idle loop and the line's one-shot animation, kTalkTrack the talking
        // loop, so playLine can end the talking without disturbing the other track.
        skeleton->playAnimation(kIdleAnimation, true, kLineTrack);
        skeleton->setCompleteListener(
            [this, skeleton](int track, int loopCount) { onSkeletonCompleted(track, loopCount, skeleton); });
        model->setSoundIsBindAni(false);
        skeleton->setOpacity(0);
        addChild(model, kZModels);
    }

    shaderBlurBehindCurtain(layout);
    initSpeakFonts();
    return true;
}

std::string NpcTalking::turnCounterKey(GameNumber number) {
    return std::string(getDialoguePrefix(number)) + "lastnpcIndex";
}

// Turns run 1, 2, 3 and then 1 again: a stored 3 gives 4, which wraps to 1. Nothing is written
// here, so asking does not use a turn up.
int NpcTalking::getNextTurn(GameNumber number) {
    const int turn = GameManager::readCount(turnCounterKey(number)) + 1;
    return turn > 3 ? 1 : turn;
}

void NpcTalking::getAnimalKeyFromGameNumber() {
    const int turn = getNextTurn(_gameNumber);
    engine::UserDefault* store = engine::UserDefault::getInstance();
    // Saved while the talk is being built, not at its end, so a skipped talk uses up its turn too.
    // With prefix "P012" and a stored 1, the turn is 2 and the row's key becomes "P012:2".
    store->setIntegerForKey(turnCounterKey(_gameNumber), turn);
    // On the store's worker: this runs in the frame that builds the scene behind the curtain, and
    // a write ends with an fsync.
    store->flushSoon();
    _dialogueKey = std::string(getDialoguePrefix(_gameNumber)) + ":" + std::to_string(turn);
}

// --- the blurred copy ---

engine::RenderTexture* NpcTalking::copyRenderTexture(engine::RenderTexture* from) {
    if (!from) return nullptr;
    engine::RenderTexture* copy =
        smoothSampling(engine::RenderTexture::create(from->getPixelsWide(), from->getPixelsHigh()));
    if (!copy) return nullptr;
    const engine::Vec2 at = from->getPosition();
    // Only the node's own transform counts in the draw, so the source is moved to the middle of
    // the copy for it and put back afterwards. A copy of 1000 by 600 pixels puts it at (500, 300).
    from->setPosition(engine::Vec2(copy->getPixelsWide() / 2.0f, copy->getPixelsHigh() / 2.0f));
    drawInto(copy, from);
    from->setPosition(at);
    return copy;
}

void NpcTalking::shaderBlur(QZLayerJson* layout) {
    // With a single band, band 0 is both the first and the last, so the set-up and the closing
    // steps of drawSharpBand and blurBand all run within one call.
    drawSharpBand(layout, 0, 1);
    makeBlurTarget();
    blurBand(0, 1);
}

void NpcTalking::shaderBlurBehindCurtain(QZLayerJson* layout) {
    // Each pass is a full-screen draw through llvmpipe (the blur's 25 reads a pixel the longest):
    // behind the curtain they run in frames of their own, in bands of rows, instead of all in the
    // build's frame.
    engine::RefPtr<QZLayerJson> keep(layout);
    // Each step holds its own copy of `keep`, so the layout lives until its last sharp band is
    // drawn. The steps depend on the order in which they are queued: the blur reads the finished
    // sharp copy and needs the second target.
    for (int band = 0; band < kSharpBands; ++band)
        Loading::runBehindCurtain(this, [this, keep, band] { drawSharpBand(keep.get(), band, kSharpBands); });
    Loading::runBehindCurtain(this, [this] { makeBlurTarget(); });
    for (int band = 0; band < kBlurBands; ++band)
        Loading::runBehindCurtain(this, [this, band] { blurBand(band, kBlurBands); });
}

// The first band fetches the target, every band draws its rows, and the last one puts the blur
// shader on the result. If no target is to be had, _firstRender stays null and the remaining
// bands, makeBlurTarget and blurBand all return early, leaving the talk without a backdrop.
void NpcTalking::drawSharpBand(QZLayerJson* layout, int band, int bands) {
    if (band == 0) {
        engine::safeRelease(_firstRender);
        _firstRender = talkTarget();
        if (!_firstRender) return;
        _firstRender->retain();
        _firstRender->setPosition(engine::Vec2(kWidth / 2, kHeight / 2));
    }
    if (!_firstRender || bands < 1) return;
    // Without a layout the copy is left transparent.
    const int height = _firstRender->getPixelsHigh();
    // Multiplying before dividing makes each band end exactly where the next begins, and the last
    // one end at the full height. For 768 rows in 5 bands the borders are 0, 153, 307, 460, 614
    // and 768.
    const int from = height * band / bands, to = height * (band + 1) / bands;
    const engine::Vec2 at = layout ? layout->getPosition() : engine::Vec2();
    // Moved for this draw only and put back below. Each band has to see the layout at the same
    // place, or the rows would not join up.
    if (layout) layout->setPosition(engine::Vec2(kWidth / 2, kHeight / 2));
    drawRowsInto(_firstRender, layout, from, to - from);
    if (layout) layout->setPosition(at);
    if (band != bands - 1) return;
    if (engine::Sprite* sharp = _firstRender->getSprite()) {
        // This leaves the pixels already drawn as they are. The shader works when blurBand draws
        // this sprite into the second target, so it has to be set before the first blur band.
        sharp->setGLProgram(QZSpriteShaderBlurQuick::getShader());
        if (engine::GLProgramState* state = sharp->getGLProgramState())
            state->setUniformVec2("resolution", 1.0f / kWidth, 1.0f / kHeight);
    }
}

void NpcTalking::makeBlurTarget() {
    // An existing second target is kept, so a repeated call does not add another one to the tree.
    if (!_firstRender || _secondRender) return;
    _secondRender = talkTarget();
    if (!_secondRender) return;  // the blur's bands clear what they draw over
    _secondRender->setPosition(engine::Vec2(kWidth / 2, kHeight / 2));
    // From here on the target is part of the overlay, although its rows hold old content until
    // their band is blurred. Behind the curtain that is not seen.
    addChild(_secondRender, kZBlur);
    _blurSprite = _secondRender->getSprite();
    if (_blurSprite) _blurSprite->setBlendFunc(engine::BlendFunc::alphaNonPremultiplied());
}

void NpcTalking::blurBand(int band, int bands) {
    if (!_firstRender || !_secondRender || bands < 1) return;
    const int height = _secondRender->getPixelsHigh();
    const int from = height * band / bands, to = height * (band + 1) / bands;
    const engine::Vec2 at = _firstRender->getPosition();
    // Centres the sharp copy in the target, so both have the same rows at the same height and the
    // blur is not shifted against the layout.
    _firstRender->setPosition(engine::Vec2(_secondRender->getPixelsWide() / 2.0f, height / 2.0f));
    drawRowsInto(_secondRender, _firstRender, from, to - from);
    _firstRender->setPosition(at);
    // Nothing reads the sharp copy once the blurred one is whole.
    if (band == bands - 1) engine::safeRelease(_firstRender);
}

void NpcTalking::cupBlur(QZLayerJson* /*layout*/) {}

// --- the speech layout ---

void NpcTalking::initSpeakFonts() {
    _dialogue = QZLayerJson::create(kDialogueFile);
    // Without the speech layout the talk still runs with its animations and sounds; speakerLabel
    // then returns null and the text steps are passed over.
    if (!_dialogue) return;
    _dialogue->setIgnoreAnchorPointForPosition(false);
    _dialogue->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    _dialogue->setPosition(engine::Vec2(kWidth / 2, kHeight / 2));
    addChild(_dialogue, kZDialogue);
    if (engine::Label* second = _dialogue->getSubLabel("talk_02")) second->setMaxLineWidth(1024);
    if (ConfigLanguageSetting::instance()->getCurLanguage() != 0) {
        for (const char* name : {"talk_02", "talk"}) {
            engine::Label* old = _dialogue->getSubLabel(name);
            if (!old) continue;
            engine::Label* label = engine::Label::createWithSystemFont(
                "", kSpeechFont, kSpeechFontSize, old->getDimensions(), old->getHorizontalAlignment(),
                old->getVerticalAlignment());
            if (!label) continue;
            // Read before the swap, because replaceSubNode takes the old label out of the layout.
            const uint8_t opacity = old->getOpacity();
            _dialogue->replaceSubNode(name, label, true);
            label->setOpacity(opacity);
        }
    }
    for (const char* name : {"talk", "talk_02"})
        if (engine::Label* label = _dialogue->getSubLabel(name)) label->setOpacity(0);
    if (engine::Node* bg = _dialogue->getSubNode("bg")) bg->setOpacity(0);
    // Comes last because it looks the label up by name and must find the replacement, not the
    // label that was taken out.
    resetTalk(true);
}

engine::Label* NpcTalking::speakerLabel(bool princess) const {
    if (!_dialogue) return nullptr;
    return _dialogue->getSubLabel((princess ? _row.princessLabel : _row.guestLabel).c_str());
}

QZSkeletonAnimation* NpcTalking::skeletonOf(bool princess) const {
    if (princess) return _princess ? _princess->getSkeleton() : nullptr;
    return _guest ? _guest->getSkeleton() : nullptr;
}

void NpcTalking::resetTalk(bool first) {
    // True for the princess in two cases: the first line when she opens, and the second line when
    // the guest opens. With princessFirst false, resetTalk(true) sets the guest's text and
    // resetTalk(false) hers.
    const bool princess = first == _row.princessFirst;
    engine::Label* label = speakerLabel(princess);
    if (label) label->setString(princess ? _row.princessText : _row.guestText);
    // Assigned even when null, so that a missing label does not leave the previous speaker's label
    // to be faded in again.
    _currentLabel = label;
}

// Fades the first text out and changes to the second only when it can no longer be seen, which
// also works when both speakers share one label. This takes 0.3 seconds and so is over before the
// next line starts, which the callers delay by 1 second.
void NpcTalking::changeTalk() {
    engine::Label* first = _currentLabel;
    if (!first) {
        resetTalk(false);
        return;
    }
    first->stopAllActions();
    first->runAction(engine::Sequence::create(engine::FadeTo::create(0.3f, 0),
                                              engine::CallFunc::create([this] { resetTalk(false); })));
}

void NpcTalking::fadeInNpcAndFonts() {
    for (bool princess : {true, false})
        if (QZSkeletonAnimation* skeleton = skeletonOf(princess)) runActionFadeIn(skeleton, 0, 0.3f);
    if (_dialogue)
        if (engine::Node* bg = _dialogue->getSubNode("bg")) runActionFadeIn(bg, 0, 0.3f);
    runActionFadeIn(getSkipButton(), 0, 0.3f);
}

void NpcTalking::runActionFadeIn(engine::Node* node, float delay, float duration) {
    if (!node) return;
    // Starts from transparent whatever the opacity was, also during the delay.
    node->setOpacity(0);
    node->runAction(
        engine::Sequence::create(engine::DelayTime::create(delay), engine::FadeTo::create(duration, 255)));
}

void NpcTalking::actionFadeOut(engine::Node* node, float delay, float duration) {
    if (!node) return;
    // A fade-in still under way would work against the fade-out, so the node's actions are stopped
    // first.
    node->stopAllActions();
    node->runAction(engine::Sequence::create(engine::DelayTime::create(delay),
                                             engine::FadeTo::create(duration, 0), engine::Hide::create()));
}

// --- the talk ---

void NpcTalking::onEnter() {
    QZLayer::onEnter();
    engine::NotificationCenter::getInstance()->addObserver(
        this, [this](engine::Ref* object) { gohomeNotification(object); }, kGoHome);
}

void NpcTalking::onExit() {
    engine::NotificationCenter::getInstance()->removeObserver(this, kGoHome);
    QZLayer::onExit();
}

void NpcTalking::onEnterTransitionDidFinish() {
    QZLayer::onEnterTransitionDidFinish();
    // The fade-in starts after 0.5 seconds and takes 0.3, and the first line starts at 0.5 + 1.3 =
    // 1.8 seconds, so the speakers stand fully visible for a second before it.
    runAction(engine::Sequence::create(
        engine::DelayTime::create(0.5f), engine::CallFunc::create([this] { fadeInNpcAndFonts(); }),
        engine::DelayTime::create(1.3f), engine::CallFunc::create([this] { playNpcTalkAndAni(); })));
}

// To be set before the ending starts: onEndPlayNpcAni reads the delay once, when it builds its
// closing sequence.
void NpcTalking::setNpcTalkEndCallBack(const EndCallback& callback, float delay) {
    _endCallback = callback;
    _delayTime = delay;
}

void NpcTalking::doEventNpcTalkEndCallBack() {
    if (_endCallback) _endCallback();
}

QZButton* NpcTalking::getSkipButton() const {
    // Out of every tree it is only kept alive here: an action run on it then would wait, paused, for
    // ever and keep it.
    return _skipButton && _skipButton->getParent() ? _skipButton.get() : nullptr;
}

void NpcTalking::setSkipButtonPostition(const engine::Vec2& point) {
    // `point` is a world position, converted to the space of the button's parent.
    if (QZButton* skip = getSkipButton()) skip->setPosition(skip->getParent()->convertToNodeSpace(point));
}

void NpcTalking::playNpcTalkAndAni() {
    if (_row.princessFirst) {
        playPrincessAniAndSound(0);
    } else {
        playGuestAniAndSound(0);
    }
}

void NpcTalking::playPrincessAniAndSound(float delay) {
    playLine(true, delay);
}

void NpcTalking::playGuestAniAndSound(float delay) {
    playLine(false, delay);
}

void NpcTalking::playLine(bool princess, float delay) {
    // The other speaker stops its talking loop at once.
    if (QZSkeletonAnimation* other = skeletonOf(!princess)) other->clearTrack(kTalkTrack);
    const std::string& animation = princess ? _row.princessAnimation : _row.guestAnimation;
    const std::string& sound = princess ? _row.princessSoundKey : _row.guestSoundKey;
    const float seconds = princess ? _row.princessSeconds : _row.guestSeconds;
    // The row's seconds decide when the line is over, not the length of its sound or animation.
    // With delay 1 and 4 seconds, the sound starts at 1 and the completion runs at 5.
    engine::Action* line = engine::Sequence::create(
        engine::DelayTime::create(delay), engine::CallFunc::create([this, princess, animation, sound] {
            // Read when the delay is over, not when playLine is called: for the second line
            // changeTalk replaces _currentLabel during that delay.
            if (_currentLabel) runActionFadeIn(_currentLabel, 0, 0.5f);
            if (QZSkeletonAnimation* skeleton = skeletonOf(princess)) {
                if (!animation.empty()) skeleton->playAnimation(animation.c_str(), false, kLineTrack);
                skeleton->playAnimation(kTalkAnimation, true, kTalkTrack);
            }
            Common::playSound(sound);
        }),
        engine::DelayTime::create(seconds), engine::CallFunc::create([this, princess] {
            if (princess) {
                onPrincessCompleted();
            } else {
                onGuestCompleted();
            }
        }));
    // The tags let stopPlaySoundAndAni cancel a line without touching the overlay's other actions.
    line->setTag(princess ? kActionTagPrincessLine : kActionTagGuestLine);
    runAction(line);
}

// If she opened, the guest's line follows; if not, hers was the second and the talk ends.
// onGuestCompleted decides the same way with the roles exchanged.
void NpcTalking::onPrincessCompleted() {
    if (_row.princessFirst) {
        playGuestAniAndSound(1);
        changeTalk();
    } else {
        endPlayAniAndSound();
    }
}

void NpcTalking::onGuestCompleted() {
    if (_row.princessFirst) {
        endPlayAniAndSound();
    } else {
        playPrincessAniAndSound(1);
        changeTalk();
    }
}

void NpcTalking::endPlayAniAndSound() {
    setEnabled(false, true);
    // The last line stays on screen for another half second before the fade-out begins.
    runAction(engine::Sequence::create(engine::DelayTime::create(0.5f),
                                       engine::CallFunc::create([this] { onEndPlayNpcAni(); })));
}

void NpcTalking::onEndPlayNpcAni() {
    // The timer after the last line and the skip button both come here; a second run would call
    // the callback twice.
    if (_ending) return;
    _ending = true;
    // The scene takes input again as soon as the fade-out starts, not only when the overlay is
    // gone.
    if (QZBase* scene = QZBase::convertToQZBase(getParent())) scene->setEnabled(true, true);
    for (bool princess : {true, false}) {
        if (QZSkeletonAnimation* skeleton = skeletonOf(princess)) {
            // The figures hold their last pose while they fade.
            skeleton->stopAllAnimation();
            skeleton->unscheduleUpdate();
        }
    }
    actionFadeOut(_currentLabel, 0, 0.3f);
    actionFadeOut(_princess, 0, 0.5f);
    actionFadeOut(_guest, 0, 0.5f);
    if (_secondRender && _blurSprite) {
        // The blurred sprite is not in the tree: its fade runs as an action of its texture node.
        _secondRender->runAction(engine::Sequence::create(
            engine::TargetedAction::create(_blurSprite, engine::FadeTo::create(0.5f, 0)),
            engine::DelayTime::create(0.7f), engine::RemoveSelf::create()));
        // The sequence above removes the target after 0.5 + 0.7 = 1.2 seconds, so the members let
        // go of it now.
        _secondRender = nullptr;
        _blurSprite = nullptr;
    }
    if (_dialogue) actionFadeOut(_dialogue->getSubNode("bg"), 0, 0.5f);
    actionFadeOut(getSkipButton(), 0, 0.5f);
    // The callback runs after _delayTime, with the overlay still in place, and the removal half a
    // second later. Even with a delay of 0 the fades of 0.5 seconds have their time.
    runAction(engine::Sequence::create(
        engine::DelayTime::create(_delayTime), engine::CallFunc::create([this] {
            stopPlaySoundAndAni();
            doEventNpcTalkEndCallBack();
        }),
        engine::DelayTime::create(0.5f), engine::CallFunc::create([this] { onDestorySelf(); })));
}

void NpcTalking::stopPlaySoundAndAni() {
    // Stopped by tag because the closing sequence calls this method too: stopping all actions here
    // would cancel the callback and the removal that come after it.
    stopActionByTag(kActionTagGuestLine);
    stopActionByTag(kActionTagPrincessLine);
    setEnabled(false, true);
    if (!_row.guestSoundKey.empty()) Common::sound.stop(_row.guestSoundKey);
    if (!_row.princessSoundKey.empty()) Common::sound.stop(_row.princessSoundKey);
}

void NpcTalking::onClickSkipButton(engine::Node* /*node*/, QZTouchEvent* /*event*/) {
    // During the ending a click must do nothing, since stopAllActions would cancel the sequence
    // that calls the callback and removes the overlay.
    if (_ending) return;
    // Cancels whatever stage is pending, be it the opening wait, a line or the wait after the last
    // one. It has to come before onEndPlayNpcAni, which starts new actions on this same node.
    stopAllActions();
    QZUtils::umengEvent0("anime");
    Common::playSound("Common:button");
    stopPlaySoundAndAni();
    setEnabled(false, true);
    onEndPlayNpcAni();
}

// The idle loop runs on the same track and completes loops as well, so the name check keeps it
// from being restarted by its own first completion.
void NpcTalking::onSkeletonCompleted(int track, int loopCount, QZSkeletonAnimation* skeleton) {
    // Each speaker goes back to idle after its one-shot line animation.
    if (track == kLineTrack && loopCount == 1 && skeleton &&
        skeleton->getAnimationName(kLineTrack) != kIdleAnimation)
        skeleton->playAnimation(kIdleAnimation, true, kLineTrack);
}

void NpcTalking::gohomeNotification(engine::Ref* /*object*/) {
    // Cancels the line and its sounds only; no fade-out is started and the end callback is not
    // called from here.
    stopPlaySoundAndAni();
}

void NpcTalking::onDestorySelf() {
    // The tree may hold the last reference, so nothing may use the overlay after this; it is the
    // final step of the closing sequence.
    removeFromParentAndCleanup(true);
}
