#pragma once
// A pen paints by stamping copies of one small picture along lines, Bezier curves and smooth
// curves at a fixed spacing, into whatever render texture is begun (positions are in that
// texture's space). Per stamp it can cycle or randomise colours, rotate (random or along the
// stroke), randomise the size, and erase instead of paint.
//
// In queue mode (QZCanvas) every stamp of one batch is a separate sprite of a pool, because queued
// commands are built from sprite state at visit time while the picture is drawn later; the host
// renders and calls resetBatchIndex() after each drawing step, so the pool only grows to the
// largest batch. In immediate mode the main stamp draws every time. The pen node itself draws
// nothing. Main thread.

#include <string>
#include <vector>

#include "engine/base/RefVector.h"
#include "engine/core/Node.h"
#include "engine/math/BlendFunc.h"
#include "engine/math/Color.h"
#include "engine/math/Vec2.h"
#include "framework/painting/QZPenSprite.h"

namespace engine {
class RenderTexture;
class Texture2D;
}  // namespace engine

class QZPen : public engine::Node {
  public:
    // A pen stamping `file`; null (with a log line) when the picture cannot be loaded.
    static QZPen* create(const std::string& file);
    QZPen() = default;
    virtual bool init(const std::string& file);
    using engine::Node::init;
    ~QZPen() override;

    const std::string& getPenImageFileName() const { return _penImageFileName; }
    QZPenSprite* getMainStamp() const { return _mainStamp; }

    // --- strokes ---
    // Opens a continuous line: successive lines join with even stamp spacing until it is closed.
    virtual void beginDrawContinuousLine();
    // Closes it; an auto-rotating stroke too short for its first stamp gets one stamp now, at the
    // last point, turned a random way.
    virtual void endDrawContinuousLine();
    // Each is one drawing step (beginDraw, stamping, endDraw).
    virtual void drawLine(const engine::Vec2& from, const engine::Vec2& to);
    virtual void drawBezier(const engine::Vec2& p0, const engine::Vec2& p1, const engine::Vec2& p2,
                            const engine::Vec2& p3);
    virtual void drawQuadraticBezier(const engine::Vec2& p0, const engine::Vec2& p1, const engine::Vec2& p2);
    // A smooth curve through the points (closed when the first equals the last). Tension 0 picks
    // the tension per point from the angle there. The list and its points stay the caller's.
    virtual void drawSmoothLine(const std::vector<engine::Vec2*>& points, float tension);

    // --- stamp size, colour, step ---
    // Fixed size: both ends of the size range become `scale`, every stamp is scaled to it.
    virtual void setPenSize(float scale);
    virtual float getPenSize() const;
    // Smooth mode: a random gradient position; otherwise a random pen colour.
    virtual void randomPenColor();
    // Values of 0 or less are ignored.
    virtual void setDrawStep(int step);
    virtual bool isDoublePen() const { return false; }
    // A new single pen (autoreleased) of the same picture with this pen's size, size range, colour,
    // opacity, rotation, blend and step; palette and modes are not copied.
    virtual QZPen* clone() const;
    // Saves / restores the colour of the stamps with the gradient position.
    virtual void backupPenColor();
    virtual void restorePenColor();
    // The next stamp uses pool entry 0 again.
    virtual void resetBatchIndex() { _batchIndex = -1; }

    bool isDrawContinuousLine() const { return _drawingContinuousLine; }
    // One drawing step. During a continuous line with a line render set, beginDraw begins that
    // render texture (in the program's mode) and endDraw ends it (and puts it back in queue mode).
    void beginDraw();
    void endDraw();
    // The texture drawn into during continuous lines (not retained; null for none).
    void setDrawContinuousLineRender(engine::RenderTexture* render) { _continuousLineRender = render; }
    engine::RenderTexture* getDrawContinuousLineRender() const { return _continuousLineRender; }
    // The picture the host draws into without having begun it (not retained; null: the host has
    // begun its target itself). The first stamp that reaches its pixels begins it; a stamp that
    // reaches none is placed (colour, turn and size drawn from the random generators as ever) but
    // not drawn. The host ends it if begun.
    void setStampTarget(engine::RenderTexture* target) { _stampTarget = target; }
    engine::RenderTexture* getStampTarget() const { return _stampTarget; }

    // Setters apply to every stamp of the pool, getters read entry 0.
    void setPenColor(const engine::Color3B& color);
    engine::Color3B getPenColor() const;
    void setPenOpacity(uint8_t opacity);
    uint8_t getPenOpacity() const;
    void setPenBlendMode(const engine::BlendFunc& blend);
    engine::BlendFunc getPenBlendMode() const;
    // Degrees, clockwise.
    void setPenRotate(float degrees);
    float getPenRotation() const;
    // Eraser: (ZERO, ONE_MINUS_SRC_ALPHA) removes the destination in proportion to the stamp's
    // alpha; off: premultiplied "over" (ONE, ONE_MINUS_SRC_ALPHA).
    void setPenEraserMode(bool on);
    void setAntiAliasTexParameters();
    // Larger of the main stamp's scaled width and height, truncated.
    int getPenTextureSize() const;
    void setRandomPenSize(float minimum, float maximum);
    float getPenSizeMin() const { return _sizeMin; }
    float getPenSizeMax() const { return _sizeMax; }
    int getDrawStep() const { return _drawStep; }
    int getBatchIndex() const { return _batchIndex; }
    size_t getStampPoolSize() const { return _stamps.size(); }
    QZPenSprite* getStamp(size_t index) const { return _stamps.at(index); }

    void setPenAutoRotate(bool on) { _autoRotate = on; }
    bool isPenAutoRotate() const { return _autoRotate; }
    // Each stamp turns by an integer in (-range, range] degrees; range at least 1 when on.
    void setRandomPenRotate(bool on, int range);
    bool isRandomPenRotate() const { return _randomRotate; }
    int getRandomPenRotateRange() const { return _randomRotateRange; }

    // --- palette and colour modes ---
    void setPenColorArray(const std::vector<engine::Color3B>& colors) { _penColors = colors; }
    const std::vector<engine::Color3B>& getPenColorArray() const { return _penColors; }
    void setRandomPenColorEveryPoint(bool on) { _randomColorEveryPoint = on; }
    bool isRandomPenColorEveryPoint() const { return _randomColorEveryPoint; }
    // Each stamp takes the next colour of a gradient through the palette, `steps` blends between
    // two entries (values below 1 count as 1); turning it on picks a random start.
    void setSmoothPenColorEveryPoint(bool on, int steps);
    bool isSmoothPenColorEveryPoint() const { return _smoothColorEveryPoint; }
    // A palette entry at random, or a random RGB colour with an empty palette.
    engine::Color3B getPenRandomColor() const;
    void randomSmoothPenColor();
    // Advances the gradient by one step and returns its colour (white with an empty palette).
    engine::Color3B getNextSmoothPenColor();
    // Moves the gradient to (index, step), folding steps beyond the range into the index, and
    // colours the stamps there. Logged and ignored with an empty palette.
    void setSmoothPenColor(long long index, long long step);
    int getSmoothIndex() const { return _smoothIndex; }
    int getSmoothStep() const { return _smoothStep; }

    // Control points of the middle point b of three: out[0] towards a, out[1] towards c.
    static void computeControlPoint(const engine::Vec2& a, const engine::Vec2& b, const engine::Vec2& c,
                                    engine::Vec2 out[2], float tension);

    void draw(engine::Renderer* renderer, const engine::Mat4& transform, uint32_t flags) override;

  protected:
    void stepBegin();
    // Stamps along from -> to continuing the spacing of the stroke; true when it drew or started
    // the line.
    bool _drawLine(const engine::Vec2& from, const engine::Vec2& to);
    void _drawBezier(const engine::Vec2& p0, const engine::Vec2& p1, const engine::Vec2& p2,
                     const engine::Vec2& p3);
    void _drawQuadraticBezier(const engine::Vec2& p0, const engine::Vec2& p1, const engine::Vec2& p2);
    // Places one stamp at `position`, turned along from -> to when auto-rotating. Subclasses that
    // look at each stamp (where it lands, what it sounds) call this one to place it.
    virtual void _visitSprite(const engine::Vec2& position, const engine::Vec2& from, const engine::Vec2& to);
    // A further stamp of the queue-mode pool over the pen's picture (autoreleased; null on
    // failure). Pens whose stamps draw through a program of their own make their own kind here.
    virtual QZPenSprite* createPoolStamp(engine::Texture2D* texture) const;
    // What clone() copies: size, size range, colour, opacity, rotation, blend and step.
    void copyStampSettingsTo(QZPen* pen) const;
    engine::Color3B smoothColorAt(int index, int step) const;

    std::string _penImageFileName;
    QZPenSprite* _mainStamp = nullptr;     // pool entry 0
    engine::Vector<QZPenSprite*> _stamps;  // each retained
    int _batchIndex = -1;
    engine::Vec2 _lastPoint;
    bool _newLine = false;
    int _drawStep = 1;
    int _drawDepth = 0;
    bool _randomColorEveryPoint = false;
    std::vector<engine::Color3B> _penColors;
    bool _smoothColorEveryPoint = false;
    int _smoothSteps = 1;
    int _smoothIndex = 0;
    int _smoothStep = 0;
    engine::Color3B _backupColor = engine::Color3B(0, 0, 0);
    int _backupIndex = 0;
    int _backupStep = 0;
    bool _drawingContinuousLine = false;
    engine::RenderTexture* _continuousLineRender = nullptr;  // not owned
    engine::RenderTexture* _stampTarget = nullptr;           // not owned
    bool _randomRotate = false;
    int _randomRotateRange = 0;
    bool _autoRotate = false;
    bool _firstStampPending = false;
    float _sizeMin = 1.0f;
    float _sizeMax = 1.0f;
};
