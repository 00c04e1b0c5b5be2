#pragma once
// A pen that repeats every stroke with a second pen, each drawing into its own render texture
// (two-layer strokes). The second pen is this pen's child (z 1), so it lives as long as the first.
// Main thread.

#include <string>

#include "framework/painting/QZPen.h"

class QZPenDouble : public QZPen {
  public:
    // The first pen stamps `file` at `opacity`, the second stamps `secondFile`. Null (with a log
    // line) when either picture cannot be loaded.
    static QZPenDouble* create(const std::string& file, uint8_t opacity, const std::string& secondFile);
    bool init(const std::string& file, uint8_t opacity, const std::string& secondFile);
    using QZPen::init;

    QZPen* getSecondPen() const { return _secondPen; }
    // render1 for this pen's continuous lines, render2 for the second pen's (neither retained).
    void setPenRender(engine::RenderTexture* render1, engine::RenderTexture* render2);

    void beginDrawContinuousLine() override;
    void endDrawContinuousLine() override;
    void drawLine(const engine::Vec2& from, const engine::Vec2& to) override;
    void drawBezier(const engine::Vec2& p0, const engine::Vec2& p1, const engine::Vec2& p2,
                    const engine::Vec2& p3) override;
    void drawQuadraticBezier(const engine::Vec2& p0, const engine::Vec2& p1, const engine::Vec2& p2) override;
    void setPenSize(float scale) override;
    float getPenSize() const override;
    void setDrawStep(int step) override;
    bool isDoublePen() const override { return true; }
    // Rewinds both pens' stamp pools; without it the second pen's pool would grow with every
    // stamp it ever placed, since hosts rewind only the pen they hold.
    void resetBatchIndex() override;

  private:
    QZPen* _secondPen = nullptr;  // child
};
