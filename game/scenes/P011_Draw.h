#pragma once
// The colouring drawing (game 19): the chosen picture's three regions, each a colouring layer,
// painted with hue pens from a side list ("P011_draw_", the last six cells step their hue round
// the rainbow while they paint), by a colour tool or by a pen dragged out of the list, and
// cleaned with an eraser. Every stroke goes to all three layers; a region counts as coloured
// once at least half of its canvas, read back from the render texture, is painted. The first
// Next press slides in the glitter-box list ("P011_box_") for patterns, unless the Java side
// answers "KFTT" to action 26; the next press hands the painted layers and the stars to the show
// (game 20) through two queued commands. Main thread only.

#include <map>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/math/Vec2.h"
#include "engine/render/Image.h"
#include "game/shell/PBase.h"

class DrawLayer;
class QZCanvas;
class QZPenHue;
class QZScrollLayer;
class QZSkeletonAnimation;
class QZSprite;
class ScrollItem;
class ScrollLayer;

class P011_Draw : public PBase {
  public:
    static constexpr int kPictures = 6;
    static constexpr int kRegions = 3;
    // The steps behind the curtain after the layers': the pen's stamp, its eraser's, then each
    // composition.
    static constexpr int kWarmSteps = 5;
    static constexpr const char* kColourList = "P011_draw_";
    static constexpr int kColourCells = 12;
    static constexpr const char* kBoxList = "P011_box_";
    static constexpr int kBoxCells = 6;
    static constexpr const char* kColourToolFile = "game/03_minigame/p011/gradual/001.png";
    static constexpr const char* kBoxSkeleton = "game/skeleton/p011/box";
    static constexpr const char* kTakeFile = "game/03_minigame/p011/take.png";
    // The Java side's answer to action 26 that skips the box stage.
    static constexpr int kActionBoxStage = 26;
    static constexpr const char* kSkipBoxAnswer = "KFTT";
    static constexpr long kNextDebounceMs = 2500;
    // A region counts as coloured at this blank share of its canvas or below.
    static constexpr float kDoneBlankShare = 0.5f;
    static constexpr int kTagToolShown = 5777;
    static constexpr int kTagToolTouching = 5594;
    static constexpr int kTagErasing = 5593;
    enum Stage { kStageColour = 0, kStageBoxSliding = 1, kStageBox = 2 };

    // The scene parameter as a picture number: 1 ... 6, null and other values clamped into it.
    static int pictureNumberOf(void* parameter);
    static engine::Node* createSceneNode(void* parameter);
    // The layout of the picture the parameter stands for.
    static std::string getLayoutFile(void* parameter);

    GameNumber getGameNumber() override { return GameP011Draw; }
    bool init() override;
    void onEnterTransitionDidFinish() override;
    // What the taps and strokes load: both lists' cells (the box list is made at Next), the
    // pens' and tools' pictures, the box stage's patterns and eraser, the effects' pictures.
    std::vector<std::string> getLaterPictures() override;
    void onClickNextButton(engine::Node* node, QZTouchEvent* event) override;
    // Queues the painted layers and the stars for the show, then leaves for it.
    void gotoNextScene();

    // Every layer's canvas takes a new hue pen of the cell's icon, `size` its pen size.
    void onSelectScrollItemAfter(ScrollItem* cell, float size);
    void onDrawingColorCallBack(engine::Node* node);
    // Stars and Next from the number of coloured regions.
    void setGameStarNum();

    // --- the lists ---
    bool onScrollLayerTouchAble(engine::Node* node, QZTouchEvent* event, QZScrollLayer* list);
    bool onScrollLayerMovingCollision(engine::Node* node, QZTouchEvent* event, QZScrollLayer* list);
    void onScrollLayerTouchEnded(engine::Node* node, QZTouchEvent* event, QZScrollLayer* list);
    void onScrollItemDragOutCallBack(engine::Node* node, QZTouchEvent* event, QZScrollLayer* list);
    void onScrollItemBoxDragOutCallBack(engine::Node* node, QZTouchEvent* event, QZScrollLayer* list);
    void onClickScrollItemCallBack(engine::Node* node, QZTouchEvent* event, QZScrollLayer* list);
    void onClickBoxScrollItem(engine::Node* node, QZTouchEvent* event, QZScrollLayer* list);
    void onFailedSelectItemCallBack(engine::Node* node, QZTouchEvent* event, QZScrollLayer* list);
    void onScrollBoxLayerShowEndedCallBack(engine::Node* node, QZTouchEvent* event, QZScrollLayer* list);

    // --- the tools ---
    bool onColorToolTouchAble(engine::Node* node, QZTouchEvent* event);
    bool onColorToolWillMoveTo(engine::Node* node, QZTouchEvent* event);
    void onColorToolTouchEnded(engine::Node* node, QZTouchEvent* event);
    bool onBoxToolTouchAble(engine::Node* node, QZTouchEvent* event);
    bool onEarseTouchAble(engine::Node* node, QZTouchEvent* event);
    bool onEarseWillMoveTo(engine::Node* node, QZTouchEvent* event);
    void onEarseTouchEnded(engine::Node* node, QZTouchEvent* event);

    int getPictureNumber() const { return pictureNumberOf(_sceneParameter); }
    int getStage() const { return _stage; }
    ScrollLayer* getList() const { return _list; }
    const std::vector<engine::RefPtr<DrawLayer>>& getDrawLayers() const { return _drawLayers; }
    QZSprite* getColourTool() const { return _colourTool; }
    QZSkeletonAnimation* getBox() const { return _box; }
    QZSprite* getEraser() const { return _eraser; }

    // The lists' first-show hints play once a run of the app; tests start a new run.
    static void resetFirstShowForTests() { s_colourHint = s_boxHint = true; }

  private:
    void initScrollLayer();
    // Queues the regions' colouring layers, one a frame behind the curtain (each makes its render
    // targets, which on llvmpipe made the three together the longest frame of the change); at once
    // for a scene built outside a change.
    void initDrawLayer();
    // The colouring layer of region `k` (1-based), added to the layout and to _drawLayers.
    void addDrawLayer(int k);
    // Stamps the layers' pen once, as an eraser or not, off screen (behind the curtain); the
    // first call makes the scratch canvas.
    void warmPenStamps(bool eraser);
    // The side of the canvas the pens are warmed in.
    static constexpr float kWarmCanvasSide = 64;
    ScrollLayer* makeList(const char* prefix, int count, bool* hint, bool box);
    void setToolVisibleAndPutNewPen(ScrollItem* cell, QZSprite* tool, bool pulse);
    void setBoxSkeletonVisible(ScrollItem* cell, QZSkeletonAnimation* box, bool pulse);
    void setToolFadeOut(QZSprite* tool);
    void setSkeletonFadeOut(QZSkeletonAnimation* box);
    void onScrollColorDragOutCallBack(ScrollItem* cell, QZTouchEvent* event);
    void showBoxSkin(QZSkeletonAnimation* box, int index);
    void setPatternOfAll(const std::string& iconFile);
    void startPatternStage();
    void playFingerHint();
    static QZPenHue* penOf(DrawLayer* layer);
    // Whether at least half of the layer's canvas is painted, from its pixels read back (once per
    // change of the picture). True for a layer already counted.
    bool isHalfPainted(DrawLayer* layer);

    ScrollLayer* _list = nullptr;        // child of the layout: the current stage's list
    ScrollLayer* _colourList = nullptr;  // child of the layout
    std::vector<engine::RefPtr<DrawLayer>> _drawLayers;
    engine::RefPtr<QZCanvas> _warmCanvas;  // while the pens and compositions are warmed
    // Each canvas's picture version at its last read-back, by layer.
    std::map<const DrawLayer*, unsigned long> _measuredVersions;
    // Each layer's canvas read back into a picture kept for the scene: a new one per measure was
    // a fresh allocation the size of the canvas, paged in and turned the right way up each time.
    std::map<const DrawLayer*, engine::RefPtr<engine::Image>> _readBacks;
    QZSprite* _eraser = nullptr;  // in the layout
    int _stage = kStageColour;
    QZSprite* _colourTool = nullptr;      // child of the layout
    QZSkeletonAnimation* _box = nullptr;  // child of the layout
    static bool s_colourHint;
    static bool s_boxHint;
};
