#pragma once
// A push button: an image view (keep content size on) with an optional title label, a click
// animation, an idle animation repeated forever, a click sound and a press-and-drag squash.
//
// Every animation scales relative to the scale saved when the button finished entering the scene
// (QZBase::saveCurrentScale): the saved X scale horizontally, the saved Y scale vertically. The
// actions carry the tags below so that they can be found and stopped. Main thread only.

#include <string>

#include "engine/math/Color.h"
#include "framework/nodes/QZSpriteImageView.h"

namespace engine {
class Action;
class FiniteTimeAction;
class Label;
}  // namespace engine

class QZButton : public QZSpriteImageView {
  public:
    // 0: none; 1: a scale pop on each click (a click during the pop is dropped entirely);
    // 2: squash while the finger is on the button, spring back when it leaves or lifts (the
    // button is made move-able to receive the drag and never moves).
    using ClickAniType = int;
    // 0: none; 1: a triple pop every 5 s; 2: breathing to 0.8 and back (1 s each);
    // 3: alternate squash (0.95, 1) / (1, 0.95) (1 s each).
    using NormalAniType = int;

    static constexpr int kTagClickPop = 6387;
    static constexpr int kTagNormalAni = 6388;
    static constexpr int kTagJump = 6389;
    static constexpr int kTagPressSquash = 6390;
    static constexpr int kTagSpringBack = 6391;

    // Class-wide defaults for buttons constructed afterwards (0, 0 and "" at start).
    static void setDefaultClickAniType(ClickAniType type) { s_defaultClickAniType = type; }
    static void setDefaultNormalAniType(NormalAniType type) { s_defaultNormalAniType = type; }
    static void setDefaultClickSoundName(const char* name) { s_defaultClickSoundName = name ? name : ""; }
    static ClickAniType getDefaultClickAniType() { return s_defaultClickAniType; }
    static NormalAniType getDefaultNormalAniType() { return s_defaultNormalAniType; }
    static const std::string& getDefaultClickSoundName() { return s_defaultClickSoundName; }

    // initWithFile(file, true); a missing image still gives a button. Autoreleased; null only when
    // the initialisation fails.
    static QZButton* create(const char* file);
    // A button without an image.
    static QZButton* create();

    QZButton();

    // --- touch handling (the mix-in fires these) ---
    // Type 1: the pop first; a refused pop drops the click (no sound, no callback). Then the click
    // sound (when named) and the click callback.
    void doEventClick(engine::Node* node, QZTouchEvent* event) override;
    // Type 2: the squash starts, then the mix-in decides; a refused touch undoes the squash at once.
    bool doEventTouchAble(engine::Node* node, QZTouchEvent* event) override;
    // Type 2: squash on coming back in, spring back on leaving; the will-move-to callback still
    // fires, and the answer is always false (the button never moves).
    bool doEventWillMoveTo(engine::Node* node, QZTouchEvent* event) override;
    // Type 2 while pressed: the release spring-back, then the idle animation again.
    void doEventTouchEnded(engine::Node* node, QZTouchEvent* event) override;

    // --- animation types ---
    virtual ClickAniType getClickAniType() const { return _clickAniType; }
    virtual NormalAniType getNormalAniType() const { return _normalAniType; }
    // Type 2 makes a running button move-able (never switched off here). Returns this button.
    QZButton* setClickAniType(ClickAniType type);
    // Restarts the idle animation of a running button. Returns this button.
    QZButton* setNormalAniType(NormalAniType type);

    // --- sound ---
    // An effect key (QZUtils::addEffect) played on every accepted click; empty plays nothing.
    virtual const std::string& getClickSoundName() const { return _clickSoundName; }
    virtual void setClickSoundName(const std::string& name) { _clickSoundName = name; }

    // --- animations ---
    // False (nothing started) while a pop still runs; else stops the idle and jump animations, pops
    // and restarts the idle animation.
    bool playClickAniScale();
    // Restarts the idle animation of the current type (type 0 or unknown: none).
    void playNormalAni();
    // Stops the idle animation and bobs up and down forever.
    void playJumpAni();

    // --- title ---
    // An empty, hidden label in the protected node (z-order 1) centred on the current size, made
    // once.
    void checkLabelControl();
    // Visible exactly when the text is not empty (null counts as empty).
    void setTitle(const char* text);
    // Only while the button has no title label: a TTF (respectively system-font) label of that
    // text colour, centred on the current size. A font that cannot be loaded gives no label.
    void setTitle(const char* text, const char* fontFile, float size, const engine::Color3B& color);
    void setTitleSystemFont(const char* text, const char* fontName, float size, const engine::Color3B& color);
    void setTitleFont(const char* fontFile);
    void setTitleColor(const engine::Color3B& color);
    // TTF titles take whole sizes (truncated); system-font titles take it as given.
    void setTitleFontSize(float size);
    // The title label or null; owned by the protected node.
    engine::Label* getTitleControl() const { return _titleLabel; }

    // The saved scale, then the idle animation; type 2 makes the button move-able.
    void onEnterTransitionDidFinish() override;
    // A button leaving mid-animation gets its saved scale back, so that the next entering does not
    // save a squashed or popped scale.
    void onExit() override;

    // Tests: the class defaults back to 0, 0 and "".
    static void resetDefaultsForTests();

  private:
    // A scale action to (x, y) times the saved scale.
    engine::FiniteTimeAction* scaleTo(float seconds, float x, float y) const;
    engine::FiniteTimeAction* scaleTo(float seconds, float s) const { return scaleTo(seconds, s, s); }
    void stopTagged(int tag);
    void runTagged(engine::Action* action, int tag);
    bool runsTagged(int tag) const;
    void startSquash();
    void addTitleLabel(engine::Label* label);

    static ClickAniType s_defaultClickAniType;
    static NormalAniType s_defaultNormalAniType;
    static std::string s_defaultClickSoundName;

    engine::Label* _titleLabel = nullptr;  // a child of the protected node
    ClickAniType _clickAniType;
    NormalAniType _normalAniType;
    std::string _clickSoundName;
    bool _pressed = false;
};
