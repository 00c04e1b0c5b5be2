#pragma once
// One line of a connect-the-stars picture: a glowing track between two star sprites of the scene,
// along which the child stretches a line with a finger from the first star until it reaches the
// second. The layer is turned so that its local up axis runs from the first star to the second;
// it takes moves but never moves itself. A finished line hands the turn on: star particles fly to
// the reached star, which lights up, the next line's end star shows and the next line becomes
// drawable.
//
// The layer must be added to the stars' parent (its position is their midpoint in that space).
// It keeps both stars alive while it lives, and takes its tap handler off the end star when it
// goes, so a tap on a star that outlives its line never reaches a freed layer.
// The line is drawn into its own render texture while drawable or completed, in each frame where
// the line, its track or the stars' cut-outs changed; star cut-outs drawn last erase the line
// where the stars are. Given a region of a sheet shared with the figure's other lines, it is
// drawn there instead, in the sheet's one pass of the frame, and copied into the render texture,
// which shows it as before (the render texture's own target is then left unused). Main thread.

#include <functional>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/RefVector.h"
#include "engine/math/Vec2.h"
#include "framework/nodes/QZLayer.h"

namespace engine {
class Image;
class Node;
class RenderTexture;
}  // namespace engine

class LineSheet;
class QZSprite;
class QZTouchEvent;

class LineLayer : public QZLayer {
  public:
    // The line sprite's scale action (stretching, shrinking back and finishing).
    static constexpr int kTagLineScale = 6398;
    // The lit star and its ring, which setNewLightStarIntoLine shows (for a scene to read ahead).
    static constexpr const char* kStarFullFile = "game/03_minigame/p009/starfull.png";
    static constexpr const char* kStarEmptyFile = "game/03_minigame/p009/starempty.png";
    using CompletedCallback = std::function<void(engine::Node*, QZTouchEvent*)>;

    // Null (logged) when a picture cannot be loaded or a star is missing.
    static LineLayer* create(QZSprite* star1, QZSprite* star2);
    ~LineLayer() override;
    virtual bool init(QZSprite* star1, QZSprite* star2);
    using QZLayer::init;

    // Called with (this layer, no event) when the line has reached its end star.
    void setLineCompletedCallBack(const CompletedCallback& callback) { _completedCallback = callback; }
    void doLineCompletedCallBack(engine::Node* node, QZTouchEvent* event);
    // Lights `star`: a full star grows in its place over a ring, `star` fades out.
    void setNewLightStarIntoLine(QZSprite* star);
    // Every lit star sprite is disabled and fades out (after 0.5 s, over 1.5 s).
    void setCompletedStarFadeOut();
    // The touch's height in the layer (at most the layer's height) over the line sprite's height.
    float getLineScaleYFromTouch(engine::Node* node, QZTouchEvent* event) const;
    // Scales the line towards `target` at `timeFactor` seconds per unit of scale; nothing for a
    // negative target, a completed line or while the finishing action runs.
    void runActionLineScaleY(float target, float timeFactor);
    void visitRender();
    void onLineMoveEndPoint();
    void particleRunActionEnded(engine::Node* particle);
    void visitNode(engine::Node* node);

    virtual bool getIsDrawedAble() const { return _isDrawedAble; }
    virtual void setIsDrawedAble(bool on) { _isDrawedAble = on; }
    virtual bool getIsCompleted() const { return _isCompleted; }
    virtual void setIsCompleted(bool on) { _isCompleted = on; }
    virtual bool getIsFinalLine() const { return _isFinalLine; }
    virtual void setIsFinalLine(bool on) { _isFinalLine = on; }
    // The following line of the chain (not retained).
    virtual LineLayer* getNextLine() const { return _nextLine; }
    virtual void setNextLine(LineLayer* line) { _nextLine = line; }
    virtual QZSprite* getStar2() const { return _star2; }
    virtual void setStar2(QZSprite* star);
    virtual QZSprite* getStar1() const { return _star1; }
    virtual void setStar1(QZSprite* star);
    virtual QZSprite* getLineBg() const { return _lineBg; }
    virtual void setLineBg(QZSprite* sprite) { _lineBg = sprite; }
    virtual int getLineIndex() const { return _lineIndex; }
    virtual void setLineIndex(int index) { _lineIndex = index; }

    // From now on the picture is drawn into region `index` of `sheet` (retained; its region has
    // the render texture's size) and copied from there into the render texture. False (logged,
    // nothing changed) for a region of another size.
    bool setSheet(LineSheet* sheet, size_t index);
    LineSheet* getSheet() const { return _sheet.get(); }
    // The picture as it stands (framework order, bottom row first), read back from the render
    // texture or the sheet's region; the caller owns the image (count 1). Null without a picture.
    engine::Image* newPictureImage() const;

    QZSprite* getLineSprite() const { return _line; }
    QZSprite* getTipSprite() const { return _tip; }
    engine::RenderTexture* getRender() const { return _render; }
    float getFullScale() const { return _fullScale; }
    float getTimeFactor() const { return _timeFactor; }
    const engine::Vec2& getStartPoint() const { return _startPoint; }
    const engine::Vec2& getEndPoint() const { return _endPoint; }
    const engine::Vector<QZSprite*>& getLightStars() const { return _lightStars; }

    // The per-frame step: clamps the line, moves the tip, finishes at 0.9 of the way, draws.
    void update(float dt) override;

  private:
    bool onLineLayerTouchAble(engine::Node* node, QZTouchEvent* event);
    bool onLineLayerWillMoveTo(engine::Node* node, QZTouchEvent* event);
    void onLineLayerTouchEnded(engine::Node* node, QZTouchEvent* event);
    void onClickEndStar(engine::Node* node, QZTouchEvent* event);
    // Scales the line to its full length in `seconds`, then onLineMoveEndPoint (tag 6398).
    void runFinish(float seconds);
    // Where a star is in this layer's space (before the layer is placed: its parent's space is
    // taken for the stars' parent's).
    engine::Vec2 starInLayer(engine::Node* star) const;

    engine::RenderTexture* _render = nullptr;  // child
    engine::RefPtr<LineSheet> _sheet;
    size_t _sheetIndex = 0;
    CompletedCallback _completedCallback;
    bool _isDrawedAble = false;
    bool _isCompleted = false;
    bool _isFinalLine = false;
    engine::Vec2 _startPoint;
    engine::Vec2 _endPoint;
    float _fullScale = 0;
    LineLayer* _nextLine = nullptr;  // not owned
    QZSprite* _star2 = nullptr;      // scene node, retained
    QZSprite* _star1 = nullptr;      // scene node, retained
    QZSprite* _lineBg = nullptr;     // child
    int _lineIndex = 0;
    float _timeFactor = 0;
    QZSprite* _line = nullptr;     // child
    QZSprite* _tip = nullptr;      // child
    QZSprite* _cutOut1 = nullptr;  // child
    QZSprite* _cutOut2 = nullptr;  // child
    engine::Vector<QZSprite*> _lightStars;
    engine::RefPtr<QZSprite> _tapStar;  // the star whose tap handler this layer set
    // The drawn nodes' transforms, opacities and colours at the last draw (empty: never drawn).
    std::vector<float> _drawnFrom;
};
