#pragma once
// One dotted frame of the photo wall. The frame stands where the layout's "line" + three digits
// sprite stood; the photo hung in it is a sprite of the layout beside the frame (one z-order above),
// and the frame's two pins "pin" + three digits + "_a" / "_b" show while it holds one. The dotted
// picture itself stays hidden, blinking only while a loose photo is being carried, yet it takes taps
// (touchable while invisible): a tap on a frame holding a photo opens the photo viewer.
//
// The wall slot "showPhotos" + index says whether the frame holds a photo when it is made; after
// that the scene hangs photos through setHavingPhoto / setHavingPhotos. The frame observes
// kTouchAbleNotification and kTouchEndedNotification while it is in the running scene and drops its
// observers on leaving. Main thread only.

#include "engine/base/Ref.h"
#include "framework/nodes/QZSprite.h"

class DottedSprite : public QZSprite {
  public:
    // Posted by the scene when a loose photo is picked up / released.
    static constexpr const char* kTouchAbleNotification = "touchAblephotos";
    static constexpr const char* kTouchEndedNotification = "touchEndedphotos";
    // Scale of a photo hung in a frame (a 1024 x 768 photo at 164 x 123 points).
    static constexpr float kPhotoScale = 0.16f;
    static constexpr const char* kViewerFile = "game/json/p013photoeframe.json";
    static constexpr int kZViewer = 1000;
    static constexpr int kZParticle = 1000;
    static constexpr int kActionTagBlink = 13001;

    // The picture `file` as frame `index` (1 ... 6). Autoreleased; null when the picture cannot be
    // loaded.
    static DottedSprite* create(const char* file, int index);

    virtual int getItemIndex() const { return _itemIndex; }
    virtual void setItemIndex(int index) { _itemIndex = index; }
    virtual bool getHavingPhoto() const { return _havingPhoto; }
    virtual void setHavingPhoto(bool having) { _havingPhoto = having; }

    bool initWithFile(const char* file, int index);
    using QZSprite::initWithFile;

    // A frame holding a photo gets a sprite of the hung file beside it, in the frame's place at
    // kPhotoScale; a hung name whose file cannot be loaded is logged and the frame counts as empty.
    // Then resetIndexDotted(index).
    void autoAddPhotosInto(int index);
    // Hides the dotted picture; the pins of frame `index` show while the frame holds a photo.
    void resetIndexDotted(int index);
    // Throws the photo hung so far out of the wall (1.2 s, then it is removed), for `photo` to take
    // its place; nothing when the frame holds none or already holds `photo`.
    void removeLastPhotos(QZSprite* photo);
    // The photo hung in the frame (retained by the frame; null: none).
    void setHavingPhotos(QZSprite* photo);
    QZSprite* getHavingPhotos() const { return _photo.get(); }

    // With a photo: the viewer of this frame over the running engine scene.
    void onClickDottedSprite(engine::Node* node, QZTouchEvent* event);
    // A photo is being carried: every empty frame blinks (0.5 s shown, 0.5 s hidden) until it lands.
    void onPhotosTouchAbleSelector(engine::Ref* object);
    void onPhotosTouchEndedSelector(engine::Ref* object);

    void onEnter() override;
    void onExit() override;

  private:
    // The pin of frame `index` with `side` "_a" or "_b" in the layout this frame is part of; null
    // (logged) when the layout has none.
    engine::Node* findPin(int index, const char* side) const;

    int _itemIndex = 0;
    bool _havingPhoto = false;
    engine::RefPtr<QZSprite> _photo;
};
