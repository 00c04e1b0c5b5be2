/*
 * Runs a button's idle, jump, click and press animations and manages its title label. Each
 * animation runs under its own tag, so it can be tested for or stopped when another takes over.
 * Scale steps are multiples of the scale saved on entry, which must therefore be saved before an
 * animation changes it. Click type 1 pops on a click; type 2 squashes under the finger and springs
 * back. The label is made on first need and then kept.
 */
#include "framework/nodes/QZButton.h"

#include <initializer_list>
#include <vector>

#include "engine/actions/Actions.h"
#include "engine/render/Label.h"
#include "framework/utils/QZStringsInternal.h"
#include "framework/utils/QZUtils.h"

using engine::Color3B;
using engine::Color4B;
using engine::FiniteTimeAction;
using engine::Label;
using engine::Node;
using engine::Vec2;
using qz::orEmpty;

// The constructor copies these defaults, so a change reaches buttons made later, not those that
// already exist.
QZButton::ClickAniType QZButton::s_defaultClickAniType = 0;
QZButton::NormalAniType QZButton::s_defaultNormalAniType = 0;
std::string QZButton::s_defaultClickSoundName;

namespace {

FiniteTimeAction* sequence(std::initializer_list<FiniteTimeAction*> steps) {
    return engine::Sequence::create(std::vector<FiniteTimeAction*>(steps));
}

}  // namespace

// ---------------------------------------------------------------- creators

QZButton* QZButton::create(const char* file) {
    return engine::createWith<QZButton>([&](QZButton* button) { return button->initWithFile(file, true); });
}

QZButton* QZButton::create() {
    return engine::createAndInit<QZButton>();
}

QZButton::QZButton()
    : _clickAniType(s_defaultClickAniType),
      _normalAniType(s_defaultNormalAniType),
      _clickSoundName(s_defaultClickSoundName) {
    _keepContentSize = true;
}

void QZButton::resetDefaultsForTests() {
    s_defaultClickAniType = 0;
    s_defaultNormalAniType = 0;
    s_defaultClickSoundName.clear();
}

// ---------------------------------------------------------------- entering and leaving

void QZButton::onEnterTransitionDidFinish() {
    QZSpriteImageView::onEnterTransitionDidFinish();
    saveCurrentScale();
    playNormalAni();
    if (_clickAniType == 2) setMoveAble(true);
}

void QZButton::onExit() {
    QZSpriteImageView::onExit();
    // Leaving in mid-animation would let the next entry save an in-between scale, such as 1.2
    // instead of 1, as the new base. One running tag is reason enough to restore both axes.
    for (int tag : {kTagClickPop, kTagNormalAni, kTagJump, kTagPressSquash, kTagSpringBack}) {
        if (runsTagged(tag)) {
            setScaleX(_savedScaleX);
            setScaleY(_savedScaleY);
            break;
        }
    }
}

// ---------------------------------------------------------------- animation types

QZButton* QZButton::setClickAniType(ClickAniType type) {
    _clickAniType = type;
    if (type == 2 && isRunning()) setMoveAble(true);
    return this;
}

QZButton* QZButton::setNormalAniType(NormalAniType type) {
    _normalAniType = type;
    if (isRunning()) playNormalAni();
    return this;
}

// ---------------------------------------------------------------- animations

FiniteTimeAction* QZButton::scaleTo(float seconds, float x, float y) const {
    return engine::ScaleTo::create(seconds, x * _savedScaleX, y * _savedScaleY);
}

void QZButton::stopTagged(int tag) {
    stopActionByTag(tag);
}

void QZButton::runTagged(engine::Action* action, int tag) {
    action->setTag(tag);
    runAction(action);
}

bool QZButton::runsTagged(int tag) const {
    return getActionByTag(tag) != nullptr;
}

void QZButton::playNormalAni() {
    // The old cycle goes first, as two would fight over the scale. A type other than 1, 2 or 3
    // leaves the button without an idle cycle.
    stopTagged(kTagNormalAni);
    FiniteTimeAction* cycle = nullptr;
    switch (_normalAniType) {
        case 1:
            // A wait of 5 s and six steps of 0.1 s make 5.6 s per round, with swings shrinking
            // from 1.2 to 1.1.
            cycle = sequence({engine::DelayTime::create(5.0f), scaleTo(0.1f, 1.2f), scaleTo(0.1f, 1.0f),
                              scaleTo(0.1f, 1.15f), scaleTo(0.1f, 1.0f), scaleTo(0.1f, 1.1f),
                              scaleTo(0.1f, 1.0f)});
            break;
        case 2:
            cycle = sequence({scaleTo(1.0f, 0.8f), scaleTo(1.0f, 1.0f)});
            break;
        case 3:
            // One axis shrinks while the other recovers, so the button sways between narrow and
            // flat every 2 s.
            cycle = sequence({scaleTo(1.0f, 0.95f, 1.0f), scaleTo(1.0f, 1.0f, 0.95f)});
            break;
        default:
            return;
    }
    runTagged(engine::RepeatForever::create(cycle), kTagNormalAni);
}

void QZButton::playJumpAni() {
    if (runsTagged(kTagNormalAni)) stopTagged(kTagNormalAni);
    // The moves +5, -5, -5, +5 add up to 0, so a bob ends where it began. Three bobs of 1.2 s plus
    // the pause make 6.6 s per cycle.
    FiniteTimeAction* bob =
        sequence({engine::MoveBy::create(0.3f, Vec2(0, 5)), engine::MoveBy::create(0.3f, Vec2(0, -5)),
                  engine::MoveBy::create(0.3f, Vec2(0, -5)), engine::MoveBy::create(0.3f, Vec2(0, 5))});
    FiniteTimeAction* cycle = sequence({engine::Repeat::create(bob, 3), engine::DelayTime::create(3.0f)});
    runTagged(engine::RepeatForever::create(cycle), kTagJump);
}

bool QZButton::playClickAniScale() {
    // A pop lasts 0.6 s and then restarts the idle cycle; false meanwhile tells doEventClick to
    // drop the click.
    if (runsTagged(kTagClickPop)) return false;
    if (runsTagged(kTagNormalAni)) stopTagged(kTagNormalAni);
    if (runsTagged(kTagJump)) stopTagged(kTagJump);
    runTagged(sequence({scaleTo(0.1f, 1.2f), scaleTo(0.1f, 1.0f), scaleTo(0.1f, 1.15f), scaleTo(0.1f, 1.0f),
                        scaleTo(0.1f, 1.1f), scaleTo(0.1f, 1.0f),
                        engine::CallFunc::create([this] { playNormalAni(); })}),
              kTagClickPop);
    return true;
}

void QZButton::startSquash() {
    _pressed = true;
    // A spring back still running would pull the scale against the squash.
    stopTagged(kTagSpringBack);
    runTagged(scaleTo(0.1f, 1.1f, 0.8f), kTagPressSquash);
}

// ---------------------------------------------------------------- touch handling

void QZButton::doEventClick(Node* node, QZTouchEvent* event) {
    // A click during a pop is swallowed whole, with no sound and no base handling. Otherwise it is
    // passed on at once, not after the animation.
    if (_clickAniType == 1 && !playClickAniScale()) return;
    if (!_clickSoundName.empty()) QZUtils::playEffect(_clickSoundName.c_str(), false, 1.0f);
    QZSpriteImageView::doEventClick(node, event);
}

bool QZButton::doEventTouchAble(Node* node, QZTouchEvent* event) {
    if (_clickAniType != 2) return QZSpriteImageView::doEventTouchAble(node, event);
    stopTagged(kTagNormalAni);
    startSquash();
    const bool answer = QZSpriteImageView::doEventTouchAble(node, event);
    if (!answer || _touchStopped) {
        // A refused touch gets no touch end, so nothing else would release the squash: undo it
        // before it shows (no frame has run since it started) and give the idle animation back.
        _pressed = false;
        stopTagged(kTagPressSquash);
        setScaleX(_savedScaleX);
        setScaleY(_savedScaleY);
        playNormalAni();
    }
    return answer;
}

bool QZButton::doEventWillMoveTo(Node* node, QZTouchEvent* event) {
    if (_clickAniType != 2) return QZSpriteImageView::doEventWillMoveTo(node, event);
    const bool inside = event && event->touch && containsTouchLocation(event->touch);
    // The pressed flag makes each crossing of the edge act once, however many moves arrive on the
    // same side. A null event or touch counts as outside.
    if (inside && !_pressed) {
        startSquash();
    } else if (!inside && _pressed) {
        _pressed = false;
        stopTagged(kTagSpringBack);
        runTagged(sequence({scaleTo(0.1f, 1.2f), scaleTo(0.1f, 1.0f, 1.0f), scaleTo(0.1f, 1.12f),
                            scaleTo(0.1f, 1.0f), scaleTo(0.1f, 1.05f), scaleTo(0.1f, 1.0f)}),
                  kTagSpringBack);
    }
    QZSpriteImageView::doEventWillMoveTo(node, event);
    // The base class is still told of the move, but its answer is dropped.
    return false;
}

void QZButton::doEventTouchEnded(Node* node, QZTouchEvent* event) {
    if (_clickAniType == 2 && _pressed) {
        stopTagged(kTagSpringBack);
        // The steps add up to 0.54 s; then the idle cycle stopped by the touch starts again.
        runTagged(sequence({scaleTo(0.07f, 1.2f), scaleTo(0.1f, 1.0f, 1.0f), scaleTo(0.08f, 1.1f),
                            scaleTo(0.1f, 1.0f), scaleTo(0.09f, 1.05f), scaleTo(0.1f, 1.0f),
                            engine::CallFunc::create([this] { playNormalAni(); })}),
                  kTagSpringBack);
    }
    QZSpriteImageView::doEventTouchEnded(node, event);
}

// ---------------------------------------------------------------- title

void QZButton::addTitleLabel(Label* label) {
    _titleLabel = label;
    // The centre is worked out once from the present content size; a later change of size is not
    // followed here.
    const engine::Size& size = getContentSize();
    label->setAnchorPoint(Vec2(0.5f, 0.5f));
    label->setPosition(Vec2(size.width * 0.5f, size.height * 0.5f));
    getProtectedNode()->addChild(label, 1);
}

// An empty, hidden label lets the font, colour and size be set before there is any text.
void QZButton::checkLabelControl() {
    if (_titleLabel) return;
    Label* label = Label::create();
    label->setVisible(false);
    addTitleLabel(label);
}

void QZButton::setTitle(const char* text) {
    checkLabelControl();
    const std::string title = orEmpty(text);
    _titleLabel->setString(title);
    // An empty title hides the label but keeps it, along with its font and colour.
    _titleLabel->setVisible(!title.empty());
}

void QZButton::setTitle(const char* text, const char* fontFile, float size, const Color3B& color) {
    // Only makes the first label: with one present, even the hidden one from checkLabelControl,
    // the call changes nothing. When creation fails no label is kept, so a later call can try
    // again.
    if (_titleLabel) return;
    Label* label = Label::createWithTTF(orEmpty(text), orEmpty(fontFile), size, engine::Size(),
                                        engine::TextHAlignment::LEFT, engine::TextVAlignment::TOP);
    if (!label) return;
    label->setTextColor(Color4B(color.r, color.g, color.b, 255));
    addTitleLabel(label);
}

void QZButton::setTitleSystemFont(const char* text, const char* fontName, float size, const Color3B& color) {
    if (_titleLabel) return;
    Label* label = Label::createWithSystemFont(orEmpty(text), orEmpty(fontName), size, engine::Size(),
                                               engine::TextHAlignment::LEFT, engine::TextVAlignment::TOP);
    if (!label) return;
    label->setTextColor(Color4B(color.r, color.g, color.b, 255));
    addTitleLabel(label);
}

void QZButton::setTitleFont(const char* fontFile) {
    checkLabelControl();
    // Edits a copy of the present settings, so the font size and the rest carry over.
    engine::TTFConfig config = _titleLabel->getTTFConfig();
    config.fontFilePath = orEmpty(fontFile);
    _titleLabel->setTTFConfig(config);
}

void QZButton::setTitleColor(const Color3B& color) {
    checkLabelControl();
    _titleLabel->setColor(color);
}

void QZButton::setTitleFontSize(float size) {
    checkLabelControl();
    engine::TTFConfig config = _titleLabel->getTTFConfig();
    // With a font file the size is cut to a whole number, 18.7 to 18; without one it goes to the
    // system font as given.
    if (!config.fontFilePath.empty()) {
        config.fontSize = static_cast<float>(static_cast<int>(size));
        _titleLabel->setTTFConfig(config);
    } else {
        _titleLabel->setSystemFontSize(size);
    }
}
