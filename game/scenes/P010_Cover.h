#pragma once
// The invitation card, its cover (game 16): the cover of the card chosen inside (game 15) takes a
// lace border, big decorations on its opaque part (never on the photo frame) and a photo in its
// frame, one of three preset pictures or the player's own from the device album or camera, asked
// for in the dialog P010_PopupPhoto. Next, shown once two of the three kinds are done, hands the
// cover panel ("coverpanel") to the posting scene (17) through a P010CoverLayerCommand and the
// star count as a heap int. The scene parameter is a heap Parameter {inside parts, card number}
// (deleted here); without one the card is the first and no inside part is done. No intro talk.
// Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/math/Vec2.h"
#include "game/shell/PBase.h"

namespace engine {
class Image;
class Node;
class RenderTexture;
}  // namespace engine
class DecorSprite;
class QZLayer;
class QZScrollLayer;
class QZSprite;
class ScrollDoubleLayer;

class P010_Cover : public PBase {
  public:
    // {parts done inside 0 ... 5, card number 0 ... 5}.
    using Parameter = std::pair<int, int>;

    static constexpr const char* kLayoutFile = "game/json/p010_cover.json";
    static constexpr const char* kListPrefix = "P010_left2_";
    static constexpr const char* kPictureDir = "game/03_minigame/p010/cover/";
    static constexpr const char* kCoverPanel = "coverpanel";
    static constexpr int kMenuCount = 3;
    static constexpr int kCardCount = 6;
    static constexpr int kLaceCount = 3;
    static constexpr int kInsidePartsMax = 5;
    // The photo frame's user tag: no photo yet, and the player's own picture.
    static constexpr int kNoPhoto = -1;
    static constexpr int kOwnPhoto = 2;
    // Random draws for a decoration's place before it is refused (a cover without an opaque
    // pixel outside the frame would otherwise never yield one).
    static constexpr int kMaxPlaceDraws = 100000;
    static constexpr float kHintRestart = 7;
    static constexpr float kHintRepeat = 10;
    enum Menu { kMenuLace = 0, kMenuDecoration = 1, kMenuPhoto = 2 };
    enum Kind { kKindLace = 0, kKindDecoration = 1, kKindPhoto = 2, kKindCount = 3 };

    static engine::Node* createSceneNode(void* parameter);

    // --- the rules, without a scene ---
    // The progress stars at the start: 2 after more than four inside parts, else 1.
    static int startStars(int insideParts) { return insideParts > 4 ? 2 : 1; }
    // The stars a newly done cover kind brings with `coverDone` kinds done in all: 2 when
    // coverDone + insideParts is 5, 3 above 6, else 0 (nothing new).
    static int starsForDone(int coverDone, int insideParts);
    // The parameter read (and deleted): inside parts and card number clamped to their ranges;
    // null gives {0, 0}.
    static Parameter readParameter(Parameter* parameter);
    static std::string coverPicture(int card);
    // "Shoot%03d" + suffix + ".png" under bg/: the frame (""), its shadow ("_s"), its decoration ("_d").
    static std::string framePicture(int card, const char* suffix);
    // The lace picture of lace `lace` on card `card`: its suffix follows card mod 3 (none, "_a", "_b").
    static std::string lacePicture(int card, int lace);
    static std::string presetPhoto(int photo);

    GameNumber getGameNumber() override { return GameP010Cover; }
    bool init() override;
    // The item cells of every category, which a category tap builds, the laces of the card's
    // variant and the pictures of the effects the play emits from code (the scene's own and those
    // the scene base plays for the kinds done), each of which a tap decoded before (a lace of
    // 560 x 420 some 2.5 ms of the frame thread).
    std::vector<std::string> getLaterPictures() override;
    void initSceneJson(const char* file) override;
    void onEnterTransitionDidFinish() override;
    void onClickNextButton(engine::Node* node, QZTouchEvent* event) override;
    void onSnapshotBefore() override;
    void onSnapshotClosed() override;

    // --- the hint ---
    void updateTips();
    // The hint again after `delay` seconds.
    void restartTips(float delay);
    void stopTips();

    // --- the list's hooks ---
    void onMenuClick(engine::Node* node, QZTouchEvent* event, QZScrollLayer* list);
    void onCellClick(engine::Node* node, QZTouchEvent* event, QZScrollLayer* list);
    void onCellTouchEnded(engine::Node* node, QZTouchEvent* event, QZScrollLayer* list);
    void onCancel(engine::Node* node, QZTouchEvent* event, QZScrollLayer* list);

    // --- the three kinds ---
    void changeLace(int lace);
    // 0 and 1 (and any other but 2): the preset picture; 2: the photo source dialog.
    void changePhoto(int photo);
    // Draws `file` into the photo, kept only inside the frame's shape; false (the photo as it
    // was) when the picture cannot be loaded.
    bool changeTexture(const std::string& file);
    // The photo source dialog's answer: the picture file, or null or empty when cancelled. The
    // file is only read. One that cannot be decoded leaves the frame as it was and marks nothing.
    void showCameraCallBack(int tag, const char* path);
    // The answer to hand to the device picker: it reaches this scene while it exists and is
    // dropped afterwards.
    std::function<void(int, const char*)> pictureAnswer();

    // --- big decorations ---
    // A world point on an opaque pixel of the cover outside the frame; false after kMaxPlaceDraws.
    bool getRandomPlace(engine::Vec2* world);
    // At a random place; false (nothing pushed, no sound) when none was found or the stack is full.
    bool addDecorationAtRandom(DecorSprite* decoration);
    // A copy of `object` where it lies, when that is on the cover's opaque part off the frame.
    bool addDecorationByDrop(engine::Node* object);
    void onDecorationTouchEnded(engine::Node* node, QZTouchEvent* event);
    // Null: the newest one.
    void removeDecoration(QZSprite* decoration);
    // The cover mask's alpha at a point of the cover's space; 0 outside it or without a mask.
    int alphaAt(const engine::Vec2& coverPoint) const;
    bool isOnFrame(const engine::Vec2& world) const;

    int getCardNumber() const { return _cardNumber; }
    int getInsideParts() const { return _insideParts; }
    int getMenuIndex() const { return _menuIndex; }
    bool isDone(Kind kind) const { return _done[kind]; }
    int getDoneCount() const;
    QZSprite* getCover() const { return _cover; }
    QZSprite* getLace() const { return _lace; }
    QZSprite* getFrame() const { return _frame; }
    engine::RenderTexture* getPhoto() const { return _photo; }
    QZLayer* getDecorationLayer() const { return _decorations; }
    ScrollDoubleLayer* getList() const { return _list; }

  private:
    void initList();
    // The cover picture's pixels for the decorations' places, decoded again on the frame thread:
    // a frame of its own behind the curtain, at once for a scene built on its own.
    void readCoverMask(const std::string& coverFile);
    void markDone(Kind kind);
    void playMagicOnPhoto();
    // The decoration placed: scale 1, onto the stack, its hooks and effects; false when refused.
    bool acceptDecoration(QZSprite* decoration);
    engine::Vec2 coverPointOf(const engine::Vec2& world) const;

    int _cardNumber = 0;
    int _insideParts = 0;
    int _menuIndex = -1;
    bool _done[kKindCount] = {};
    QZSprite* _cover = nullptr;               // in the layout
    QZSprite* _lace = nullptr;                // in the layout
    QZSprite* _frame = nullptr;               // in the layout
    QZLayer* _decorations = nullptr;          // in the layout
    engine::RenderTexture* _photo = nullptr;  // child of the frame's parent
    ScrollDoubleLayer* _list = nullptr;       // child of the layout
    engine::RefPtr<engine::Image> _mask;
    int _zCounter = 0;
    // Expires with the scene, so a late picker answer finds nobody.
    std::shared_ptr<P010_Cover*> _self;
    bool _hints[kMenuCount + 2] = {true, true, true, true, true};
};
