#pragma once
// The star counter every scene shows in its interface layer. It owns the star total, persisted in
// the user-default store under "star": adding stars stores and flushes the new total and posts
// "heartChanged", on which every counter in a scene redraws. Built from "game/json/starnumbers.json"
// (the label "num" only gives the number's place; the sprite "star" is the target of flying stars).
// Main thread only.

#include "framework/layout/QZLayerJson2x.h"

namespace engine {
class Label;
}

class Star : public QZLayerJson2x {
  public:
    static constexpr const char* kLayoutFile = "game/json/starnumbers.json";
    static constexpr const char* kFontFile = "fonts/numbers.fnt";
    static constexpr const char* kTotalKey = "star";
    static constexpr const char* kChangedNotification = "heartChanged";
    static constexpr const char* kParticleFile = "particles/heartui.plist";
    static constexpr int kNumberZOrder = 100;
    static constexpr int kParticleZOrder = 1000;

    // Anchored at its middle (used for positioning). Autoreleased; null (logged) when the layout
    // cannot be read.
    static Star* create();

    // The stored total; 0 when none is stored, and 0 with a log line when the stored text is damaged.
    static int getTotalStar();
    // Stores total + n (kept within 0 ... INT_MAX), flushes, and posts "heartChanged".
    static void addStar(int n);

    // The particle effect on the sprite "star", in that sprite's parent.
    void playParticle();
    // Shows the stored total.
    void refreshNumber();

    engine::Label* getNumberLabel() const { return _number; }
    engine::Node* getStarSprite() const;

    void onEnter() override;
    void onExit() override;

  private:
    bool setUp();

    engine::Label* _number = nullptr;  // child of the "num" label's parent
};
