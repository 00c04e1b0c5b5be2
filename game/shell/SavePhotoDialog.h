#pragma once
// The photo card of a scene's camera button: captures the scene once, at creation, shows the
// picture upright on a card (60 % of the window height) with the app's icon in a corner, and
// offers five buttons: "cancle" (3104, also the back key), "share" (104), "email" (102) and
// "toipad" (110) go to the owner's callback; "togame" (5599) stores the picture in the game's own
// album, at most once per 2.5 s, and flies it into the album icon.
//
// The album: 1024 x 768 PNG files without alpha in the writable folder, named "photos_<n>_" + six
// random letters + ".png", kept in six slots ("photos1" ... "photos6", in turn, reusing an empty
// slot once six are taken) and counted by "photosSum". A failed write changes no key. Main thread;
// the capture runs inside the click. The press reads the photo back and leaves the encode and the
// write to a worker: its keys, and the flight into the album, follow once the file is whole (a
// failed file changes no key and plays nothing).

#include <functional>
#include <string>

#include "engine/base/Ref.h"
#include "game/shell/CraftStore.h"
#include "game/shell/TipDialog.h"

namespace engine {
class RenderTexture;
}
class QZSprite;

class SavePhotoDialog : public TipDialog {
  public:
    static constexpr int kTagClose = 3104;
    static constexpr int kTagShare = 104;
    static constexpr int kTagEmail = 102;
    static constexpr int kTagDeviceAlbum = 110;
    static constexpr int kTagGameAlbum = 5599;
    static constexpr int kPhotoWidth = 1024;
    static constexpr int kPhotoHeight = 768;
    // Presses of "togame" closer together than this count once.
    static constexpr long kSaveDebounceMs = 2500;
    static constexpr const char* kAlbumIconFile = "game/02_main/ui/albumicon.png";
    static constexpr const char* kAppIconFile = "appIcon.png";

    using ClickCallback = std::function<void(engine::Node*, QZTouchEvent*)>;

    // Autoreleased; null (logged) when the layout cannot be loaded, lacks "photo" or "pic", or
    // the capture fails.
    static SavePhotoDialog* create(const char* file, engine::Node* node);
    virtual bool init(const char* file, engine::Node* node);
    using TipDialog::init;
    void onClickOkButton(engine::Node* node, QZTouchEvent* event) override;

    // The engine's visible area of `node` at the view's pixel size, drawn into a render texture
    // that nothing else uses (one kept for the run, QZRenderTargetPool; autoreleased; null on
    // failure). The node is left exactly as it was.
    static engine::RenderTexture* capturePhoto(engine::Node* node);
    void initEvent();
    void onClickButton(engine::Node* node, QZTouchEvent* event);
    // Writes the picture and records it in a slot; true when the file was written. Waits for the
    // file.
    bool savePhotos();
    // The press's store: starts the file, and once it is whole records it in a slot and then runs
    // `done(true)`; a file that could not be written changes no key and gives `done(false)`. False
    // (logged, `done` not called) when the store could not start. A store still under way is
    // finished first. `done` runs on the main thread, at the end of a later frame or from
    // finishPhotoStore().
    bool startPhotoStore(const std::function<void(bool stored)>& done);
    // Waits for a store under way and delivers its outcome now.
    void finishPhotoStore();
    bool isStoringPhoto() const;
    void playPhotoIntoAlbumAni();

    void setClickButtonEndCallBack(const ClickCallback& callback) { _onClickEnd = callback; }
    void doEventClickButtonEndCallBack(engine::Node* node, QZTouchEvent* event) {
        if (_onClickEnd) _onClickEnd(node, event);
    }

    // The slot (1 ... 6) of the photo after `photosSoFar` photos: 1, 2, ..., 6, 1, ...
    static int slotForPhoto(int photosSoFar);
    // "photos_" + number + "_" + six random letters (QZUtils::randomInt) + ".png".
    static std::string newPhotoFileName(int number);

    engine::RenderTexture* getCard() const { return _card; }
    QZSprite* getPictureSprite() const { return _picture; }
    QZSprite* getAlbumIcon() const { return _albumIcon; }
    float getCapturedWidth() const { return _capturedWidth; }
    float getCapturedHeight() const { return _capturedHeight; }

    ~SavePhotoDialog() override;

  private:
    // The card set-up of init: picture sprite, card, app icon.
    bool initCard(engine::Node* node);
    // A 1024 x 768 render texture for the album's pass (autoreleased; null, logged, on failure).
    static engine::RenderTexture* newAlbumTarget();
    // Draws `node` into `target`, cleared to transparent first, and renders at once.
    static void drawInto(engine::RenderTexture* target, engine::Node* node);
    // Records the whole file `name` in a slot, counted as photo n + 1.
    static void recordPhoto(int n, const std::string& name);

    ClickCallback _onClickEnd;
    float _capturedWidth = 0;
    float _capturedHeight = 0;
    engine::RenderTexture* _card = nullptr;     // child of "pic": the capture itself, as a rule
    engine::RenderTexture* _capture = nullptr;  // retained: its texture is the picture's
    engine::RenderTexture* _album = nullptr;    // retained: the album's pass, cleared by each press
    QZSprite* _picture = nullptr;               // beside "photo", hidden
    QZSprite* _appIcon = nullptr;               // child of "pic"
    QZSprite* _albumIcon = nullptr;             // child of the layout
    engine::RefPtr<CraftStore> _store;          // the last press's, until its outcome is in
};
