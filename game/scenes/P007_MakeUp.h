#pragma once
// The make-up room (game 11): the heroine's face fills the screen. Step 1 wipes her freckles away
// with a sponge: the sponge strokes an invisible canvas, and every tenth of a second the freckle
// picture is cut by the canvas into a render texture that dresses the face's "queban" slot. The
// freckles count as cleared from that texture's pixels read back. Steps 2 to 6 paint eyebrows,
// eyeshadow and cheeks into four small render textures on the face, swap lipstick skins and stick
// stickers; after Next the face moves into a photo frame (step 8), the player picks a frame, takes
// a photo, and a second Next ends with the star dialog. Main thread only.

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/math/Rect.h"
#include "engine/math/Size.h"
#include "engine/math/Vec2.h"
#include "game/shell/PBase.h"
#include "game/shell/PreloadedPictures.h"
#include "game/widgets/PaintInputs.h"

namespace engine {
class RenderTexture;
class Touch;
}  // namespace engine

class DecorSprite;
class QZCanvas;
class QZLayer;
class QZSkeletonAnimation;
class QZSprite;
class ScrollDoubleLayer;
class ScrollItem;
class ScrollLayer;

class P007_MakeUp : public PBase {
  public:
    static constexpr const char* kLayoutFile = "game/json/p007.json";
    static constexpr const char* kCameraLayoutFile = "game/json/P007_camera.json";
    static constexpr const char* kFreckleFile = "game/03_minigame/p007/queban.png";
    static constexpr const char* kFacePlaceHolder = "XGZ";
    static constexpr float kClearedShare = 0.85f;
    static constexpr float kUpdateSeconds = 0.1f;
    static constexpr int kFrameCount = 6;
    static constexpr int kMakeUpSteps = 4;
    // The step numbers; 7 is never used.
    static constexpr const char* kListPrefix = "P007_left_";
    static constexpr int kMenuCount = 5;
    static constexpr int kStepFreckles = 1;
    static constexpr int kStepBetween = 0;
    static constexpr int kStepEyebrows = 2;
    static constexpr int kStepEyeshadow = 3;
    static constexpr int kStepCheeks = 4;
    static constexpr int kStepLipstick = 5;
    static constexpr int kStepStickers = 6;
    static constexpr int kStepFrame = 8;
    // The make-up layers, in the order of their areas.
    static constexpr int kLayerEyebrowLeft = 0;
    static constexpr int kLayerEyebrowRight = 1;
    static constexpr int kLayerEyeshadow = 2;
    static constexpr int kLayerCheeks = 3;
    static constexpr int kLayerCount = 4;
    static constexpr int kEraserTag = 1106;
    static constexpr int kStickerStackMax = 500;
    // Draws of the random sticker place before the sticker is refused.
    static constexpr int kStickerPlaceDraws = 100000;
    static constexpr float kBrushRotation = -17;

    static engine::Node* createSceneNode(void* parameter);

    P007_MakeUp();
    ~P007_MakeUp() override;

    GameNumber getGameNumber() override { return GameP007MakeUp; }
    bool init() override;
    // What the make-up steps show after the freckles: every menu's cells with their used icons,
    // the colour pictures the layers take, the pens and the steps' effects.
    std::vector<std::string> getLaterPictures() override;
    void initSceneJson(const char* file) override;
    void onNpcTalkEndCallBack() override;
    void onClickNextButton(engine::Node* node, QZTouchEvent* event) override;
    void onClickPhotoButton(engine::Node* node, QZTouchEvent* event) override;
    void onSnapshotBefore() override;
    void onSnapshotClosed() override;
    void onExit() override;

    // Whether the erased share counts as cleared: relative to the blank share b0 of the uncut
    // picture, (b - b0) / (1 - b0) >= 0.85. A picture with nothing to erase (b0 at 1: fully
    // transparent, or one that failed to load) is cleared at once.
    static bool isFreckleCleared(float blank, float initialBlank);
    // Tests wipe other freckle pictures; null for the game's own.
    static void setFreckleFileForTests(const char* file) { s_freckleFile = file ? file : kFreckleFile; }

    // Step 1.
    // The freckle picture, its layer with the blank share it starts from and the sponge's canvas,
    // hidden; once.
    void prepareFreckles();
    void startFreckles();
    void updateFreckles(float elapsed);
    void endFreckles();
    // Step 2's canvas, panel and make-up layers' targets, made one a frame from the freckles'
    // clearing on (the rest, if any, when step 2 starts).
    void prepareMakeUp();
    // What prepareMakeUp has left to make.
    size_t getPrepareStepsLeft() const { return _prepareSteps.size(); }
    // Steps 2 to 6: `done` is the make-up step that was brushed (0 eyebrows ... 3 lipstick).
    void startMakeUp();
    void markStepDone(int done);
    void onMenuChosen(int menu);
    // The lipstick skin "skin" + three digits (0 for bare lips) while the point is inside the
    // 50 x 50 square on the mouth bone; false when nothing changed.
    bool tryLipstick(const engine::Vec2& world, int skin);
    // The colour picture (under "game/03_minigame/p007/") that colour number `colour` paints into
    // `layer`: eyebrow cell i (cell 0 being the cancel cell) paints the pictures numbered i, the
    // other cells i + 1. Empty outside the layers or for colour numbers below 1.
    static std::string colourPicture(int layer, int colour);
    // The sound of a pen square brushing over the layer areas (in layer order) in `step`; the
    // eraser sounds over any area, a brush only over its step's areas. Null for none.
    static const char* brushSoundKey(int step, bool eraser, const std::vector<engine::Rect>& areas,
                                     const engine::Rect& pen);
    // Where a brush draws beside the touch: its picture's bounding box `box` (already turned)
    // and the pen's texture size, so that the pen sits at the bristles' tip.
    static engine::Vec2 brushDrawOffset(const engine::Size& box, int penSize);
    // The share of a make-up layer that holds paint, read back from its pixels; 0 without one.
    float readLayerPaint(int layer) const;
    // The menu's cell click: a colour shows the brush, a sticker is placed at random.
    void onCellClicked(ScrollItem* cell);
    void onCancel();
    // A random place inside the face's outline, in the sticker layer's space; false (logged)
    // when none of kStickerPlaceDraws draws lands inside.
    bool randomStickerPlace(engine::Vec2* place);
    // The sticker of the cell at `place` (the sticker layer's space); false when refused.
    bool addSticker(ScrollItem* cell, const engine::Vec2& place);
    // Whether a point in the face skeleton's space lies inside its "box" outline.
    bool isInsideFace(const engine::Vec2& inFace);
    // Step 8.
    void changeFrame(int frame);
    // The face's animations, types 1 to 6.
    void playAnimation(int type);

    int getStep() const { return _step; }
    QZSkeletonAnimation* getFace() const { return _face; }
    QZSprite* getFreckleTool() const { return _tool; }
    QZCanvas* getFreckleCanvas() const { return _freckleCanvas; }
    engine::RenderTexture* getFreckleLayer() const { return _freckleLayer.get(); }
    float getInitialBlank() const { return _initialBlank; }
    bool isFrecklesCleared() const { return _frecklesCleared; }
    // The erased share now, read back from the freckle layer's pixels; 0 without a layer.
    float readFreckleBlank() const;
    ScrollDoubleLayer* getList() const { return _list; }
    QZSprite* getBrushTool() const { return _brushTool; }
    QZSprite* getEraser() const { return _eraser; }
    engine::RenderTexture* getMakeUpLayer(int layer) const;
    const std::vector<engine::Rect>& getLayerAreas() const { return _layerAreas; }
    QZLayer* getStickerLayer() const { return _stickerLayer; }
    int getColourNumber() const { return _colourNumber; }
    QZCanvas* getPaintCanvas() const { return _paintCanvas; }
    ScrollLayer* getFrameList() const { return _frameList; }
    int getFrameChanges() const { return _frameChanges; }
    bool isStepDone(int done) const { return done >= 0 && done < kMakeUpSteps && _stepDone[done]; }
    bool isPhotoPulse() const { return _photoPulse; }

  private:
    void onToolTouchBegan(QZTouchEvent* event);
    bool onToolMoved(QZTouchEvent* event);
    void onToolTouchEnded();
    void onFaceClick();
    bool onListTouchAble(engine::Node* cell, QZTouchEvent* event);
    bool onListMoved(engine::Node* cell, QZTouchEvent* event);
    void onListTouchEnded(engine::Node* cell, QZTouchEvent* event);
    void onFrameTouchEnded(engine::Node* cell);
    void setUpEraser();
    void runPrepareStep();
    // The render target of make-up layer `layer`, of its base picture's size, unless made already.
    void makeLayerTarget(int layer);
    void createMakeUpLayers();
    void showBrushTool(ScrollItem* cell);
    void hideBrushTool();
    void changePen(QZSprite* sprite);
    void wireMakeUpTool(QZSprite* tool);
    bool onMakeUpToolBegan(engine::Node* node, QZTouchEvent* event);
    bool onMakeUpToolMoved(engine::Node* node, QZTouchEvent* event);
    void onMakeUpToolEnded(engine::Node* node);
    void startPaintUpdate();
    void updatePaint();
    void compositeInto(int layer, const std::string& colour);
    // The picture compositeInto composes a colour in, w x h of `size`.
    engine::RenderTexture* colourOnlyTarget(const engine::Size& size);
    void resetLayer(int layer);
    void noteBrushedLayer();
    void setLipstick(const std::string& skin);
    void playBrushSound(const engine::Vec2& touch);
    bool onStickerTouchAble(engine::Node* node);
    void onStickerTouchEnded(engine::Node* node);
    void removeNewestSticker();
    // The face's "box" outline in its current pose (skeleton space), or null.
    const std::vector<float>* facePolygon();
    void leaveMakeUp();
    void enterFrameStep();
    void placeFaceInFrame();
    void showHint(int hint);
    void scheduleHint(int hint);
    void cancelHint(int hint);
    void schedulePhotoPulse();
    void photoPulse();
    engine::Rect paintCanvasWorldRect() const;

    int _step = 0;
    QZSkeletonAnimation* _face = nullptr;  // retained from step 1 to the scene's end
    QZSprite* _tool = nullptr;             // layout child, or null once step 1 ends
    QZSprite* _companion = nullptr;        // layout child
    QZSprite* _eraser = nullptr;           // layout child
    QZCanvas* _freckleCanvas = nullptr;    // layout child during step 1
    engine::RefPtr<QZSprite> _frecklePicture;
    engine::RefPtr<engine::RenderTexture> _freckleLayer;
    float _initialBlank = 0;
    bool _frecklesStarted = false;
    // The freckle layer is composed and read every update of a wipe; a resting sponge changes
    // nothing, and a picture already read answers the same.
    PaintInputs _freckleInputs;
    unsigned long _freckleReadVersion = 0;
    bool _frecklesCleared = false;
    std::deque<std::function<void()>> _prepareSteps;
    engine::RefPtr<QZCanvas> _preparedCanvas;
    engine::RefPtr<ScrollDoubleLayer> _preparedList;
    ScrollDoubleLayer* _list = nullptr;    // layout child in steps 2 to 6
    QZCanvas* _paintCanvas = nullptr;      // layout child in steps 2 to 6
    QZSprite* _brushTool = nullptr;        // layout child from the first colour to the end of step 6
    QZSprite* _eraserCompanion = nullptr;  // layout child
    bool _eraserActive = false;
    int _colourNumber = 0;
    // Kept beyond the p007 layout: the face wears their textures into the photo frame.
    engine::RefPtr<engine::RenderTexture> _layers[kLayerCount];
    engine::Size _layerSizes[kLayerCount];  // their base pictures' sizes
    std::vector<engine::Rect> _layerAreas;
    // The colour picture cut to the strokes, composed again at every paint update of a stroke:
    // kept from one update to the next, made again only for a layer of another size.
    engine::RefPtr<engine::RenderTexture> _colourOnly;
    QZLayer* _stickerLayer = nullptr;  // child of the face
    int _stickerZ = 0;
    bool _stepDone[kMakeUpSteps] = {false, false, false, false};
    ScrollLayer* _frameList = nullptr;  // layout child in step 8
    int _frameChanges = 0;
    bool _photoPulse = false;
    // The photo frames' pictures, held from the end of the make-up to the scene's end.
    PreloadedPictures _framePictures;
    static const char* s_freckleFile;
};
