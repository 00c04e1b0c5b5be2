/*
 * Paints a stroke by placing a small sprite at even distances along a path. The drawing calls open
 * a step with beginDraw, cut curves into short straight pieces and pass these to _drawLine, which
 * picks the positions; _visitSprite then sets up a sprite and sends it to the renderer. _lastPoint
 * and _newLine carry the spacing from piece to piece. _drawDepth decides when they are reset: a
 * lone call starts afresh, while calls inside a continuous line extend one stroke.
 */
#include "framework/painting/QZPen.h"

#include <array>
#include <cfloat>
#include <cmath>
#include <cstdlib>

#include "engine/base/Log.h"
#include "engine/base/RandomEngine.h"
#include "engine/core/Director.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "framework/painting/QZCanvas.h"
#include "framework/painting/QZPenSprite.h"
#include "framework/utils/QZUtils.h"

using engine::BlendFunc;
using engine::Color3B;
using engine::Vec2;

namespace {
const char* const kTag = "QZPen";
const Vec2 kNoPoint(-99999.0f, -99999.0f);

// Whether the stamp, visited with the target's own model view (identity), can cover a pixel of
// it. Conservative: a box that is not a number counts as reaching.
bool reaches(const engine::Sprite* stamp, const engine::RenderTexture* target) {
    const engine::Rect box = stamp->getBoundingBox();
    const float w = static_cast<float>(target->getPixelsWide());
    const float h = static_cast<float>(target->getPixelsHigh());
    // Any comparison with a NaN is false, so the negated form yields true for such a box; a chain
    // of "inside" tests would drop the stamp instead.
    return !(box.getMaxX() < 0 || box.getMinX() > w || box.getMaxY() < 0 || box.getMinY() > h);
}
}  // namespace

QZPen* QZPen::create(const std::string& file) {
    return engine::createAndInit<QZPen>(file);
}

bool QZPen::init(const std::string& file) {
    if (!Node::init()) return false;
    _mainStamp = QZPenSprite::create(file);
    if (!_mainStamp) {
        engine::Log::print(kTag, "%s: pen stamp picture could not be loaded", file.c_str());
        return false;
    }
    _stamps.pushBack(_mainStamp);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setIgnoreAnchorPointForPosition(false);
    _penImageFileName = file;
    return true;
}

QZPen::~QZPen() = default;

void QZPen::draw(engine::Renderer*, const engine::Mat4&, uint32_t) {}

// ---------------------------------------------------------------- drawing steps

void QZPen::stepBegin() {
    // Only the outermost step starts a new line. A drawLine inside a continuous line raises the
    // depth from 1 to 2, so _lastPoint survives and the spacing runs on.
    ++_drawDepth;
    if (_drawDepth == 1) {
        _lastPoint = kNoPoint;
        _newLine = true;
    }
}

void QZPen::beginDraw() {
    stepBegin();
    // The render texture must stay the same until endDraw, which ends whichever one is set then
    // and restores the mode only after end().
    if (_drawingContinuousLine && _continuousLineRender) {
        _continuousLineRender->setImmediateMode(!QZCanvas::isUseRenderQueueMode());
        _continuousLineRender->begin();
    }
}

void QZPen::endDraw() {
    if (_drawingContinuousLine && _continuousLineRender) {
        _continuousLineRender->end();
        _continuousLineRender->setImmediateMode(false);
    }
    if (_drawDepth > 0) --_drawDepth;
}

void QZPen::beginDrawContinuousLine() {
    _drawingContinuousLine = true;
    _firstStampPending = _autoRotate;
    // Forcing the depth to 0 makes stepBegin reset the line even if an earlier stroke was left
    // open.
    _drawDepth = 0;
    stepBegin();
}

void QZPen::endDrawContinuousLine() {
    // Still pending means that no piece of the stroke covered a full step. This runs before
    // _drawingContinuousLine is cleared, because beginDraw needs the flag to open the line's
    // render texture.
    if (_firstStampPending) {
        beginDraw();
        const Vec2 towards = _lastPoint + Vec2(static_cast<float>(QZUtils::randomInt(10)),
                                               static_cast<float>(QZUtils::randomInt(10)));
        _visitSprite(_lastPoint, _lastPoint, towards);
        _firstStampPending = false;
        endDraw();
    }
    _drawingContinuousLine = false;
    if (_drawDepth > 0) --_drawDepth;
}

void QZPen::drawLine(const Vec2& from, const Vec2& to) {
    beginDraw();
    _drawLine(from, to);
    endDraw();
}

void QZPen::drawBezier(const Vec2& p0, const Vec2& p1, const Vec2& p2, const Vec2& p3) {
    beginDraw();
    _drawBezier(p0, p1, p2, p3);
    endDraw();
}

void QZPen::drawQuadraticBezier(const Vec2& p0, const Vec2& p1, const Vec2& p2) {
    beginDraw();
    _drawQuadraticBezier(p0, p1, p2);
    endDraw();
}

// ---------------------------------------------------------------- stamping

bool QZPen::_drawLine(const Vec2& from, const Vec2& to) {
    // Once a line has started, `from` is ignored: distance is measured from _lastPoint, so moves
    // shorter than a step add up across calls.
    Vec2 start = _lastPoint;
    if (_newLine) {
        start = from;
        _lastPoint = from;
    }
    const float d = start.distance(to);
    const float step = static_cast<float>(_drawStep);
    if (d < step) {
        if (!_newLine) return false;
        if (!_autoRotate) _visitSprite(to, start, to);
        _lastPoint = to;
        _newLine = false;
        return true;
    }
    // With step 4 and d 10, a new line stamps at 0, 4 and 8, a continued one at 4 and 8; the
    // remaining 2 count towards the next call. Here d is at least one step, so t / d cannot divide
    // by zero.
    float t = (_newLine && !_autoRotate) ? 0.0f : step;
    while (t <= d) {
        const Vec2 p = start + (to - start) * (t / d);
        // The held-back first stamp goes at the start, now that p gives it a direction.
        if (_firstStampPending) {
            _visitSprite(start, start, p);
            _firstStampPending = false;
        }
        _visitSprite(p, _lastPoint, p);
        _lastPoint = p;
        t += step;
    }
    _newLine = false;
    return true;
}

void QZPen::_drawBezier(const Vec2& p0, const Vec2& p1, const Vec2& p2, const Vec2& p3) {
    // One sample per 4 units of the control polygon, which is at least as long as the curve: 100
    // units give 25. Below 4 units n is 0 and a straight line remains.
    const int n = static_cast<int>(p0.distance(p1) + p1.distance(p2) + p2.distance(p3)) / 4;
    Vec2 prev = p0;
    if (n > 0) {
        const float dt = 1.0f / static_cast<float>(n);
        float t = 0;
        for (int i = 0; i < n; ++i) {
            const float u = 1 - t;
            const Vec2 b = p0 * (u * u * u) + p1 * (3 * u * u * t) + p2 * (3 * u * t * t) + p3 * (t * t * t);
            t += dt;
            if (_drawLine(prev, b)) prev = b;
        }
    }
    // The loop's last sample is at t = (n - 1) / n, so the end point is handled here.
    _drawLine(prev, p3);
}

void QZPen::_drawQuadraticBezier(const Vec2& p0, const Vec2& p1, const Vec2& p2) {
    // Rewrites the quadratic as the same curve in cubic form: each inner point lies two thirds of
    // the way from its end to p1. For x values 0, 3, 6 they are 2 and 4.
    const double c1x = p0.x + 2.0 / 3.0 * (p1.x - p0.x);
    const double c1y = p0.y + 2.0 / 3.0 * (p1.y - p0.y);
    const double c2x = c1x + (p2.x - p0.x) / 3.0;
    const double c2y = c1y + (p2.y - p0.y) / 3.0;
    _drawBezier(p0, Vec2(static_cast<float>(c1x), static_cast<float>(c1y)),
                Vec2(static_cast<float>(c2x), static_cast<float>(c2y)), p2);
}

void QZPen::_visitSprite(const Vec2& position, const Vec2& from, const Vec2& to) {
    QZPenSprite* stamp = _mainStamp;
    if (QZCanvas::isUseRenderQueueMode()) {
        ++_batchIndex;
        if (_batchIndex >= static_cast<int>(_stamps.size())) {
            QZPenSprite* extra = createPoolStamp(_mainStamp->getTexture());
            if (!extra) return;
            // A new entry copies the main stamp's present look, since earlier setter calls reached
            // only stamps already in the pool.
            extra->setScale(_mainStamp->getScaleX(), _mainStamp->getScaleY());
            extra->setOpacity(_mainStamp->getOpacity());
            extra->setColor(_mainStamp->getColor());
            extra->setRotation(_mainStamp->getRotation());
            extra->setBlendFunc(_mainStamp->getBlendFunc());
            _stamps.pushBack(extra);
        }
        stamp = _stamps.at(static_cast<size_t>(_batchIndex));
    }
    stamp->setPosition(position);
    if (_randomColorEveryPoint)
        stamp->setColor(getPenRandomColor());
    else if (_smoothColorEveryPoint)
        stamp->setColor(getNextSmoothPenColor());
    if (_randomRotate) {
        const long range2 = 2L * _randomRotateRange;
        // A range of 30 takes the remainder by 60, 0 to 59, giving 30 down to -29.
        // setRandomPenRotate keeps the divisor above 0.
        stamp->setRotation(static_cast<float>(_randomRotateRange - lrand48() % range2));
    } else if (_autoRotate) {
        stamp->setRotation(-QZUtils::radianToDegree(QZUtils::twoPointRadianNormal(to, from)));
    }
    if (_sizeMin != _sizeMax)
        stamp->setScale(_sizeMin + (_sizeMax - _sizeMin) * engine::RandomEngine::random01());
    engine::Renderer* renderer = engine::Director::getInstance()->getRenderer();
    if (!renderer) return;
    // The bounding box depends on position, turn and size, so this test follows all three.
    if (_stampTarget) {
        // A stamp beside the picture draws nothing; a stretch of them opens no pass, which on
        // llvmpipe is a flush that wakes every rasteriser thread.
        if (!reaches(stamp, _stampTarget)) return;
        if (!_stampTarget->isBegun()) _stampTarget->begin();
    }
    stamp->visit(renderer, renderer->getMatrix(engine::MatrixStack::ModelView), Node::FLAGS_TRANSFORM_DIRTY);
}

// ---------------------------------------------------------------- smooth curves

void QZPen::computeControlPoint(const Vec2& a, const Vec2& b, const Vec2& c, Vec2 out[2], float tension) {
    // The angle at b sets the tension: 15 degrees or less gives 0, which puts both control points
    // on b, and 60 degrees gives 45 / 90 / 3 = 1/6. A non-zero tension is used as given.
    if (tension == 0) {
        const float angle =
            QZUtils::subDegree(QZUtils::twoPointDegreeNormal(a, b), QZUtils::twoPointDegreeNormal(c, b));
        if (angle <= 15)
            tension = 0;
        else if (angle >= 135)
            tension = 1.0f / 3.0f;
        else
            tension = (angle - 15) / 90 * (1.0f / 3.0f);
    }
    const float d1 = b.distance(a);
    const float d2 = c.distance(b);
    // Three coincident points have no direction to bend along; the curve just passes through b.
    if (d1 + d2 == 0) {
        out[0] = b;
        out[1] = b;
        return;
    }
    // The tension is split by distance, so the longer side gets the longer handle: 1/3 with d1 =
    // 10 and d2 = 30 gives 1/12 and 1/4. Both handles lie parallel to a-c, so the curves meet at b
    // without a kink.
    const float fa = tension * d1 / (d1 + d2);
    const float fb = tension - fa;
    out[0] = b + (a - c) * fa;
    out[1] = b - (a - c) * fb;
}

// Segments go through the virtual draw calls, so subclasses see each one. Outside a continuous
// line each segment is its own step and restarts the spacing; inside one, spacing runs across the
// joints.
void QZPen::drawSmoothLine(const std::vector<Vec2*>& points, float tension) {
    const size_t n = points.size();
    for (const Vec2* p : points)
        if (!p) {
            engine::Log::print(kTag, "drawSmoothLine: null point in the list");
            return;
        }
    if (n == 0) return;
    if (n == 1) {
        drawLine(*points[0], *points[0]);
        return;
    }
    if (n == 2) {
        drawLine(*points[0], *points[1]);
        return;
    }
    const auto& p = points;
    if (p[0]->fuzzyEquals(*p[n - 1], FLT_EPSILON)) {
        // Closed: the loop p0 .. p[n-2] (p[n-1] is p0 again).
        const size_t m = n - 1;
        // With n = 5, m is 4: p0 looks back to p[3], p[3] looks ahead to p[4], and the last
        // segment uses control[0][0], so the closing joint is smooth too.
        std::vector<std::array<Vec2, 2>> control(m);
        for (size_t i = 0; i < m; ++i) {
            const Vec2& prev = *p[(i + m - 1) % m];
            const Vec2& next = *p[i + 1];
            computeControlPoint(prev, *p[i], next, control[i].data(), tension);
        }
        for (size_t j = 1; j <= m; ++j) drawBezier(*p[j - 1], control[j - 1][1], control[j % m][0], *p[j]);
        return;
    }
    // End points lack a second neighbour, so their control entries stay unused and the outer
    // segments are quadratic. Three points give two quadratics; four add one cubic between.
    std::vector<std::array<Vec2, 2>> control(n);
    for (size_t i = 1; i + 1 < n; ++i)
        computeControlPoint(*p[i - 1], *p[i], *p[i + 1], control[i].data(), tension);
    drawQuadraticBezier(*p[0], control[1][0], *p[1]);
    for (size_t j = 1; j + 2 < n; ++j) drawBezier(*p[j], control[j][1], control[j + 1][0], *p[j + 1]);
    drawQuadraticBezier(*p[n - 2], control[n - 2][1], *p[n - 1]);
}

// ---------------------------------------------------------------- stamp properties

void QZPen::setPenColor(const Color3B& color) {
    for (QZPenSprite* s : _stamps) s->setColor(color);
}

Color3B QZPen::getPenColor() const {
    return _mainStamp->getColor();
}

void QZPen::setPenOpacity(uint8_t opacity) {
    for (QZPenSprite* s : _stamps) s->setOpacity(opacity);
}

uint8_t QZPen::getPenOpacity() const {
    return _mainStamp->getOpacity();
}

void QZPen::setPenBlendMode(const BlendFunc& blend) {
    for (QZPenSprite* s : _stamps) s->setBlendFunc(blend);
}

BlendFunc QZPen::getPenBlendMode() const {
    return _mainStamp->getBlendFunc();
}

void QZPen::setPenRotate(float degrees) {
    for (QZPenSprite* s : _stamps) s->setRotation(degrees);
}

float QZPen::getPenRotation() const {
    return _mainStamp->getRotation();
}

void QZPen::setPenEraserMode(bool on) {
    // The previous blend mode is not remembered; turning the eraser off sets the normal one.
    setPenBlendMode(on ? BlendFunc{engine::blend::ZERO, engine::blend::ONE_MINUS_SRC_ALPHA}
                       : BlendFunc{engine::blend::ONE, engine::blend::ONE_MINUS_SRC_ALPHA});
}

void QZPen::setAntiAliasTexParameters() {
    if (_mainStamp->getTexture()) _mainStamp->getTexture()->setAntiAliasTexParameters();
}

int QZPen::getPenTextureSize() const {
    const engine::Size size = _mainStamp->getContentSize();
    const float w = size.width * _mainStamp->getScaleX();
    const float h = size.height * _mainStamp->getScaleY();
    return static_cast<int>(w > h ? w : h);
}

void QZPen::setPenSize(float scale) {
    _sizeMin = _sizeMax = scale;
    for (QZPenSprite* s : _stamps) s->setScale(scale);
}

float QZPen::getPenSize() const {
    return _mainStamp->getScaleX();
}

void QZPen::setRandomPenSize(float minimum, float maximum) {
    _sizeMin = minimum;
    _sizeMax = maximum;
    if (minimum == maximum) setPenSize(minimum);
}

void QZPen::setDrawStep(int step) {
    // Keeps the step at 1 or more, without which _drawLine's loop would not advance.
    if (step > 0) _drawStep = step;
}

void QZPen::setRandomPenRotate(bool on, int range) {
    _randomRotate = on;
    _randomRotateRange = (on && range < 1) ? 1 : range;
}

// ---------------------------------------------------------------- colours

void QZPen::setSmoothPenColorEveryPoint(bool on, int steps) {
    _smoothColorEveryPoint = on;
    // The gradient divides by the step count.
    _smoothSteps = steps < 1 ? 1 : steps;
    if (on) randomSmoothPenColor();
}

Color3B QZPen::getPenRandomColor() const {
    if (!_penColors.empty())
        return _penColors[static_cast<size_t>(QZUtils::randomInt(static_cast<int>(_penColors.size())))];
    // Separate statements fix the order of the draws; C++ leaves the evaluation order of function
    // arguments open, which could swap channels.
    const int r = QZUtils::randomInt(256);
    const int g = QZUtils::randomInt(256);
    const int b = QZUtils::randomInt(256);
    return Color3B(static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b));
}

void QZPen::randomPenColor() {
    if (_smoothColorEveryPoint)
        randomSmoothPenColor();
    else
        setPenColor(getPenRandomColor());
}

void QZPen::randomSmoothPenColor() {
    _smoothIndex = QZUtils::randomInt(static_cast<int>(_penColors.size()));
    _smoothStep = QZUtils::randomInt(_smoothSteps);
}

Color3B QZPen::smoothColorAt(int index, int step) const {
    // Callers must ensure a non-empty palette and an index inside it. The last entry blends into
    // the first, a single entry with itself.
    const int count = static_cast<int>(_penColors.size());
    const Color3B& a = _penColors[static_cast<size_t>(index)];
    const Color3B& b = _penColors[static_cast<size_t>((index + 1) % count)];
    auto mix = [&](int from, int to) {
        // Integer blend: from 100 to 200 at step 1 of 4 gives 125; step _smoothSteps gives the
        // next entry's colour.
        return static_cast<uint8_t>(from + (to - from) * step / _smoothSteps);
    };
    return Color3B(mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b));
}

Color3B QZPen::getNextSmoothPenColor() {
    if (_penColors.empty()) return Color3B::white();
    const int count = static_cast<int>(_penColors.size());
    ++_smoothStep;
    if (_smoothStep > _smoothSteps) {
        _smoothStep = 0;
        _smoothIndex = (_smoothIndex + 1) % count;
    }
    // setPenColorArray leaves the index alone, so a shorter palette can strand it: index 5 with 3
    // colours becomes 2.
    if (_smoothIndex < 0 || _smoothIndex >= count) _smoothIndex = ((_smoothIndex % count) + count) % count;
    return smoothColorAt(_smoothIndex, _smoothStep);
}

void QZPen::setSmoothPenColor(long long index, long long step) {
    if (_penColors.empty()) {
        engine::Log::print(kTag, "setSmoothPenColor: the pen has no palette");
        return;
    }
    const long long count = static_cast<long long>(_penColors.size());
    const long long steps = _smoothSteps;
    // With 4 steps and 5 colours, (0, 10) becomes (2, 2), half way from entry 2 to entry 3.
    if (std::llabs(step) > steps) {
        index += step / steps;
        step %= steps;
        if (step <= 0) step += steps;
    }
    // An index outside the palette (given directly) wraps like one folded from the step.
    index = ((index % count) + count) % count;
    _smoothIndex = static_cast<int>(index);
    _smoothStep = static_cast<int>(step);
    setPenColor(smoothColorAt(_smoothIndex, _smoothStep));
}

void QZPen::backupPenColor() {
    _backupColor = getPenColor();
    _backupIndex = _smoothIndex;
    _backupStep = _smoothStep;
}

void QZPen::restorePenColor() {
    setPenColor(_backupColor);
    _smoothIndex = _backupIndex;
    _smoothStep = _backupStep;
}

QZPenSprite* QZPen::createPoolStamp(engine::Texture2D* texture) const {
    return QZPenSprite::createWithTexture(texture);
}

QZPen* QZPen::clone() const {
    // Calls QZPen::create directly, so a subclass that inherits this method also yields a plain
    // QZPen.
    QZPen* pen = QZPen::create(_penImageFileName);
    if (pen) copyStampSettingsTo(pen);
    return pen;
}

void QZPen::copyStampSettingsTo(QZPen* pen) const {
    // setPenSize overwrites the size range, so it comes first; in the other order a range of 0.5
    // to 1.5 would collapse to the present size.
    pen->setPenSize(getPenSize());
    pen->setRandomPenSize(_sizeMin, _sizeMax);
    pen->setPenColor(getPenColor());
    pen->setPenOpacity(getPenOpacity());
    pen->setPenRotate(getPenRotation());
    pen->setPenBlendMode(getPenBlendMode());
    pen->setDrawStep(_drawStep);
}
