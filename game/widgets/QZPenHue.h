#pragma once
// The hue brush: a canvas pen whose stamps (SpriteWithHue) are all turned by one hue, so one
// stamp picture paints every colour. While the child paints, the pen can step its hue round the
// colour circle by itself (addPenHue), kept inside or outside a band of hues measured from the
// stamp picture's own hue (the start angle). Main thread.

#include <functional>
#include <string>

#include "framework/painting/QZPen.h"

class SpriteWithHue;

// The band the resulting hue (start angle + pen hue, degrees) must lie in after an automatic step.
enum PenColorHueType {
    kPenColorHueOutside = 0,  // below 70 or above 275
    kPenColorHueInside = 1,   // strictly between 70 and 275
    kPenColorHueAny = 2,
};

class QZPenHue : public QZPen {
  public:
    using DrawingCallback = std::function<void(engine::Node*)>;

    // Autoreleased; null (logged) when the stamp picture cannot be loaded.
    static QZPenHue* create(const std::string& file);
    bool init(const std::string& file) override;
    using QZPen::init;

    // Degrees; values <= 0 or >= 360 become 0. Every stamp takes the hue at once.
    void setPenHue(float degrees);
    float getPenHue() const { return _hue; }
    // Degrees to the radians the stamps take.
    static float ConvertHueAngleToHue(float degrees);
    // Steps the hue by `step` degrees until the resulting hue lies in the band (see
    // PenColorHueType); nothing while hue changes are off or the pen erases. A step that cannot
    // reach the band stops after one full turn (a zero step after one step) with a log line.
    void addPenHue(float step);
    // The stamp picture's own hue (degrees); also picks the band: inside when 70 <= degrees <= 275.
    void setStartHueAngle(float degrees);
    float getStartHueAngle() const { return _startHueAngle; }
    void setOnDrawingCallBack(const DrawingCallback& callback) { _drawingCallback = callback; }
    SpriteWithHue* getTemplateStamp() const { return _templateStamp; }

    virtual int getEachchangeNum() const { return _eachchangeNum; }
    virtual void setEachchangeNum(int count) { _eachchangeNum = count; }
    virtual bool getAutoAddHueEachDraw() const { return _autoAddHueEachDraw; }
    virtual void setAutoAddHueEachDraw(bool on) { _autoAddHueEachDraw = on; }
    virtual int getPenIndex() const { return _penIndex; }
    virtual void setPenIndex(int index) { _penIndex = index; }
    virtual int getHueChangeAble() const { return _hueChangeAble; }
    virtual void setHueChangeAble(int able) { _hueChangeAble = able; }
    virtual PenColorHueType getPenHueType() const { return _penHueType; }
    virtual void setPenHueType(PenColorHueType type) { _penHueType = type; }
    virtual bool getPlaySoundWhenMoving() const { return _playSoundWhenMoving; }
    virtual void setPlaySoundWhenMoving(bool on) { _playSoundWhenMoving = on; }
    // After every drawLine: with five or more stamps inside the canvas in that stretch and
    // automatic steps on, one step of 10 degrees (at most one per 500 ms for all pens); then the
    // drawing callback.
    virtual void doEventDrawingCallBack();

    // One stretch of a stroke (the canvas calls it for each finger move).
    void drawLine(const engine::Vec2& from, const engine::Vec2& to) override;
    // A new hue pen of the same picture with size, size range, pen index, colour, opacity,
    // rotation, blend and step; hue, band, switches and callback are not copied.
    QZPenHue* clone() const override;

  protected:
    // The framework pen's line, with a log line for a stroke's first stretch that is shorter
    // than the step.
    bool _drawHueLine(const engine::Vec2& from, const engine::Vec2& to);
    // Counts the stamps inside the canvas (and sounds them when asked), then places them.
    void _visitSprite(const engine::Vec2& position, const engine::Vec2& from,
                      const engine::Vec2& to) override;
    QZPenSprite* createPoolStamp(engine::Texture2D* texture) const override;

  private:
    void applyHueToStamps();
    bool inBand(float hue) const;

    float _hue = 0;
    SpriteWithHue* _templateStamp = nullptr;  // stamp 0 of the pool
    DrawingCallback _drawingCallback;
    int _eachchangeNum = 0;
    bool _autoAddHueEachDraw = false;
    int _penIndex = 0;
    int _hueChangeAble = 0;
    PenColorHueType _penHueType = kPenColorHueAny;
    bool _playSoundWhenMoving = false;
    float _startHueAngle = 0;
};
