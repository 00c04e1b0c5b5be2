/*
 * Runs one connect-the-stars picture, chosen by the scene parameter, from set-up to the star
 * dialog. init checks the stars and queues steps that build a ring of lines: addLines in batches,
 * then closeLines, which joins the ends and arms star 1. Touching that star arms the first line,
 * and each finished line reports to onLineCompleted, which counts it, awards progress and restarts
 * the hint. The closing line starts the completion run, where a spark travels round the stars, the
 * lines fade, the animal appears and Next is shown.
 */
#include "game/scenes/P009_Line.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/input/Touch.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderTexture.h"
#include "framework/base/QZTouchEvent.h"
#include "framework/layout/QZLayerJson.h"
#include "framework/nodes/QZSprite.h"
#include "framework/skeleton/QZSkeletonAnimation.h"
#include "framework/utils/QZUtils.h"
#include "game/shell/Common.h"
#include "game/shell/Loading.h"
#include "game/shell/NoviceFinger.h"
#include "game/shell/PLoader.h"
#include "game/shell/PUtils.h"
#include "game/widgets/LineLayer.h"
#include "game/widgets/LineSheet.h"

namespace {

const PLoader s_loader(GameP009Line, P009_Line::createSceneNode, nullptr);
// The curtain reads the chosen picture's layout ahead.
const bool s_layoutRegistered = PLoader::registerParameterLayout(GameP009Line, P009_Line::getLayoutFile);

const char* const kTag = "QZUtils";
const char* const kSoundFirstStar = "P009:009";
const char* const kSoundIdle = "P009:010";
const char* const kSoundLine = "P009:013";
const char* const kSoundFigureFades = "P009:015";
const char* const kSoundAnimal = "P009:016";
const char* const kSoundCompleted = "P009:018";
const char* const kTouchParticle = "particles/click.plist";
const char* const kSparkParticle = "starover.plist";
const char* const kRevealParticle = "starover002.plist";
const char* const kAnimalParticle = "love.plist";
constexpr int kParticleZ = 1000;
constexpr int kAnimalParticleZ = 10;
constexpr float kIdleSoundEvery = 15.0f;
constexpr float kStarHintEvery = 5.0f;
constexpr float kFingerBelowStar = 10.0f;
// The animal answers a tap once per this; its voice line once per the second.
constexpr long kAnimalClickMs = 1500;
constexpr long kAnimalVoiceMs = 17000;

}  // namespace

engine::Node* P009_Line::createSceneNode(void* parameter) {
    return createWithParameter<P009_Line>(parameter);
}

// The pointer is itself the number and is never followed. A null parameter reads as 0 and gives
// picture 1, and a number past the end gives the last picture. The comparison is done before
// narrowing to int, so a huge value is clamped and not cut short.
int P009_Line::pictureNumberOf(void* parameter) {
    const intptr_t number = reinterpret_cast<intptr_t>(parameter);
    if (number < 1) return 1;
    if (number > kPictures) return kPictures;
    return static_cast<int>(number);
}

// Picture 3 gives "game/json/p009_003.json". Both the registration above and init use this
// function, so the layout read ahead is the one the scene opens.
std::string P009_Line::getLayoutFile(void* parameter) {
    char file[32];
    std::snprintf(file, sizeof file, "game/json/p009_%03d.json", pictureNumberOf(parameter));
    return file;
}

// The last picture has ten stars, the others nine. The number has to fit the layout: buildLines
// makes init fail if a star up to this count is missing.
int P009_Line::starCountOf(void* parameter) {
    return pictureNumberOf(parameter) == kPictures ? 10 : 9;
}

QZSprite* P009_Line::getStarSprite(int number) const {
    if (!_layout || number < 1) return nullptr;
    char name[16];
    std::snprintf(name, sizeof name, "line%03d", number);
    return _layout->getSubSprite(name);
}

// A star's position is in its parent's space, which need not be the layout's, so it goes through
// world space. A missing star gives the zero point.
engine::Vec2 P009_Line::starPoint(int number) const {
    QZSprite* star = getStarSprite(number);
    if (!star || !star->getParent()) return engine::Vec2();
    return _layout->convertToNodeSpace(star->getParent()->convertToWorldSpace(star->getPosition()));
}

// ---------------------------------------------------------------- set-up

bool P009_Line::init() {
    if (!PBase::init()) return false;
    _starCount = starCountOf(_sceneParameter);
    initSceneJson(getLayoutFile(_sceneParameter).c_str());
    if (!_layout) return false;

    _animal = _layout->getSubSkeleton("animal");
    // Faded out here and left in place; endCompletion fades it in as the reward.
    if (_animal) _animal->runActionFadeOut(0.01f);

    // The sky takes touches without moving: a sparkle under the finger.
    _layout->setOnTouchAble([this](engine::Node*, QZTouchEvent* event) {
        playTouchParticle(event);
        return true;
    });
    _layout->setOnWillMoveTo([this](engine::Node*, QZTouchEvent* event) {
        playTouchParticle(event);
        return false;
    });
    _layout->setTouchSwallowsTouches(false);
    _layout->noClickMoveEffect();

    return buildLines();
}

bool P009_Line::buildLines() {
    // Every star is checked before any step is queued, which is why addLines and closeLines use
    // the star sprites without testing them.
    for (int i = 1; i <= _starCount; ++i) {
        if (!getStarSprite(i)) {
            engine::Log::print(kTag, "%s: %s line%03d", "P009_Line::init", "the layout has no star", i);
            return false;
        }
    }
    // If kLinesPerStep were 4, nine stars would give the batches 1 to 4, 5 to 8 and 9 alone. The
    // batches have to run in the order queued, since each one continues the list the last one
    // left.
    for (int from = 1; from <= _starCount; from += kLinesPerStep) {
        const int to = std::min(_starCount, from + kLinesPerStep - 1);
        Loading::runBehindCurtain(this, [this, from, to] { addLines(from, to); });
    }
    // The sheet makes its render target and draws a first pass: a step of its own.
    Loading::runBehindCurtain(this, [this] { closeLines(); });
    return true;
}

void P009_Line::addLines(int from, int to) {
    // A line missing before these would break the ring.
    if (static_cast<int>(_lines.size()) != from - 1) return;
    for (int i = from; i <= to; ++i) {
        QZSprite* star = getStarSprite(i);
        QZSprite* next = getStarSprite(i == _starCount ? 1 : i + 1);
        for (QZSprite* s : {star, next}) {
            s->setLocalZOrder(kStarZ);
            // The last line hides star 1 once more, so closeLines may show it only after all
            // batches are done.
            s->setVisible(false);
        }
        LineLayer* line = LineLayer::create(star, next);
        if (!line) {
            engine::Log::print(kTag, "%s: %s %d", "P009_Line::init", "no line from star", i);
            return;
        }
        line->setLineIndex(i);
        line->setLineCompletedCallBack(
            [this](engine::Node* node, QZTouchEvent* event) { onLineCompleted(node, event); });
        star->getParent()->addChild(line, kLineZ);
        // Links the previous line to this one, across batch borders too. The link from the last
        // line to the first is left to closeLines.
        if (!_lines.empty()) _lines.back()->setNextLine(line);
        _lines.pushBack(line);
    }
}

void P009_Line::closeLines() {
    // With a line missing the ring is not closed and star 1 is neither shown nor armed.
    if (static_cast<int>(_lines.size()) != _starCount) return;
    _firstLine = _lines.front();
    _lines.back()->setNextLine(_firstLine);
    _lines.back()->setIsFinalLine(true);
    shareLinePictures();

    QZSprite* first = getStarSprite(1);
    first->setVisible(true);
    first->setClickAble(true);
    first->setOnTouchAble(
        [this](engine::Node* node, QZTouchEvent* event) { return onFirstStarTouchAble(node, event); });
}

void P009_Line::shareLinePictures() {
    // Sizes are gathered in line order, because the index given to setSheet below must name the
    // same entry in this list.
    std::vector<engine::Size> sizes;
    for (LineLayer* line : _lines)
        sizes.emplace_back(static_cast<float>(line->getRender()->getPixelsWide()),
                           static_cast<float>(line->getRender()->getPixelsHigh()));
    // Without the sheet every line keeps drawing into its own picture.
    LineSheet* sheet = LineSheet::create(sizes);
    if (!sheet) return;
    // The sheet serves the lines and is not shown itself. As a child of the layout it lives as
    // long as the layout does.
    sheet->setVisible(false);
    _layout->addChild(sheet);
    for (size_t i = 0; i < _lines.size(); ++i) _lines.at(i)->setSheet(sheet, i);
}

std::vector<std::string> P009_Line::getFirstTouchPictures() {
    return {kFirstStarLitFile, LineLayer::kStarEmptyFile, LineLayer::kStarFullFile};
}

void P009_Line::onEnterTransitionDidFinish() {
    // The first touch comes with the scene's first frames: its pictures are decoded on the workers
    // from now, held for the scene, ahead of the play's pictures that the scene base feeds them
    // after its release of unused resources.
    if (PLoader::isScenePreloadsEnabled()) _laterPictures.preload(getFirstTouchPictures());
    PBase::onEnterTransitionDidFinish();
    QZSprite* first = getStarSprite(1);
    if (_finger && first && first->getParent()) {
        QZSprite* finger = _finger->getFingerSprite();
        const engine::Vec2 world = first->getParent()->convertToWorldSpace(first->getPosition());
        // The 10 units are taken off in world space, before the point is converted for the
        // finger's layer.
        finger->setPosition(_finger->convertToNodeSpace(world - engine::Vec2(0, kFingerBelowStar)));
        finger->runAction(engine::FadeIn::create(0.5f));
        finger->runAction(engine::RepeatForever::create(engine::Blink::create(1.0f, 2)));
    }
    runActionRepeatForever(kIdleSoundEvery, [] { Common::playSound(kSoundIdle); });
}

void P009_Line::playTouchParticle(QZTouchEvent* event) {
    if (!event || !event->touch || !_layout) return;
    const engine::Vec2 at = _layout->convertToNodeSpace(event->touch->getLocation());
    // Touch begin and every move each start a sparkle, so a drag makes many; removing them when
    // finished keeps them from piling up in the layout.
    if (engine::ParticleSystem* sparkle = PUtils::playParticle(kTouchParticle, _layout, at, kParticleZ, -1))
        sparkle->setAutoRemoveOnFinish(true);
}

// ---------------------------------------------------------------- the lines

bool P009_Line::onFirstStarTouchAble(engine::Node* /*node*/, QZTouchEvent* /*event*/) {
    QZSprite* second = getStarSprite(2);
    // The visible second star doubles as the mark that the game has begun: later touches on star 1
    // are accepted but change nothing.
    if (!second || second->isVisible() || !_firstLine) return true;
    Common::playSound(kSoundFirstStar);
    getStarSprite(1)->loadSpriteTexture(kFirstStarLitFile, false, true);
    second->setVisible(true);
    PUtils::playNodeScaleAni(second, 2, 1.5f);
    _firstLine->setIsDrawedAble(true);
    _firstLine->setNewLightStarIntoLine(_firstLine->getStar1());
    // The finger has done its work once the first star is touched.
    stopMoveFingerTips();
    return true;
}

void P009_Line::onLineCompleted(engine::Node* node, QZTouchEvent* /*event*/) {
    auto* line = dynamic_cast<LineLayer*>(node);
    if (!line) return;
    Common::playSound(kSoundLine);
    ++_completedLines;
    const int index = line->getLineIndex();
    if (index == 2) setProgressStarNum(1, true, true);
    if (index == 5) setProgressStarNum(2, true, true);
    if (index == _starCount) {
        // Whatever came before, the closing line gives the third star.
        setProgressStarNum(3, true, true);
        runCompletion();
        return;
    }
    restartStarHint();
}

void P009_Line::restartStarHint() {
    // Each finished line starts the wait from zero. Without the stop, one more endless timer would
    // run after every line.
    stopActionByTag(kActionTagStarHint);
    if (QZSprite* star = getStarSprite(_completedLines + 2)) PUtils::stopNodeScaleAction(star);
    engine::Action* hint = engine::RepeatForever::create(
        engine::Sequence::create(engine::DelayTime::create(kStarHintEvery), engine::CallFunc::create([this] {
                                     // Past the last star the closing line to the first is pending: nothing
                                     // pulses.
                                     if (QZSprite* star = getStarSprite(_completedLines + 2))
                                         PUtils::playNodeScaleAni(star, 2, 1.5f);
                                 })));
    hint->setTag(kActionTagStarHint);
    runAction(hint);
}

// ---------------------------------------------------------------- the completion run

void P009_Line::runCompletion() {
    Common::playSound(kSoundCompleted);
    // The spark is the completion sparkle itself, which stays until the run removes it.
    _spark = PUtils::playParticle(kSparkParticle, _layout, starPoint(1), kParticleZ, -1);
    if (!_spark) {
        // Without its picture the run keeps its timing on an invisible node.
        _spark = engine::Node::create();
        _spark->setPosition(starPoint(1));
        _layout->addChild(_spark, kParticleZ);
    }
    // The spark already sits on star 1, so the first leg leads to star 2.
    runSparkLeg(2);
}

// Leg k goes from star k - 1 to star k, each leg starting the next when it arrives. With nine
// stars, legs 2 to 9 follow the figure, leg 10 returns to star 1, and k = 11 ends the run.
void P009_Line::runSparkLeg(int k) {
    if (k > _starCount + 1) {
        endCompletion();
        return;
    }
    const engine::Vec2 from = starPoint(k - 1);
    const engine::Vec2 to = starPoint(k > _starCount ? 1 : k);
    _spark->stopAllActions();
    // Time is distance divided by kSparkSpeed, so the spark keeps one pace on short and long legs.
    _spark->runAction(engine::Sequence::create(engine::MoveTo::create(from.distance(to) / kSparkSpeed, to),
                                               engine::CallFunc::create([this, k] { runSparkLeg(k + 1); })));
}

void P009_Line::endCompletion() {
    for (LineLayer* line : _lines) {
        line->runActionFadeOut(1.5f, 0.5f);
        line->setCompletedStarFadeOut();
    }
    Common::playSound(kSoundFigureFades);
    if (_spark) {
        _spark->removeFromParentAndCleanup(true);
        // The removed node may be freed, so the plain pointer is cleared with it.
        _spark = nullptr;
    }
    PUtils::playParticelFromNodeCenter(kRevealParticle, _layout, kParticleZ, -1);
    // Without an animal there is nothing to wait for, and Next must still appear or the scene
    // could not be finished.
    if (!_animal) {
        showNextButton(true, 0);
        return;
    }
    _animal->runActionFadeIn(1.5f, 0.5f);
    // The animal starts to pulse at 0.5 s; at 0.5 + 1.5 = 2 s Next appears and the animal takes
    // clicks. These waits use the same two numbers as the fade-in above, so change them together.
    runAction(engine::Sequence::create(
        engine::DelayTime::create(0.5f),
        engine::CallFunc::create([this] { PUtils::playNodeScaleAniWithMaxScale(_animal, 2, 1, 1.03f); }),
        engine::DelayTime::create(1.5f), engine::CallFunc::create([this] {
            showNextButton(true, 0);
            _animal->noClickMoveEffect();
            _animal->setOnClick(
                [this](engine::Node* node, QZTouchEvent* event) { onAnimalClick(node, event); });
        })));
}

void P009_Line::onAnimalClick(engine::Node* node, QZTouchEvent* /*event*/) {
    if (!QZUtils::canClick("clickanimal", kAnimalClickMs)) return;
    // Asked only after the first limit has let the tap through. Taps at 0, 2 and 18 s all get the
    // particles and the pulse, but the voice plays at 0 and 18 s.
    if (QZUtils::canClick("playClickAnimal", kAnimalVoiceMs)) Common::playSound(kSoundAnimal);
    PUtils::playParticelFromNodeCenter(kAnimalParticle, node, kAnimalParticleZ, -1);
    PUtils::playNodeScaleAniWithMaxScale(node, 1, 1.5f, 1.03f);
}

void P009_Line::onClickNextButton(engine::Node* node, QZTouchEvent* event) {
    PBase::onClickNextButton(node, event);
    showStarDialogAtOnce(kDiySaveNone, nullptr);
}
