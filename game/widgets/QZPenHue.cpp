#include "game/widgets/QZPenHue.h"

#include <cmath>

#include "engine/base/Log.h"
#include "engine/render/Texture2D.h"
#include "framework/nodes/QZLayer.h"
#include "framework/utils/QZUtils.h"
#include "game/shell/Common.h"
#include "game/shell/SoundTable.h"
#include "game/widgets/SpriteWithHue.h"

using engine::Vec2;

namespace {

const char* const kTag = "QZUtils";
const char* const kMovingSound = "P008:015";
const char* const kChangeHueName = "changehue";
constexpr long kChangeHueMs = 500;
constexpr float kAutoStep = 10;
// More stamps than this inside the canvas in one stretch count as painting, not a slip.
constexpr int kStampsBeforeAutoStep = 4;
constexpr float kBandLow = 70;
constexpr float kBandHigh = 275;

// Degrees folded into [0, 360).
float foldDegrees(float degrees) {
    if (degrees >= 360) degrees -= 360;
    if (degrees < 0) degrees += 360;
    return degrees;
}

}  // namespace

QZPenHue* QZPenHue::create(const std::string& file) {
    return engine::createAndInit<QZPenHue>(file);
}

bool QZPenHue::init(const std::string& file) {
    // The framework pen loads the picture, places the pen and remembers the file; its plain stamp
    // is then replaced by a hue stamp of the same picture (its texture, not the file looked up
    // again: a scene makes a pen for each of its canvases at every pick).
    if (!QZPen::init(file)) return false;
    SpriteWithHue* stamp = SpriteWithHue::createWithTexture(_mainStamp->getTexture(), 0);
    if (!stamp) {
        engine::Log::print(kTag, "%s: %s", file.c_str(), "hue stamp could not be made");
        return false;
    }
    stamp->setHue(0);
    _stamps.replace(0, stamp);
    _mainStamp = stamp;
    _templateStamp = stamp;
    setAntiAliasTexParameters();
    return true;
}

QZPenSprite* QZPenHue::createPoolStamp(engine::Texture2D* texture) const {
    // Every stamp of the pen takes the same hue and opacity: sharing the template's program state,
    // the stamps of a stretch draw in one call instead of a call (and its uniforms) each.
    SpriteWithHue* stamp = SpriteWithHue::createWithTexture(texture, _templateStamp->getHue());
    if (stamp) stamp->shareProgramStateOf(_templateStamp);
    return stamp;
}

// ---------------------------------------------------------------- hue

float QZPenHue::ConvertHueAngleToHue(float degrees) {
    return degrees / 180.0f * 3.1415927f;
}

void QZPenHue::applyHueToStamps() {
    const float radians = ConvertHueAngleToHue(_hue);
    for (QZPenSprite* stamp : _stamps) static_cast<SpriteWithHue*>(stamp)->setHue(radians);
}

void QZPenHue::setPenHue(float degrees) {
    _hue = (degrees <= 0 || degrees >= 360) ? 0 : degrees;
    applyHueToStamps();
}

void QZPenHue::setStartHueAngle(float degrees) {
    _startHueAngle = degrees;
    _penHueType = (degrees >= kBandLow && degrees <= kBandHigh) ? kPenColorHueInside : kPenColorHueOutside;
}

bool QZPenHue::inBand(float hue) const {
    const float r = foldDegrees(_startHueAngle + hue);
    switch (_penHueType) {
        case kPenColorHueInside:
            return r > kBandLow && r < kBandHigh;
        case kPenColorHueOutside:
            return r < kBandLow || r > kBandHigh;
        default:
            return true;
    }
}

void QZPenHue::addPenHue(float step) {
    if (!_hueChangeAble) return;
    const engine::BlendFunc blend = getPenBlendMode();
    if (blend.src == engine::blend::ZERO && blend.dst == engine::blend::ONE_MINUS_SRC_ALPHA) return;
    // One full turn visits every hue the step can reach; a zero step reaches none but its own.
    const float size = std::fabs(step);
    const int bound = size > 0 ? static_cast<int>(std::ceil(360.0f / size)) : 1;
    bool reached = false;
    for (int i = 0; i < bound && !reached; ++i) {
        _hue = foldDegrees(_hue + step);
        reached = inBand(_hue);
    }
    if (!reached) engine::Log::print(kTag, "%s: %s %d", "addPenHue", "band not reached after steps:", bound);
    applyHueToStamps();
}

// ---------------------------------------------------------------- drawing

void QZPenHue::doEventDrawingCallBack() {
    if (_eachchangeNum > kStampsBeforeAutoStep && _autoAddHueEachDraw &&
        QZUtils::canClick(kChangeHueName, kChangeHueMs))
        addPenHue(kAutoStep);
    if (_drawingCallback) _drawingCallback(this);
}

void QZPenHue::drawLine(const Vec2& from, const Vec2& to) {
    _eachchangeNum = 0;
    beginDraw();
    _drawHueLine(from, to);
    endDraw();
    doEventDrawingCallBack();
}

bool QZPenHue::_drawHueLine(const Vec2& from, const Vec2& to) {
    const Vec2 start = _newLine ? from : _lastPoint;
    if (_newLine && !_autoRotate && start.distance(to) < static_cast<float>(_drawStep))
        engine::Log::print(kTag, "%s: %s", "_drawHueLine", "--------draw point near-----------");
    return _drawLine(from, to);
}

void QZPenHue::_visitSprite(const Vec2& position, const Vec2& from, const Vec2& to) {
    auto* canvas = dynamic_cast<QZLayer*>(getParent());
    if (canvas && canvas->getSelfRectInNode().containsPoint(position)) {
        ++_eachchangeNum;
        // Every such stamp asks; the sound row's own blocker keeps them from piling up.
        if (_playSoundWhenMoving) Common::playSound(kMovingSound);
    }
    QZPen::_visitSprite(position, from, to);
}

QZPenHue* QZPenHue::clone() const {
    QZPenHue* pen = QZPenHue::create(_penImageFileName);
    if (!pen) return nullptr;
    copyStampSettingsTo(pen);
    pen->setPenIndex(_penIndex);
    return pen;
}
