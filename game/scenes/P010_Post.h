#pragma once
// The invitation card, its posting (game 17): five copies of the finished card lie on the table,
// each with its number on a label, and five mailboxes stand behind them, each showing one of the
// five numbers. The card layers "Panel_1" ... "Panel_5" are filled with the cover by the queued
// P010CoverLayerCommand before the scene arranges them; places and mailbox numbers are shuffled
// on every visit. The player drags every card into the mailbox of its number; after the fifth the
// star dialog opens. The scene parameter is a heap int with the star count (deleted here). No
// intro talk; nothing is saved. Main thread only.

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/math/Vec2.h"
#include "game/shell/PBase.h"

namespace engine {
class Node;
}  // namespace engine
class QZLayer;
class QZSkeletonAnimation;

class P010_Post : public PBase {
  public:
    // One card place, in place order.
    struct Porperties {
        QZLayer* card = nullptr;  // held by the cards list
        float x = 0, y = 0;
        float rotation = 0;
        int zOrder = 0;
        bool posted = false;
        int index = 0;  // the number under which the place was built
    };
    // One mailbox after the shuffle: its skin and the card (user tag) it accepts.
    struct PostPor {
        std::string skin;
        int cardIndex = 0;
    };

    static constexpr const char* kLayoutFile = "game/json/p010_post.json";
    static constexpr const char* kLabelDir = "game/03_minigame/p010/label/";
    static constexpr const char* kFirstTouch = "first";
    static constexpr int kCardCount = 5;
    static constexpr int kTagMouth = 1110;
    static constexpr int kZPlace = 100;
    static constexpr float kCardScale = 0.3f;
    static constexpr float kBackSeconds = 0.5f;

    static engine::Node* createSceneNode(void* parameter);

    // --- the rules, without a scene ---
    // The first mailbox whose key accepts card `value`; 0 when none does.
    static int findPostIndex(const std::vector<PostPor>& keys, int value);
    // The shuffle of the arrangement: for p = 1 ... n - 1, swap with lrand48() % (p + 1).
    template <class T>
    static void shuffle(std::vector<T>& items);
    // The star count the parameter holds (deleted), 0 for none.
    static int readStars(int* parameter);

    GameNumber getGameNumber() override { return GameP010Post; }
    bool init() override;
    void initSceneJson(const char* file) override;
    void onEnterTransitionDidFinish() override;
    void onClickNextButton(engine::Node* node, QZTouchEvent* event) override;
    void onSnapshotBefore() override;
    void onSnapshotClosed() override;

    // Cards and mailboxes, once the commands have run.
    void arrange();
    void doCardAction();
    // The card pulse again in `delay` seconds.
    void restartCardAction(float delay);
    void stopCardAction();
    void updateTips();
    void resetPorperties();

    void onMailboxClick(engine::Node* node, QZTouchEvent* event);
    bool onCardTouchAble(engine::Node* node, QZTouchEvent* event);
    bool onCardWillMoveTo(engine::Node* node, QZTouchEvent* event);
    void onCardTouchEnded(engine::Node* node, QZTouchEvent* event);

    int getStars() const { return _stars; }
    bool isArranged() const { return _arranged; }
    int getDraggedCard() const { return _draggedCard; }
    const std::vector<Porperties>& getPlaces() const { return _places; }
    const std::vector<PostPor>& getKeys() const { return _keys; }
    // Card layer k (1 ... 5) as the layout names it, or null.
    QZLayer* getCard(int k) const;
    // Mailbox i (0 ... 4) in number order, or null.
    QZSkeletonAnimation* getMailbox(int i) const;
    // The mouth (tag 1110) of mailbox i, or null.
    engine::Node* getMouth(int i) const;
    int getPostedCount() const;

  private:
    void setCardsEnabled(bool enabled);

    int _stars = 0;
    bool _arranged = false;
    int _draggedCard = -1;
    // A card other than the last one dragged resets the places at its drag-out.
    bool _resetAsked = false;
    std::vector<engine::RefPtr<QZLayer>> _cards;  // shuffled
    std::vector<Porperties> _places;
    std::vector<engine::RefPtr<QZSkeletonAnimation>> _mailboxes;  // in number order
    std::vector<PostPor> _keys;
};

template <class T>
void P010_Post::shuffle(std::vector<T>& items) {
    for (size_t p = 1; p < items.size(); ++p) {
        const size_t q = static_cast<size_t>(lrand48()) % (p + 1);
        std::swap(items[p], items[q]);
    }
}
