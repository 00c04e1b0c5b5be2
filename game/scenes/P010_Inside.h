#pragma once
// The invitation card, its inside (game 15): an open card whose right page the player designs
// from a two-level side list: the card itself, a lace border, a postmark, a signature written in
// the drawing dialog (P010_Popup) and small decorations stuck on the card's opaque part, away from
// the postmark's and the signature's areas. Next shows with the second part done (one star), the
// fifth gives the second star; Next closes the card with its closing skeleton and opens the cover
// (16) with a heap pair {parts done, card number}, which the cover frees. Nothing is stored.
// Main thread only.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/math/Rect.h"
#include "engine/math/Vec2.h"
#include "framework/skeleton/QZSkeletonData.h"
#include "game/shell/PBase.h"
#include "game/shell/PreloadedPictures.h"

namespace engine {
class Image;
class Sprite;
}  // namespace engine
class DecorSprite;
class QZScrollLayer;
class QZSkeletonAnimation;
class ScrollDoubleLayer;
class ScrollItem;

class P010_Inside : public PBase {
  public:
    static constexpr const char* kLayoutFile = "game/json/p010_inside.json";
    static constexpr const char* kListPrefix = "P010_left_";
    static constexpr const char* kPictureDir = "game/03_minigame/p010/inside/";
    static constexpr const char* kClosingSkeleton = "game/skeleton/p010/card/card";
    static constexpr const char* kClosingAnimation = "aniCardclose";
    static constexpr int kMenuCount = 5;
    // After the enter, when the scene base releases unused resources and queues its later pictures.
    static constexpr float kLaterPicturesDelay = 0.1f;
    static constexpr int kPartCount = 5;
    // Random draws for a tapped decoration's place before the tap is refused.
    static constexpr int kRandomPlaceDraws = 100000;
    // A moved decoration stays only on a pixel at least this opaque; a dropped one needs 1.
    static constexpr int kStayAlpha = 10;
    static constexpr int kZList = 100000;
    // Below the layout's: the slid-out list's check runs before the list is drawn.
    static constexpr int kZOffScreenPanels = -1;
    static constexpr int kZDecorations = 1000;
    static constexpr int kZLeftPage = 1001;
    static constexpr int kZClosing = 1001;
    static constexpr int kZWriteParticle = 1000;
    static constexpr float kHintFirst = 2.5f;
    static constexpr float kHintAgain = 10.0f;
    static constexpr float kHintAfterAction = 7.0f;

    enum Menu { kMenuCard = 0, kMenuLace = 1, kMenuPostmark = 2, kMenuSignature = 3, kMenuDecorations = 4 };
    // The parts done, one flag each, in the order of the menus.
    enum Part { kPartCard = 0, kPartLace = 1, kPartPostmark = 2, kPartSignature = 3, kPartDecorations = 4 };

    // What the cover receives: {parts done 0 ... 5, card number}.
    using CoverParameter = std::pair<int, int>;

    // The parameter is not read.
    static engine::Node* createSceneNode(void* parameter);

    ~P010_Inside() override;

    // --- the rules, without a scene ---
    // "basic/%03d.png" of card `card` (0-based) under the picture folder.
    static std::string cardPicture(int card);
    // "", "_a" or "_b" by card number mod 3.
    static const char* laceSuffix(int card);
    // "lacework/%03d<suffix>.png" of lace `lace` (0-based) on card `card`.
    static std::string lacePicture(int lace, int card);
    // "skin0" and postmark + 1 as one digit.
    static std::string postmarkSkin(int postmark);
    // The closing skeleton's base name for the card: 0 "02b", 1 "03b", 2 "01a", 3 "02a", 4 "03a",
    // 5 "01b"; the first for a number outside them.
    static std::string closingSkeleton(int card);
    // The pen picture `number` (1 ... 5) of the signature dialog.
    static std::string penPicture(int number);
    // What a newly done part earns at `partsDone` parts: Next with one star at two, the second star
    // at five; nothing otherwise.
    struct PartReward {
        bool showNext;
        int stars;
    };
    static PartReward rewardFor(int partsDone);
    // Hands {parts, card} to the cover as a heap pair; a refused change frees it (false).
    static bool gotoCover(int parts, int card);
    // The side list's first-show hints play once per run; tests start each case afresh.
    static void resetFirstShowForTests();

    GameNumber getGameNumber() override { return GameP010Inside; }
    bool init() override;
    // The item cells of every category, which a category tap builds, less the items' own
    // pictures (itemPictures), which follow a batch each; and the effects' pictures
    // (effectPictures), each of which a tap decoded before at its first emission.
    std::vector<std::string> getLaterPictures() override;
    // The pictures the item cells drop onto the card (cards, laces, decorations: up to 440 x 600
    // each). In one batch with the cells' icons their uploads came in two frames together, some
    // 6 MB each; a batch each, they come one after another.
    static std::vector<std::string> itemPictures();
    // The pictures of the effects the play emits from code: the scene's own and those the scene
    // base plays for its parts (the Next button's flash and hint, the progress star's burst).
    static std::vector<std::string> effectPictures();
    // The laces of the card variant `card` mod 3 (the plain ones are item pictures).
    static std::vector<std::string> lacePictures(int card);
    // The talk is over: "P010:007" after 2 s, the list slides in, the first hint after 2.5 s.
    void onNpcTalkEndCallBack() override;
    void onClickNextButton(engine::Node* node, QZTouchEvent* event) override;
    // Once shown, the first card's closing skeleton is read ahead; with the scene base's later
    // pictures, the items' pictures, a batch each.
    void onEnterTransitionDidFinish() override;
    void onSnapshotBefore() override;
    void onSnapshotClosed() override;

    // --- the list's hooks ---
    void onClickMenu(engine::Node* node, QZTouchEvent* event, QZScrollLayer* list);
    void onClickItem(engine::Node* node, QZTouchEvent* event, QZScrollLayer* list);
    void onItemTouchEnded(engine::Node* node, QZTouchEvent* event, QZScrollLayer* list);
    void onCancel(engine::Node* node, QZTouchEvent* event, QZScrollLayer* list);

    // --- the parts ---
    void changeCard(int card);
    // A lace choice, or with -1 the shown lace again with the present card's suffix.
    void changeLace(int lace);
    void changePostmark(int postmark);
    // The left page shows the card's picture again.
    void changeSkeletonAnimation(QZSprite* card);
    // The signature place in world space.
    engine::Vec2 getSignaturePosition() const;
    // Takes `sprite` (already in the layout) as the new signature; the current one only restarts
    // the hint.
    void changeSignature(engine::Sprite* sprite);

    // --- small decorations ---
    // A world point for a decoration: on the card's opaque part and outside both free areas;
    // false after kRandomPlaceDraws misses (or without a card mask).
    bool getRandomPosition(engine::Vec2* world);
    // A decoration of `file` at a random place; null, with nothing pushed and no sound, when no
    // place is found, the card mask cannot be read or the list refuses it.
    DecorSprite* addDecorationAtRandom(const std::string& file);
    // A copy of the dropped `object` in the decoration layer; null when it lies off the card or on
    // a transparent pixel, or the list refuses it.
    QZSprite* addDroppedDecoration(QZSprite* object);
    // Out of the wiggle queue and the list's stack (flung away); null: the newest one.
    void removeDecoration(QZSprite* decoration);
    bool onDecorationTouchAble(engine::Node* node, QZTouchEvent* event);
    void onDecorationTouchEnded(engine::Node* node, QZTouchEvent* event);
    // The card mask's alpha at `point` of the card's space (column x, row height - y - 1); 0
    // outside the card or without a mask.
    int alphaAt(const engine::Vec2& point) const;
    // Whether `world` lies in the postmark's or the signature's area.
    bool isInFreeArea(const engine::Vec2& world) const;

    // --- the hint ---
    void updateTips();
    void restartTips(float delay);
    void stopTips();

    int getMenuIndex() const { return _menuIndex; }
    bool isPartDone(int part) const { return part >= 0 && part < kPartCount && _partsDone[part]; }
    int getPartsDone() const;
    int getCardNumber() const;
    ScrollDoubleLayer* getList() const { return _list; }
    QZSprite* getCard() const { return _card; }
    QZSprite* getLace() const { return _lace; }
    QZSkeletonAnimation* getPostmark() const { return _postmark; }
    QZLayer* getDecorationLayer() const { return _decorations; }
    engine::Sprite* getSignature() const { return _signature; }
    QZSprite* getLeftPage() const { return _leftPage; }
    QZSkeletonAnimation* getClosingSkeleton() const { return _closing; }
    int getMaskVariant() const { return _maskVariant; }
    int getDecorationZ() const { return _zCounter; }

  private:
    void initListAndCard();
    void markPart(int part);
    // Queues the closing skeleton of `card` on the preloader, unless scene preloads are off.
    void preloadClosing(int card);
    // Reads ahead, unless scene preloads are off, the laces a next tap may show: those of the
    // present card's variant, and the shown lace on the other variants.
    void preloadLaces();
    // Reloads the card mask when the card's mod-3 variant changed; false when it cannot be read.
    bool refreshCardMask();
    // Scale 1, onto the list's stack (removed when refused), then wiggle, hooks, particle, sound.
    bool acceptDecoration(QZSprite* decoration);
    engine::Rect worldRectOf(const char* name) const;
    // The dragged object of a cell's gesture and its spent icon leave the scene.
    static void dropDragged(ScrollItem* cell);

    bool _partsDone[kPartCount] = {};
    int _menuIndex = -1;
    ScrollDoubleLayer* _list = nullptr;        // child of the layout
    QZSprite* _card = nullptr;                 // in the layout
    QZSprite* _lace = nullptr;                 // in the layout
    QZSkeletonAnimation* _postmark = nullptr;  // in the layout
    QZLayer* _decorations = nullptr;           // child of the layout
    engine::Sprite* _signature = nullptr;      // in the layout
    engine::RefPtr<engine::Image> _cardMask;   // empty until a decoration needs it
    int _maskVariant = -1;
    QZSprite* _leftPage = nullptr;            // child of the layout, once made
    QZSkeletonAnimation* _closing = nullptr;  // child of the card's parent, after Next
    // The closing skeleton of the card chosen last, read on the preloader's workers and held
    // until Next makes its node (read in the tap, it took most of a frame).
    struct ClosingData {
        std::string skeleton;
        engine::RefPtr<QZSkeletonData> data;
    };
    std::shared_ptr<ClosingData> _closingData;
    PreloadedPictures _itemPictures;
    // The laces of the card's variant other than the plain, and the variants of the lace shown,
    // decoded on the workers while the player chooses: a lace tap on a card of another variant,
    // and a card tap with a lace shown, decoded a lace of 440 x 600 (some 2-3 ms of the frame
    // thread). Replaced when the variant or the lace changes, which also stops the earlier feed.
    std::unique_ptr<PreloadedPictures> _variantLaces;
    int _variantLacesOf = 0;
    std::unique_ptr<PreloadedPictures> _shownLaceVariants;
    int _shownLaceVariantsOf = -1;
    engine::Vec2 _signaturePlace;  // layout space
    int _zCounter = 0;
};
