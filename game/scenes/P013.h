#pragma once
// The photo wall (game 23), opened from the hub's album icon. The photos taken and not yet hung
// (photo slots 1 ... 6) lie on the table at the layout's "plan" + count + "_" + j places; six dotted
// frames hang on the wall. A photo dragged into a frame snaps in, the frame's previous photo is
// thrown away and the store moves the name from the photo slot to the wall slot (deleting the old
// photo's file). A tap on a filled frame opens the photo viewer. No stars, no next button: the
// player leaves with the home button. Main thread only.

#include <vector>

#include "game/shell/PBase.h"

class DottedSprite;
class QZSprite;

class P013 : public PBase {
  public:
    static constexpr const char* kLayoutFile = "game/json/p013.json";
    static constexpr int kZLoosePhoto = 100;
    static constexpr int kZCarriedPhoto = 5000;
    static constexpr int kZParticle = 1000;
    // "touchAblephotos" is posted at most this often (the frames start blinking on it).
    static constexpr long kTouchAblePostMs = 800;
    static constexpr float kHintFirstSeconds = 3;
    static constexpr float kHintEverySeconds = 6;
    static constexpr float kIdleVoiceSeconds = 15;
    static constexpr float kWelcomeSeconds = 2;

    // The parameter is not read.
    static engine::Node* createSceneNode(void* parameter);

    GameNumber getGameNumber() override { return GameP013; }
    bool init() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;

    // Taps on the wall sparkle; the scene base's camera button is hidden.
    void setNodeVisible();
    // The frames, then the loose photos on the table.
    void initPhotos();
    // A loose photo is picked up: it comes upright under the finger above everything.
    bool onPhotosTouchAble(engine::Node* node, QZTouchEvent* event);
    // A loose photo is released: hung in the first frame (1 ... 6) under it, else back on the table.
    void onPhotosTouchEnded(engine::Node* node, QZTouchEvent* event);
    // The idle hint: the last loose photo pulses and the finger shows the way to a frame.
    void showPhotosTips(float elapsed);

    const std::vector<QZSprite*>& getLoosePhotos() const { return _loosePhotos; }
    const std::vector<DottedSprite*>& getFrames() const { return _frames; }

    // The welcome voice plays at the first entry of a run only; tests start a new run.
    static void resetFirstEntryForTests() { s_firstEntry = true; }

  private:
    // The frame whose rectangle holds the photo's position, frames tried 1 ... 6; null for none.
    DottedSprite* findFrameUnder(QZSprite* photo) const;
    void hangPhoto(QZSprite* photo, DottedSprite* frame);
    void returnPhoto(QZSprite* photo);
    void playSparkle(const char* file, const engine::Vec2& parentPoint);

    std::vector<QZSprite*> _loosePhotos;  // children of the layout
    std::vector<DottedSprite*> _frames;   // children of the layout, frame 1 first
    static bool s_firstEntry;
};
