#pragma once
// The screenshot viewer built from a second-dialect layout inside a modal dialog: the picture
// fills the layout node "pic", the node "mainLayer" stretches so that "pic" takes the picture's
// aspect ratio (its "close" and "button..." nodes keep their shape), and the layout's timelines
// "aniFlash", "aniShow" and "aniClose" replace the dialog's own show and close animations. Always
// removed 0.1 s after its close animation. Main thread only.

#include <functional>

#include "components/YQModalDialog.h"

namespace engine {
class Texture2D;
}
class QZLayerJson2x;
class QZSprite;

class YQSnapshotLayerJson : public YQModalDialog {
  public:
    using ClickCallback = std::function<void(engine::Node*, QZTouchEvent*)>;

    // A viewer of `texture` added to `parent` (the running scene when null) at `zOrder` and shown
    // with the zoom animation; null (logged) when the layout or the picture is unusable.
    static YQSnapshotLayerJson* snapShow(const char* layoutFile, engine::Texture2D* texture,
                                         engine::Node* parent, int zOrder);
    // The same for the picture of an image file, on the running scene.
    static YQSnapshotLayerJson* snapShow(const char* layoutFile, const char* imageFile);
    // Autoreleased; null when init fails.
    static YQSnapshotLayerJson* create(const char* layoutFile, engine::Texture2D* texture);

    // False (logged) for a null texture, a layout that cannot be read or one without "pic".
    virtual bool init(const char* layoutFile, engine::Texture2D* texture);
    using YQModalDialog::init;

    // Every framework node named "button..." gets a press opacity of 128 and `callback` as its
    // click; one with children takes touches over itself and its first child's box (world space).
    void setOnButtonClick(const ClickCallback& callback);
    // Sets the text of the layout label `labelName`; a missing label is logged.
    void setButtonLabelString(const char* labelName, const char* text);
    QZLayerJson2x* getLayerJson() const { return _layout; }
    QZSprite* getPictureSprite() const { return _picture; }

    // The close callback, then the click callback with the "close" node and no event.
    void doEventClosed() override;
    // "aniFlash", then the mask fades in over the length of "aniShow" while "aniShow" plays.
    void doShowAnimation(int type) override;
    // The mask fades out over the length of "aniClose" while "aniClose" plays.
    void doCloseAnimation(int type) override;
    // The timelines drive the mask and the end of the dialog, so these two steps do nothing.
    void doShowMaskLayer() override {}
    void doCloseHide() override {}

  private:
    // Stretches "mainLayer" (and un-stretches its "close" and "button..." nodes) to the picture's
    // aspect, then fits the "bg" sprite into the visible area.
    void fitToPicture(float pictureWidth, float pictureHeight);

    QZLayerJson2x* _layout = nullptr;  // the dialog's content
    QZSprite* _picture = nullptr;      // a child of "pic"
    ClickCallback _onClick;
};
