#pragma once
// One fingernail of the nail-salon hand, made from a nail sprite of the hand's layout ("nail1" ...
// "nail5"). It carries a base colour painted with a hue brush, a glitter layer painted on a second
// canvas, a pattern picture, decorations dropped or tapped onto it, a gloss highlight and a nail
// shape that can be exchanged. Colour, glitter and pattern are composed on render textures with
// the nail's own picture as the mask, so paint stays on the nail; decorations stay only on opaque
// nail pixels (read from `nailImage`). Until the nail has been opened, two rings pulse over it.
//
// The layer stands on its bottom edge (anchor middle-bottom); the nail sprite sits at
// (width / 2, 0) with the same anchor, so the layer's, the nail sprite's and the textures' spaces
// coincide. The hand owns the decoration list; until it hands its stack operations over
// (setDecorList), decorations go straight onto the nail and a refused one simply leaves it.
// Main thread.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/math/Size.h"
#include "engine/math/Vec2.h"
#include "framework/nodes/QZLayer.h"
#include "game/widgets/HintRings.h"
#include "game/widgets/PaintInputs.h"

namespace engine {
class Image;
struct Mat4;
class Node;
class Ref;
class RenderTexture;
class Renderer;
}  // namespace engine

class QZCanvas;
class QZSprite;
class QZTouchEvent;

enum NailState {
    kNailStateIdle = 0,       // whole hand shown
    kNailStateColour = 1,     // open for colour and glitter
    kNailStatePattern = 2,    // open for patterns
    kNailStateDecorate = 3,   // open for decorations
    kNailStateOtherOpen = 4,  // another nail is open
};

class NailLayer : public QZLayer {
  public:
    static constexpr int kTagRings = HintRings::kTag;
    static constexpr const char* kNoPattern = "base/none.png";
    // Random draws for a tapped decoration's place before the tap is given up.
    static constexpr int kMaxDecorDraws = 1000;
    // Decorations are placed at least this far from the nail's edges (points).
    static constexpr float kDecorMargin = 35;

    using ClickCallback = std::function<void(engine::Node*, QZTouchEvent*)>;
    // The hand's two-level list, through its placed-item stack of this nail (nailNo - 1).
    struct DecorList {
        // Selects the stack and pushes the decoration.
        std::function<void(int stack, engine::Node* decoration)> push;
        // Deletes the decoration from the stack, which also takes it off the nail.
        std::function<void(int stack, engine::Node* decoration)> remove;
        std::function<void(int stack)> clear;
        // Whether the list is on screen (placed decorations move only then).
        std::function<bool()> isShowing;
    };

    // Null (logged) when the layout sprite cannot be cloned or a piece cannot be made. With
    // `targetsLater` the canvases, paint targets, the nail's picture and its gloss are left to the
    // owner's makeTargets() call, which must come before the nail is shown or opened.
    static NailLayer* create(engine::Node* nailSprite, bool targetsLater = false);
    // The pictures a new nail shows or draws with (rings, pen, pattern, glitter, gloss and the
    // effect it starts with), for an owner that has them decoded before the nails are built.
    static std::vector<std::string> getBuildPictures();
    ~NailLayer() override;
    virtual bool init(engine::Node* nailSprite, bool targetsLater);
    // The canvases, targets, the nail's picture and its gloss; false (logged) when one is missing.
    // With `sameShape` (see changeNewStyleNail) its picture is taken when it draws the same.
    bool makeTargets(const NailLayer* sameShape = nullptr);
    using QZLayer::init;

    void setClickNormalNailCallBack(const ClickCallback& callback) { _clickCallback = callback; }
    void doEventClickNormalNailCallBack(engine::Node* node, QZTouchEvent* event);
    // A tap on the idle nail opens it (state 1); the other nails hear "showSingleNail".
    void onClickNailSprite(engine::Node* node, QZTouchEvent* event);
    void changeNailState(NailState state) {
        finishShape();
        _nailState = state;
    }
    NailState getNailState() const { return _nailState; }
    QZSprite* getNailSprite() const { return _nailSprite; }
    QZCanvas* getNailCanvas() {
        finishShape();
        return _nailCanvas;
    }

    // --- colour, glitter, pattern ---
    // The colour texture becomes the nail canvas kept on the nail.
    void visitColor();
    // Only in state 1: the glitter picture and its colour index.
    void changStarSprite(const std::string& file, int index);
    void doToolTouchAbleEventVisitStar();
    void doToolMovingEventVisitStar();
    void doToolMoveEndEventVisitStar();
    void doToolTouchAbleEarseStar();
    void doToolMovingEarseStar();
    void doToolMoveEndEarseStar();
    // Only when forced or in state 2. A chosen pattern (not "base/none.png", not forced) marks the
    // nail decorated.
    void visitPatternTexture(const std::string& file, bool force);
    void visitPattern();

    // --- decorations ---
    void setDecorList(const DecorList& list) { _decorList = list; }
    // Whether an icon dragged from the list is over an opaque nail pixel.
    bool onScrollDecorMovingCollision(engine::Node* movingIcon, QZTouchEvent* event);
    // The icon's user object (the dragged decoration) lands on the nail where it is; the icon goes.
    void onScrollDecorCollisonEndedEvent(engine::Node* movingIcon, QZTouchEvent* event);
    // A tapped cell: the item lands on a random opaque point at least 35 points inside the nail's
    // edges. After kMaxDecorDraws misses (or on a nail too small for the margins) nothing is placed.
    // Returns the placed decoration or null.
    QZSprite* onClickScrollDecorItem(const std::string& itemFile);
    void addDecorSpriteIntoLayer(QZSprite* sprite);
    void initDecorSpriteEvent(QZSprite* sprite);
    void cleanDecorLayerStack();
    void playParticleWithDecor(engine::Node* sprite);
    void playNodeWaveAction(engine::Node* sprite);

    // --- copies to another nail ---
    void cloneStarRenderTo(NailLayer* other);
    void cloneDecorToNode(NailLayer* other);

    // --- shape ---
    // The item of "P008_style_" + three digits becomes the nail; paint and decorations start empty.
    // `sameShape`, a nail already changed to the shape: when its nail draws exactly as this one's
    // now does, its picture for the opaque-pixel tests is this one's too (drawing and reading it
    // back again would give the same pixels).
    // What the player cannot see of the change (the hidden canvases emptied, their new pens, the
    // picture read back) waits for the next frame or for the first use, whichever comes first.
    void changeNewStyleNail(int style, NailLayer* sameShape = nullptr);
    // Does now what a shape change left for the next frame; nothing when nothing waits.
    void finishShape();
    bool isShapeFinished() const { return !_shapePending; }

    // --- hint rings ---
    void startplayCircleAni(float delay);
    void stopplayCircleAni();
    void runCircleScaleAction(QZSprite* ring);

    virtual QZLayer* getDecorLayer() const { return _decorLayer; }
    virtual void setDecorLayer(QZLayer* layer) { _decorLayer = layer; }
    virtual int getMaxdecorZorder() const { return _maxdecorZorder; }
    virtual void setMaxdecorZorder(int z) { _maxdecorZorder = z; }
    virtual engine::Image* getNailImage() {
        finishShape();
        return _nailImage;
    }
    // Retained.
    virtual void setNailImage(engine::Image* image);
    virtual int getNailNo() const { return _nailNo; }
    virtual void setNailNo(int number) { _nailNo = number; }
    virtual int getNailStyleNo() const { return _nailStyleNo; }
    virtual void setNailStyleNo(int style) { _nailStyleNo = style; }
    virtual float getPenSize() const { return _penSize; }
    virtual void setPenSize(float size) { _penSize = size; }
    virtual bool getIsDrawed() const { return _isDrawed; }
    virtual void setIsDrawed(bool on) { _isDrawed = on; }
    virtual bool getIsDrawingEach() const { return _isDrawingEach; }
    virtual void setIsDrawingEach(bool on) { _isDrawingEach = on; }
    virtual bool getIsCompletedDraw() const { return _isCompletedDraw; }
    virtual void setIsCompletedDraw(bool on) { _isCompletedDraw = on; }
    virtual const std::string& getPatternFile() const { return _patternFile; }
    virtual void setPatternFile(const std::string& file) { _patternFile = file; }
    virtual QZSprite* getPatternSprite() const { return _patternSprite; }
    virtual void setPatternSprite(QZSprite* sprite) { _patternSprite = sprite; }
    virtual QZSprite* getStarSprite() const { return _starSprite; }
    virtual void setStarSprite(QZSprite* sprite) { _starSprite = sprite; }
    virtual QZSprite* getHighLightSprite() const { return _highLightSprite; }
    virtual void setHighLightSprite(QZSprite* sprite) { _highLightSprite = sprite; }
    virtual QZCanvas* getStarCanvas() {
        finishShape();
        return _starCanvas;
    }
    virtual void setStarCanvas(QZCanvas* canvas) { _starCanvas = canvas; }

    QZSprite* getRing(int which) const { return which == 0 ? _ring1 : _ring2; }
    QZSprite* getMask() const { return _mask; }
    engine::RenderTexture* getColorTexture() const { return _colorTexture; }
    engine::RenderTexture* getPatternTexture() const { return _patternTexture; }
    engine::RenderTexture* getStarTexture() const { return _starTexture; }
    engine::RenderTexture* getStarPreviewTexture() const { return _starPreviewTexture; }
    engine::RenderTexture* getStarBackupTexture() const { return _starBackupTexture; }
    engine::RenderTexture* getHighLightTexture() const { return _highLightTexture; }

    // Observes "showSingleNail" while in the running scene.
    void onEnter() override;
    // Starts the rings after 1.5 s.
    void onEnterTransitionDidFinish() override;
    void onExit() override;
    // State 1: the colour follows the stroke; state 2: the pattern is redrawn.
    void update(float dt) override;
    // The layer's children, less the paint targets known to be transparent (they would change
    // nothing on screen, each a draw call of its own every frame).
    void visit(engine::Renderer* renderer, const engine::Mat4& parentTransform,
               uint32_t parentFlags) override;
    using QZLayer::visit;

  private:
    void initDecorLayer();
    // `resetLater`: canvases kept for the new shape are emptied and given their pens by
    // finishShape.
    void initCanvasLayer(bool resetLater = false);
    void resetCanvases();
    void initCanvasPen(QZCanvas* canvas, int index);
    void initImage(const NailLayer* sameShape);
    // Whether the two nail sprites draw the same pixels into a picture of their size.
    static bool drawsAlike(const QZSprite* a, const QZSprite* b);
    void initNailTips();
    void initNailHighRight();
    void onShowSingleNailNotification(engine::Ref* object);
    bool onDecorSpriteTouchAble(engine::Node* node, QZTouchEvent* event);
    void onDecorSpriteTouchEnded(engine::Node* node, QZTouchEvent* event);
    // Whether a world point lies in the nail sprite's world box over an opaque nail pixel.
    bool isOnNail(const engine::Vec2& world) const;
    QZCanvas* makeCanvas();
    // The set-up of a nail's canvas, hidden and drawn only into the nail's targets.
    void setUpCanvas(QZCanvas* canvas);
    // Whether a canvas can stand for a new one at the nail's size: emptied and set up again.
    bool canKeepCanvas(const QZCanvas* canvas) const;
    // `reseed`: as a new canvas does (a shape change that empties the canvas later reseeds at
    // once, so that what draws random numbers after it, its particles, draws as before).
    void resetCanvas(QZCanvas* canvas, bool reseed = true);
    void removeCanvas(QZCanvas* canvas);
    // Notes the canvas's pictures as transparent now.
    void noteCanvasCleared(QZCanvas* canvas);
    engine::RenderTexture* addTexture(int z, bool visible);
    // The colour, pattern and glitter targets for the nail's size: made, or kept and emptied.
    void initPaintTextures();
    void clearIfDrawn(engine::RenderTexture* texture);
    // Notes the texture as transparent now; untouched: drawn into by nothing since then.
    void noteCleared(engine::RenderTexture* texture);
    bool isUntouched(const engine::RenderTexture* texture) const;
    // Transparent since it was made or last cleared, and drawn over what is below.
    bool isKnownClear(const engine::RenderTexture* texture) const;
    void removePiece(engine::Node* piece);
    int decorStack() const { return _nailNo - 1; }

    ClickCallback _clickCallback;
    QZSprite* _nailSprite = nullptr;      // child
    QZSprite* _mask = nullptr;            // child
    QZSprite* _ring1 = nullptr;           // child
    QZSprite* _ring2 = nullptr;           // child
    QZSprite* _patternOverlay = nullptr;  // child
    QZLayer* _decorLayer = nullptr;       // child
    int _maxdecorZorder = 0;
    engine::Image* _nailImage = nullptr;  // retained
    int _nailNo = -1;
    int _nailStyleNo = -1;
    float _penSize = 0.5f;
    bool _isDrawed = false;
    bool _isDrawingEach = false;
    bool _isCompletedDraw = false;
    std::string _patternFile;
    QZSprite* _patternSprite = nullptr;    // child
    QZSprite* _starSprite = nullptr;       // child
    QZSprite* _highLightSprite = nullptr;  // child
    NailState _nailState = kNailStateIdle;
    QZCanvas* _nailCanvas = nullptr;                       // child
    QZCanvas* _starCanvas = nullptr;                       // child
    engine::RenderTexture* _colorTexture = nullptr;        // child
    engine::RenderTexture* _patternTexture = nullptr;      // child
    engine::RenderTexture* _starTexture = nullptr;         // child
    engine::RenderTexture* _starPreviewTexture = nullptr;  // child
    engine::RenderTexture* _starBackupTexture = nullptr;   // child
    engine::RenderTexture* _highLightTexture = nullptr;    // child
    engine::Size _texturesSize;                            // of the five paint targets
    engine::Size _highLightSize;                           // of the gloss target
    engine::RefPtr<engine::RenderTexture> _pictureTarget;  // the nail drawn whole to be read back
    engine::Size _pictureSize;
    // A shape change's part left for finishShape: the picture to read back (from `_shapeSource`
    // when it draws alike) and, with `_canvasesPending`, the kept canvases to empty.
    bool _shapePending = false;
    bool _canvasesPending = false;
    engine::RefPtr<NailLayer> _shapeSource;
    // The frame-buffer version each target had when it was last known to be transparent.
    std::map<const engine::Node*, unsigned long> _clearedVersions;
    // The colour and the pattern are composed every frame of their states; mostly from the same.
    PaintInputs _colorInputs;
    PaintInputs _patternInputs;
    DecorList _decorList;
};
