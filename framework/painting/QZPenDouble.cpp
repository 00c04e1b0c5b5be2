/*
 * Keeps two pens in step: each overridden drawing call runs the base version for this pen, then
 * repeats with the same arguments on the second. One pen's drawing step ends before the other's
 * begins, so their line textures are not open together. drawSmoothLine needs no override, as its
 * segments arrive through the overridden line and curve calls.
 */
#include "framework/painting/QZPenDouble.h"

#include <new>

#include "engine/base/Log.h"

using engine::Vec2;

QZPenDouble* QZPenDouble::create(const std::string& file, uint8_t opacity, const std::string& secondFile) {
    return engine::createAndInit<QZPenDouble>(file, opacity, secondFile);
}

bool QZPenDouble::init(const std::string& file, uint8_t opacity, const std::string& secondFile) {
    if (!QZPen::init(file)) return false;
    // Reaches the first pen's stamps only; the second keeps the opacity it is created with.
    setPenOpacity(opacity);
    _secondPen = QZPen::create(secondFile);
    if (!_secondPen) {
        engine::Log::print("QZPen", "%s: second pen of a double pen could not be made", secondFile.c_str());
        return false;
    }
    addChild(_secondPen, 1);
    return true;
}

void QZPenDouble::setPenRender(engine::RenderTexture* render1, engine::RenderTexture* render2) {
    setDrawContinuousLineRender(render1);
    _secondPen->setDrawContinuousLineRender(render2);
}

void QZPenDouble::beginDrawContinuousLine() {
    QZPen::beginDrawContinuousLine();
    _secondPen->beginDrawContinuousLine();
}

void QZPenDouble::endDrawContinuousLine() {
    QZPen::endDrawContinuousLine();
    _secondPen->endDrawContinuousLine();
}

void QZPenDouble::drawLine(const Vec2& from, const Vec2& to) {
    QZPen::drawLine(from, to);
    _secondPen->drawLine(from, to);
}

void QZPenDouble::drawBezier(const Vec2& p0, const Vec2& p1, const Vec2& p2, const Vec2& p3) {
    QZPen::drawBezier(p0, p1, p2, p3);
    _secondPen->drawBezier(p0, p1, p2, p3);
}

void QZPenDouble::drawQuadraticBezier(const Vec2& p0, const Vec2& p1, const Vec2& p2) {
    QZPen::drawQuadraticBezier(p0, p1, p2);
    _secondPen->drawQuadraticBezier(p0, p1, p2);
}

void QZPenDouble::setPenSize(float scale) {
    // The QZPen:: prefix avoids endless recursion into this override. Colour, opacity and blend
    // setters are not virtual, so they reach the second pen only through getSecondPen().
    QZPen::setPenSize(scale);
    _secondPen->setPenSize(scale);
}

float QZPenDouble::getPenSize() const {
    return QZPen::getPenSize();
}

void QZPenDouble::setDrawStep(int step) {
    QZPen::setDrawStep(step);
    _secondPen->setDrawStep(step);
}

void QZPenDouble::resetBatchIndex() {
    QZPen::resetBatchIndex();
    _secondPen->resetBatchIndex();
}
