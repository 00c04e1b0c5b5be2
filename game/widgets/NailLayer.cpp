/*
 * Lets a player paint and decorate one nail of a hand. Strokes go onto two hidden canvases;
 * together with a mask of the nail's shape they are composed into nail-sized textures, which are
 * what the screen shows, with pattern, gloss and decorations stacked above. A tap opens an idle
 * nail and a notification tells the other nails to stand back; from then on update recomposes
 * colour and pattern according to the nail's state. A shape change does part of its work at once
 * and leaves the rest to finishShape, which has to run before the nail's picture or canvases are
 * used again.
 */
#include "game/widgets/NailLayer.h"

#include <cstring>
#include <typeinfo>

#include "engine/actions/Actions.h"
#include "engine/base/Integer.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/input/NotificationCenter.h"
#include "engine/math/Mat4.h"
#include "engine/render/FrameBuffer.h"
#include "engine/render/Image.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "framework/base/QZTouchEvent.h"
#include "framework/nodes/QZSprite.h"
#include "framework/painting/QZCanvas.h"
#include "framework/painting/QZPen.h"
#include "framework/utils/QZUtils.h"
#include "game/shell/Common.h"
#include "game/shell/PUtils.h"
#include "game/shell/SoundTable.h"
#include "game/tables/ConfigDataTemplate.h"
#include "game/tables/ScrollItemTemplate.h"
#include "game/widgets/DecorSprite.h"
#include "game/widgets/HintRings.h"
#include "game/widgets/PaintComposer.h"
#include "game/widgets/QZPenHue.h"

using namespace engine;

namespace {

const char* const kTag = "QZUtils";
const char* const kShowSingleNail = "showSingleNail";
const char* const kRingFile = "game/03_minigame/p008/cicle001.png";
const char* const kPenFile = "game/03_minigame/p008/nailcolor/001.png";
const char* const kPatternFile = "game/03_minigame/p008/pattern/001.png";
const char* const kGlitterFile = "game/03_minigame/p008/nailcolor/005.png";
const char* const kHighLightFile = "game/03_minigame/p008/hand/hand_gao.png";
const char* const kDecorSound = "P008:017";
const char* const kBuildParticle = "nail.plist";
// Serves both as the pen index of the glitter canvas and as the user tag of the glitter sprite, so
// the first glitter stroke and the sprite agree.
constexpr int kGlitterIndex = 7;
// These z values order the children of the nail layer: nail, colour, glitter, pattern, gloss,
// decorations, then hint rings. A value moved past its neighbour changes what covers what.
constexpr int kMaskZ = 10;
constexpr int kNailZ = 80;
constexpr int kCanvasZ = 100;
constexpr int kColorZ = 101;
constexpr int kStarZ = 105;
constexpr int kGlitterSpriteZ = 140;
constexpr int kPatternZ = 150;
constexpr int kHighLightZ = 450;
constexpr int kDecorLayerZ = 500;
constexpr int kRing1Z = 900;
constexpr int kRing2Z = 901;
constexpr int kParticleZ = 9999;
constexpr int kDecorParticleZ = 5000;
// Counts inside the decoration layer, unlike the values above: a dragged decoration rises over its
// siblings, yet stays below the rings, since its whole layer sits at 500.
constexpr int kRaisedDecorZ = 20000;

}  // namespace

// With targetsLater set, init leaves out makeTargets and the caller has to run it: until then the
// nail has no canvases, paint textures or picture to test points against.
NailLayer* NailLayer::create(Node* nailSprite, bool targetsLater) {
    return createAndInit<NailLayer>(nailSprite, targetsLater);
}

// Names the pictures that building a nail loads, so it has to follow init and what init calls. The
// particle effect's picture is looked up from its plist and left out when none is found.
std::vector<std::string> NailLayer::getBuildPictures() {
    std::vector<std::string> pictures = {kRingFile,  kPenFile,     kPatternFile,
                                         kNoPattern, kGlitterFile, kHighLightFile};
    const std::string effect = ParticleSystem::getTextureFileOf(std::string("particles/") + kBuildParticle);
    if (!effect.empty()) pictures.push_back(effect);
    return pictures;
}

// The picture is counted by hand rather than held as a child, so its last reference is given back
// here.
NailLayer::~NailLayer() {
    safeRelease(_nailImage);
}

// Retains the new picture before releasing the old one: when both are the same object with a
// single reference, the other order would destroy it in between. Null just drops the picture.
void NailLayer::setNailImage(Image* image) {
    safeRetain(image);
    safeRelease(_nailImage);
    _nailImage = image;
}

// The layer takes over the layout sprite's place, scale and rotation, and a clone of that sprite
// becomes its plain child. Points in the layer's space are therefore points of the unscaled nail
// picture, which the opaque-pixel tests count on.
bool NailLayer::init(Node* layoutSprite, bool targetsLater) {
    if (!QZLayer::init()) return false;
    _nailSprite = PaintComposer::cloneSprite(layoutSprite);
    if (!_nailSprite) {
        Log::print(kTag, "%s: %s", "NailLayer::init", "the nail is not a framework sprite");
        return false;
    }
    const Size size = _nailSprite->getContentSize();
    setContentSize(size);
    setAnchorPoint(Vec2(0.5f, 0));
    setIgnoreAnchorPointForPosition(false);
    setScaleX(layoutSprite->getScaleX());
    setScaleY(layoutSprite->getScaleY());
    setPosition(layoutSprite->getPosition());
    setRotation(layoutSprite->getRotation());

    // Scale and rotation already sit on the layer; left on the clone as well they would apply
    // twice, a 0.5 scale showing as 0.25.
    _nailSprite->setScale(1);
    _nailSprite->setRotation(0);
    _nailSprite->setAnchorPoint(Vec2(0.5f, 0));
    _nailSprite->setPosition(Vec2(size.width / 2, 0));
    addChild(_nailSprite, kNailZ);

    noClickMoveEffect();
    setTouchSwallowsTouches(false);
    // The touch area is a fixed rectangle and doesn't follow the content size, so
    // changeNewStyleNail sets it again.
    setCustomizeTouchRect(Rect(0, 0, size.width, size.height), true);
    setOnClick([this](Node* node, QZTouchEvent* event) { onClickNailSprite(node, event); });

    initDecorLayer();
    scheduleUpdate();
    initNailTips();
    PUtils::playParticelFromNodeCenter(kBuildParticle, this, kParticleZ, -1);
    // The owner that builds several nails behind a curtain makes their targets in steps of its own.
    return targetsLater || makeTargets();
}

// The order matters: initCanvasLayer makes the mask that initNailHighRight draws with. A nail
// passed as sameShape can lend its picture, which saves reading one back from the renderer.
bool NailLayer::makeTargets(const NailLayer* sameShape) {
    initCanvasLayer();
    initImage(sameShape);
    initNailHighRight();
    if (!_nailCanvas || !_starCanvas || !_colorTexture || !_nailImage) {
        Log::print(kTag, "%s: %s", "NailLayer::init",
                   "canvases, textures or the nail picture could not be made");
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- pieces

void NailLayer::removePiece(Node* piece) {
    if (!piece) return;
    // The record is keyed by address: left behind, it could later vouch for a different texture
    // created at the same address. The caller's own pointer isn't touched, so callers assign it
    // anew afterwards.
    _clearedVersions.erase(piece);
    removeChild(piece, true);
}

void NailLayer::initDecorLayer() {
    // An empty one is as good as a new one (a shape tap made five).
    if (!_decorLayer || !_decorLayer->getChildren().empty()) {
        removePiece(_decorLayer);
        _decorLayer = QZLayer::create();
        addChild(_decorLayer, kDecorLayerZ);
    }
    // Runs for a kept layer too, since the nail may have a new size. Anchored and placed at the
    // centre, the layer has its origin on the nail layer's: for 100 by 160 the centre goes to (50,
    // 80) and the corner to (0, 0). Decoration positions can thus be used as nail positions.
    const Size size = getContentSize();
    _decorLayer->setContentSize(size);
    _decorLayer->setAnchorPoint(Vec2(0.5f, 0.5f));
    _decorLayer->setIgnoreAnchorPointForPosition(false);
    _decorLayer->setPosition(Vec2(size.width / 2, size.height / 2));
}

QZCanvas* NailLayer::makeCanvas() {
    const Size size = _nailSprite->getContentSize();
    QZCanvas* canvas = QZCanvas::create();
    if (!canvas) return nullptr;
    // The hand drives the nail's strokes without discard, smoothing or a double pen: they never
    // need the stroke buffer, and each picture made is a pass to wait for.
    canvas->setStrokeBufferOnDemand(true);
    canvas->setCanvasSize(static_cast<int>(size.width), static_cast<int>(size.height));
    if (!canvas->getRender()) {
        Log::print(kTag, "%s: %s", "NailLayer", "the canvas picture could not be made");
        return nullptr;  // autoreleased
    }
    setUpCanvas(canvas);
    addChild(canvas, kCanvasZ);
    return canvas;
}

// Shared by makeCanvas and resetCanvas, so a kept canvas ends up in the same state as a new one.
// The canvas stays invisible because its strokes reach the screen only through the composed
// textures.
void NailLayer::setUpCanvas(QZCanvas* canvas) {
    const Size size = _nailSprite->getContentSize();
    canvas->setTouchSwallowsTouches(false);
    canvas->setAnchorPoint(Vec2(0.5f, 0.5f));
    canvas->setIgnoreAnchorPointForPosition(false);
    canvas->setPosition(Vec2(size.width / 2, size.height / 2));
    canvas->getCanvasSprite()->setBlendFunc(PaintComposer::kMaskMultiply);
    canvas->setVisible(false);
    canvas->setTouchDrawEnabled(false, false, false, false);
    canvas->setTouchDrawOutside(false);
    canvas->saveCurrentProperties();
}

// Makes a new pen rather than adjusting the present one, so an eraser mode or index left on the
// old pen doesn't carry over.
void NailLayer::initCanvasPen(QZCanvas* canvas, int index) {
    QZPenHue* pen = QZPenHue::create(kPenFile);
    if (!canvas || !pen) return;
    pen->setPenIndex(index);
    pen->setPenSize(_penSize);
    pen->setPenOpacity(255);
    pen->setHueChangeAble(0);
    pen->setAutoAddHueEachDraw(true);
    pen->setPlaySoundWhenMoving(true);
    canvas->setPen(pen);
}

// Returns null when the texture can't be made. A new one is noted as empty straight away, so visit
// can skip it and clearIfDrawn need not clear it until something is drawn.
RenderTexture* NailLayer::addTexture(int z, bool visible) {
    RenderTexture* texture = PaintComposer::createTexture(_nailSprite->getContentSize());
    if (!texture) return nullptr;
    texture->setVisible(visible);
    addChild(texture, z);
    noteCleared(texture);
    return texture;
}

// Has to run after the nail sprite has its current picture, because both the mask and the target
// sizes are taken from it. The canvases are then emptied later, emptied now or built anew.
void NailLayer::initCanvasLayer(bool resetLater) {
    removePiece(_mask);
    _mask = PaintComposer::cloneSprite(_nailSprite);
    if (_mask) {
        _mask->setVisible(false);
        _mask->saveCurrentProperties();
        addChild(_mask, kMaskZ);
    }
    // Making a canvas makes its two pictures, each a pass to wait for (the two canvases were half
    // of a shape change): for a shape of the same size they are kept and emptied instead.
    const bool keep = canKeepCanvas(_nailCanvas) && canKeepCanvas(_starCanvas);
    if (keep && resetLater) {
        // Hidden and drawn only into the nail's targets while it is open: emptying them and
        // their new pens can wait (five nails' were a third of the shape tap). The generator is
        // reseeded now, as the reset would, before the change's particles draw from it.
        _canvasesPending = true;
        QZUtils::randomize();
    } else if (keep) {
        resetCanvases();
    } else {
        // Only the old canvases' records and nodes go here; the two pointers are overwritten right
        // below.
        removeCanvas(_nailCanvas);
        removeCanvas(_starCanvas);
        _nailCanvas = makeCanvas();
        _starCanvas = makeCanvas();
        // Whatever a new canvas queued for its pictures runs now: what is noted as empty is.
        if (Renderer* renderer = Director::getInstance()->getRenderer()) renderer->render();
        noteCanvasCleared(_nailCanvas);
        noteCanvasCleared(_starCanvas);
        initCanvasPen(_nailCanvas, 0);
        initCanvasPen(_starCanvas, kGlitterIndex);
    }
    initPaintTextures();
}

bool NailLayer::canKeepCanvas(const QZCanvas* canvas) const {
    if (!canvas || !canvas->getRender()) return false;
    const Size size = _nailSprite->getContentSize();
    // Both sizes are cut to whole numbers because makeCanvas passes whole numbers: a nail 120.7
    // wide has a canvas 120 wide, and comparing the raw values would refuse it each time.
    const Size canvasSize = canvas->getCanvasSize();
    // A stroke under way, an undo history or a double pen's pictures are more than a new canvas
    // has; such a canvas is made anew.
    return static_cast<int>(canvasSize.width) == static_cast<int>(size.width) &&
           static_cast<int>(canvasSize.height) == static_cast<int>(size.height) &&
           !canvas->isTouchDrawing() && !canvas->isEnableUndo() && !canvas->getPenRender1();
}

// Both canvases must exist, which canKeepCanvas has established on either way here. The renderer
// runs first so that drawing still queued lands before the clearing and not on top of it.
void NailLayer::resetCanvases() {
    if (Renderer* renderer = Director::getInstance()->getRenderer()) renderer->render();
    // When the reset was put off, initCanvasLayer has already reseeded the generator. Doing it
    // again here would disturb the random numbers drawn since, so the flag is read before it is
    // lowered.
    resetCanvas(_nailCanvas, !_canvasesPending);
    resetCanvas(_starCanvas, !_canvasesPending);
    _canvasesPending = false;
    initCanvasPen(_nailCanvas, 0);
    initCanvasPen(_starCanvas, kGlitterIndex);
}

void NailLayer::resetCanvas(QZCanvas* canvas, bool reseed) {
    // What makeCanvas gives, on the canvas there is: what a stroke or the hand changed goes back.
    clearIfDrawn(canvas->getRender());
    clearIfDrawn(canvas->getTempRender());
    // Touch offset, flip, touch area and callbacks may have been set for the last drawing session.
    // Clearing the callbacks also lets go of whatever they captured.
    canvas->setTouchDrawOffset(Vec2(), true);
    canvas->setTouchDrawFlipY(false);
    const Size whole = canvas->getCanvasSize();
    canvas->setCustomizeTouchRect(Rect(0, 0, whole.width, whole.height));
    canvas->setOnTouchDrawBegan({});
    canvas->setOnTouchDrawBeganAfter({});
    canvas->setOnTouchDrawing({});
    canvas->setOnTouchDrawEnd({});
    canvas->setOnUndoChanged({});
    setUpCanvas(canvas);
    // A new canvas reseeds the random generator; so does a kept one, so that what draws from it
    // next (a tapped decoration's place) comes out as it would.
    if (reseed) QZUtils::randomize();
}

// The canvas's two pictures have records of their own, apart from the canvas. They are erased
// while the canvas can still hand out the pointers that serve as keys.
void NailLayer::removeCanvas(QZCanvas* canvas) {
    if (!canvas) return;
    _clearedVersions.erase(canvas->getRender());
    _clearedVersions.erase(canvas->getTempRender());
    removePiece(canvas);
}

void NailLayer::noteCanvasCleared(QZCanvas* canvas) {
    if (!canvas) return;
    noteCleared(canvas->getRender());
    noteCleared(canvas->getTempRender());
}

// Provides the five paint targets, either all reused or all made anew. The arrays run in parallel:
// index 3, for example, is the glitter preview, hidden and at the glitter's z. Preview and backup
// stay hidden because they are only steps towards _starTexture.
void NailLayer::initPaintTextures() {
    // Holds the addresses of the member pointers, so the loops can replace the members themselves.
    RenderTexture** const textures[] = {&_colorTexture, &_patternTexture, &_starTexture, &_starPreviewTexture,
                                        &_starBackupTexture};
    const bool shown[] = {true, true, true, false, false};
    const int z[] = {kColorZ, kPatternZ, kStarZ, kStarZ, kStarZ};
    const Size size = _nailSprite->getContentSize();
    // One missing texture is enough to rebuild all five, so a creation that failed earlier is
    // tried again even when the size is unchanged.
    bool reuse = _texturesSize == size;
    for (RenderTexture** texture : textures) reuse = reuse && *texture;
    if (reuse) {
        // A new shape of the same size: emptied targets show exactly what new ones would, and the
        // style tap makes no textures (five nails at once made dozens).
        for (size_t i = 0; i < sizeof textures / sizeof textures[0]; ++i) {
            clearIfDrawn(*textures[i]);
            (*textures[i])->setVisible(shown[i]);
        }
        return;
    }
    for (RenderTexture** texture : textures) {
        removePiece(*texture);
        *texture = nullptr;
    }
    for (size_t i = 0; i < sizeof textures / sizeof textures[0]; ++i)
        *textures[i] = addTexture(z[i], shown[i]);
    _texturesSize = size;
}

// Remembers the frame buffer's version at a moment when its pixels are known to be transparent.
// Call it only right after creation or clearing; on a painted texture it would make the paint
// count as empty.
void NailLayer::noteCleared(RenderTexture* texture) {
    if (texture && texture->getFrameBuffer())
        _clearedVersions[texture] = texture->getFrameBuffer()->getVersion();
}

// Relies on the version changing with each draw: noted at 12 and still 12 means nothing was drawn,
// while 13 means something was. A null texture or one never noted counts as touched, which costs
// at most a needless clear.
bool NailLayer::isUntouched(const RenderTexture* texture) const {
    const FrameBuffer* frameBuffer = texture ? texture->getFrameBuffer() : nullptr;
    auto at = _clearedVersions.find(texture);
    return frameBuffer && at != _clearedVersions.end() && at->second == frameBuffer->getVersion();
}

bool NailLayer::isKnownClear(const RenderTexture* texture) const {
    if (!isUntouched(texture)) return false;
    // Transparent pixels leave the screen as it is only when blended over it.
    const Sprite* sprite = texture->getSprite();
    // A cleared pixel adds nothing and leaves the background times (1 - 0), that is, unchanged.
    // With another destination factor even an empty texture could alter the screen, and children
    // would draw whatever the texture holds.
    return sprite && sprite->getBlendFunc().dst == blend::ONE_MINUS_SRC_ALPHA &&
           sprite->getChildren().empty() && texture->getChildren().empty();
}

// Empty paint textures are hidden for this one pass, which saves blending nail-sized areas that
// show nothing. Only those that were visible are collected, so the restore can't reveal one that
// was hidden on purpose.
void NailLayer::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    RenderTexture* hidden[3] = {};
    size_t count = 0;
    for (RenderTexture* texture : {_colorTexture, _patternTexture, _starTexture}) {
        if (!texture || !texture->isVisible() || !isKnownClear(texture)) continue;
        texture->setVisible(false);
        hidden[count++] = texture;
    }
    QZLayer::visit(renderer, parentTransform, parentFlags);
    for (size_t i = 0; i < count; ++i) hidden[i]->setVisible(true);
}

void NailLayer::clearIfDrawn(RenderTexture* texture) {
    // A texture untouched since it was made or last cleared is transparent already: clearing it
    // would cost a pass to wait for.
    if (!texture || !texture->getFrameBuffer() || isUntouched(texture)) return;
    PaintComposer::clear(texture);
    noteCleared(texture);
}

// Decides whether one nail's picture can stand in for another's, so any doubt means no. The
// comparison is byte by byte: 0.0 against -0.0 counts as different, which merely costs this nail a
// read of its own. Types must match because a subclass may draw differently.
bool NailLayer::drawsAlike(const QZSprite* a, const QZSprite* b) {
    if (!a || !b || typeid(*a) != typeid(*b) || !a->getTexture() || a->getTexture() != b->getTexture())
        return false;
    // The quad holds the corners, the texture's part and the colours; the transform is the
    // sprite's place in the picture.
    const Mat4& ta = a->getNodeToParentTransform();
    const Mat4& tb = b->getNodeToParentTransform();
    return a->getContentSize() == b->getContentSize() &&
           std::memcmp(&a->getQuad(), &b->getQuad(), sizeof(a->getQuad())) == 0 &&
           a->getBlendFunc() == b->getBlendFunc() && a->getGLProgramState() == b->getGLProgramState() &&
           std::memcmp(ta.m, tb.m, sizeof(ta.m)) == 0 && a->getChildren().empty() && b->getChildren().empty();
}

// Renders the nail shape into a target and reads it back as the picture for the opaque-pixel
// tests. The old picture goes first, so a failure leaves null, which isOnNail answers with false.
void NailLayer::initImage(const NailLayer* sameShape) {
    setNailImage(nullptr);
    if (sameShape && sameShape != this && sameShape->_nailImage &&
        drawsAlike(sameShape->_nailSprite, _nailSprite)) {
        // A shared picture is retained by each nail that uses it, so either nail may be destroyed
        // first.
        setNailImage(sameShape->_nailImage);
        return;
    }
    const Size size = _nailSprite->getContentSize();
    // Kept for the next shape of the same size: each read draws it whole again.
    if (!_pictureTarget || !(_pictureSize == size)) {
        _pictureTarget = PaintComposer::createTexture(size);
        _pictureSize = size;
    }
    RenderTexture* picture = _pictureTarget.get();
    if (!picture) return;
    // The sprite is put at the bottom centre of the target, so that a point in its own space is
    // the same point in the picture, and then goes back to where it was.
    const Vec2 at = _nailSprite->getPosition();
    _nailSprite->setPosition(Vec2(size.width / 2, 0));
    PaintComposer::copyInto(_nailSprite, picture);
    _nailSprite->setPosition(at);
    Image* image = picture->newImage(true);
    setNailImage(image);
    // setNailImage has taken its own reference; the one that came with the new image is given back
    // here.
    safeRelease(image);
}

// Needs the layer's scale to be set already, because the rings divide by it: on a nail scaled to
// 0.5 a ring gets 3, and 3 times 0.5 shows as 1.5. The pattern and glitter sprites made here stay
// hidden and serve only as sources for composing.
void NailLayer::initNailTips() {
    const Size size = getContentSize();
    const Vec2 centre(size.width / 2, size.height / 2);
    _ring1 = QZSprite::create(kRingFile, true);
    _ring2 = QZSprite::create(kRingFile, true);
    for (QZSprite* ring : {_ring1, _ring2}) {
        if (!ring) continue;
        const int z = ring == _ring1 ? kRing1Z : kRing2Z;
        ring->setPosition(centre);
        ring->setOpacity(200);
        ring->setVisible(false);
        // 1.5 on screen whatever the hand's scale.
        ring->setScale(1.5f / getScaleX(), 1.5f / getScaleY());
        ring->saveCurrentProperties();
        addChild(ring, z);
    }

    _patternSprite = QZSprite::create(kPatternFile, true);
    if (!_patternSprite) return;
    if (Texture2D* texture = _patternSprite->getTexture()) texture->setAntiAliasTexParameters();
    _patternSprite->setAnchorPoint(Vec2(0.5f, 0));
    _patternSprite->setScale(1.2f);
    _patternSprite->setPosition(_nailSprite->getPosition());
    _patternSprite->setVisible(false);
    _patternSprite->loadSpriteTexture(kNoPattern, false, true);
    _patternSprite->setBlendFunc(PaintComposer::kMaskMultiply);
    addChild(_patternSprite, kPatternZ);

    // The pattern is drawn twice over the mask, once with each blend, so this copy must carry the
    // same file as _patternSprite; visitPatternTexture changes both together.
    _patternOverlay = PaintComposer::cloneSprite(_patternSprite);
    if (_patternOverlay) {
        _patternOverlay->setBlendFunc(PaintComposer::kOverlayDarken);
        _patternOverlay->setVisible(false);
        addChild(_patternOverlay, kPatternZ);
    }
    // Taken from the sprite, which has just loaded kNoPattern; visitPattern compares this name to
    // tell whether there is anything to draw.
    _patternFile = _patternSprite->getSpriteFileName();

    _starSprite = PaintComposer::cloneSprite(_patternSprite);
    if (_starSprite) {
        _starSprite->loadSpriteTexture(kGlitterFile, false, true);
        _starSprite->setBlendFunc(PaintComposer::kMaskMultiply);
        // The tag carries the glitter's index along with the sprite, and cloneStarRenderTo reads
        // it back from there.
        _starSprite->setUserTag(kGlitterIndex);
        _starSprite->setVisible(false);
        addChild(_starSprite, kGlitterSpriteZ);
    }
}

// Draws the gloss through the current mask into its own texture, so it has to run again after each
// shape change and after initCanvasLayer has renewed the mask.
void NailLayer::initNailHighRight() {
    // The gloss picture is the same for every shape: the sprite is kept, set up again.
    if (!_highLightSprite) {
        _highLightSprite = QZSprite::create(kHighLightFile, true);
        if (_highLightSprite) addChild(_highLightSprite, kHighLightZ);
    }
    if (!_highLightSprite) {
        removePiece(_highLightTexture);
        _highLightTexture = nullptr;
        return;
    }
    _highLightSprite->setAnchorPoint(Vec2(0.5f, 0));
    _highLightSprite->setIgnoreAnchorPointForPosition(false);
    _highLightSprite->setPosition(Vec2(getContentSize().width / 2, 0));
    _highLightSprite->setVisible(false);
    _highLightSprite->setBlendFunc(PaintComposer::kMaskMultiply);
    // The gloss shows only on the nail. Its target is drawn whole again, so one of the right size
    // is kept.
    if (!_highLightTexture || !(_highLightSize == getContentSize())) {
        removePiece(_highLightTexture);
        _highLightTexture = addTexture(kHighLightZ, true);
        _highLightSize = getContentSize();
    }
    PaintComposer::drawInto(_highLightTexture, true, {_mask, _highLightSprite});
}

// ---------------------------------------------------------------- states and rings

void NailLayer::onEnter() {
    QZLayer::onEnter();
    // The callback holds a bare pointer to this layer, so the registration has to be matched by
    // the removal in onExit.
    NotificationCenter::getInstance()->addObserver(
        this, [this](Ref* object) { onShowSingleNailNotification(object); }, kShowSingleNail);
}

void NailLayer::onExit() {
    NotificationCenter::getInstance()->removeObserver(this, kShowSingleNail);
    QZLayer::onExit();
}

void NailLayer::onEnterTransitionDidFinish() {
    QZLayer::onEnterTransitionDidFinish();
    startplayCircleAni(1.5f);
}

// Hints are only for a nail that hasn't been opened yet: _isDrawed is set on the first opening and
// blocks later calls.
void NailLayer::startplayCircleAni(float delay) {
    if (_isDrawed || !_ring1 || !_ring2) return;
    runAction(HintRings::createLoop(delay, _ring1, _ring2));
}

// The loop runs on the layer itself, so it is stopped along with the rings; otherwise it could
// start them again.
void NailLayer::stopplayCircleAni() {
    stopActionByTag(kTagRings);
    HintRings::stop(_ring1);
    HintRings::stop(_ring2);
}

void NailLayer::runCircleScaleAction(QZSprite* ring) {
    HintRings::pulse(ring);
}

// Only an idle nail answers a tap. One that is open, or was put aside because another nail opened,
// ignores it.
void NailLayer::onClickNailSprite(Node*, QZTouchEvent* event) {
    if (_nailState != kNailStateIdle) return;
    finishShape();
    doEventClickNormalNailCallBack(this, event);
}

// Finishes a pending shape itself for callers that don't come through onClickNailSprite; after
// that method the second call returns at once. The click callback still sees the old state, since
// the nail switches to colour only after it.
void NailLayer::doEventClickNormalNailCallBack(Node* node, QZTouchEvent* event) {
    finishShape();
    stopplayCircleAni();
    if (_clickCallback) _clickCallback(node, event);
    _nailState = kNailStateColour;
    _isDrawed = true;
    _isDrawingEach = true;
    NotificationCenter::getInstance()->postNotification(kShowSingleNail, Integer::create(_nailNo));
}

// All nails listen, including the sender. If nail 3 opens, nail 1 receives 3 and leaves its state
// for kNailStateOtherOpen, while nail 3 finds its own number and keeps the colour state. An object
// that isn't an Integer only stops the rings.
void NailLayer::onShowSingleNailNotification(Ref* object) {
    stopplayCircleAni();
    auto* number = dynamic_cast<Integer*>(object);
    if (number && number->getValue() != _nailNo) _nailState = kNailStateOtherOpen;
}

// ---------------------------------------------------------------- colour, pattern, glitter

void NailLayer::update(float) {
    // The frame after a shape change.
    finishShape();
    // Colour is composed only during a stroke, as the texture keeps the result afterwards. The
    // pattern is composed on each update in its state, which is how a newly chosen file gets onto
    // the nail.
    if (_nailState == kNailStateColour && _nailCanvas && _nailCanvas->isTouchDrawing()) visitColor();
    if (_nailState == kNailStatePattern) visitPattern();
}

// The mask goes first and the canvas is multiplied onto it, so paint outside the nail's outline
// disappears.
void NailLayer::visitColor() {
    _colorInputs.compose(_colorTexture, {_mask, _nailCanvas});
}

void NailLayer::visitPattern() {
    // Composing from no sources leaves the texture empty, and noting that lets visit skip it.
    if (_patternFile == kNoPattern) {
        _patternInputs.compose(_patternTexture, {});
        noteCleared(_patternTexture);
    } else
        _patternInputs.compose(_patternTexture, {_mask, _patternSprite, _patternOverlay});
}

// Loads a pattern into both sprites; the texture on screen changes only when visitPattern runs
// next. With force the state check is skipped, and so are the sound, the particles and the
// completed mark, which belong to a choice made by the player.
void NailLayer::visitPatternTexture(const std::string& file, bool force) {
    if (!force && _nailState != kNailStatePattern) return;
    for (QZSprite* sprite : {_patternSprite, _patternOverlay}) {
        if (!sprite) continue;
        sprite->loadSpriteTexture(file.c_str(), false, true);
        sprite->setVisible(false);
    }
    if (_patternSprite) _patternSprite->setBlendFunc(PaintComposer::kMaskMultiply);
    if (_patternOverlay) _patternOverlay->setBlendFunc(PaintComposer::kOverlayDarken);
    _patternFile = file;
    if (!force && file != kNoPattern) {
        _isCompletedDraw = true;
        Common::playSound(kDecorSound);
        PUtils::playParticelFromNodeCenter("magic.plist", this, kParticleZ, -1);
    }
}

// Takes effect only in the colour state; elsewhere the call is dropped and the earlier glitter
// stays.
void NailLayer::changStarSprite(const std::string& file, int index) {
    if (_nailState != kNailStateColour || !_starSprite) return;
    _starSprite->loadSpriteTexture(file.c_str(), false, true);
    _starSprite->setBlendFunc(PaintComposer::kMaskMultiply);
    _starSprite->setVisible(false);
    _starSprite->setUserTag(static_cast<float>(index));
}

// Begins a glitter stroke with an empty canvas. Earlier strokes aren't lost, as they are held in
// _starBackupTexture; the moving method then shows the stroke and the end method keeps it.
void NailLayer::doToolTouchAbleEventVisitStar() {
    if (!_starCanvas || !_starTexture) return;
    _starCanvas->clear(0, 0, 0, 0);
}

void NailLayer::doToolMovingEventVisitStar() {
    // The glitter picture shows where the stroke lies on the nail, over the glitter so far.
    PaintComposer::drawInto(_starPreviewTexture, true, {_mask, _starCanvas, _starSprite});
    // Built from the backup on each move, not from the last result: otherwise the same stroke
    // would be laid over itself again and again and grow denser.
    PaintComposer::drawInto(_starTexture, true, {_starBackupTexture, _starPreviewTexture});
}

// Makes the shown glitter the new backup, so the next stroke adds to it. A stroke that never gets
// here is gone at the next move.
void NailLayer::doToolMoveEndEventVisitStar() {
    if (!_starCanvas || !_starTexture) return;
    PaintComposer::copyInto(_starTexture, _starBackupTexture);
    _starTexture->setVisible(true);
}

void NailLayer::doToolTouchAbleEarseStar() {
    if (!_starCanvas || !_starTexture) return;
    if (QZPen* pen = _starCanvas->getPen()) pen->setPenEraserMode(true);
    _starCanvas->clear(0, 0, 0, 0);
    // The canvas holds the nail; erasing strokes cut holes in it.
    _starCanvas->getCanvasSprite()->setBlendFunc(PaintComposer::kKeepWhereOpaque);
    // The mask is painted into the canvas and rendered at once, so the nail shape is there before
    // the first erasing stroke cuts into it.
    _starCanvas->beginRenderVisit();
    PaintComposer::visitNode(_mask);
    _starCanvas->endRenderVisit(true);
    Director::getInstance()->getRenderer()->render();
}

void NailLayer::doToolMovingEarseStar() {
    // The glitter survives where the canvas is still opaque.
    PaintComposer::drawInto(_starPreviewTexture, true, {_starBackupTexture, _starCanvas});
    PaintComposer::drawInto(_starTexture, true, {_starPreviewTexture});
}

// Undoes the blend and eraser mode set at the start of erasing; without this the next glitter
// stroke would erase. What is left is then kept in the same way as after a glitter stroke.
void NailLayer::doToolMoveEndEarseStar() {
    if (!_starCanvas || !_starTexture) return;
    _starCanvas->getCanvasSprite()->setBlendFunc(PaintComposer::kMaskMultiply);
    if (QZPen* pen = _starCanvas->getPen()) pen->setPenEraserMode(false);
    doToolMoveEndEventVisitStar();
}

// ---------------------------------------------------------------- decorations

bool NailLayer::isOnNail(const Vec2& world) const {
    // The bounding box is a quick first test, and for a turned nail it also covers empty corners,
    // so the pixel decides. Converting to the sprite's space takes out the layer's scale and
    // rotation. While a shape change is pending there is no picture and the answer is false.
    if (!_nailImage || !QZUtils::calculateAABBInWorld(_nailSprite).containsPoint(world)) return false;
    return !PUtils::getPointImageIsTransparent(_nailImage, _nailSprite->convertToNodeSpace(world));
}

bool NailLayer::onScrollDecorMovingCollision(Node* movingIcon, QZTouchEvent*) {
    return movingIcon && isOnNail(PUtils::getPositionWorld(movingIcon));
}

// The dragged icon carries the real decoration as its user object. The decoration is taken from
// the icon, moved into the nail's own layer and kept at the place and size it had on screen.
void NailLayer::onScrollDecorCollisonEndedEvent(Node* movingIcon, QZTouchEvent*) {
    QZBase* icon = QZBase::convertToQZBase(movingIcon);
    auto* decoration = icon ? dynamic_cast<QZSprite*>(icon->getUserRef()) : nullptr;
    if (!decoration) {
        Log::print(kTag, "%s: %s", "onScrollDecorCollisonEndedEvent", "the icon carries no decoration");
        return;
    }
    // Removing the icon and then detaching the decoration may each drop a reference; this one
    // keeps the sprite alive until the decoration layer holds it.
    RefPtr<QZSprite> keep(decoration);
    decoration->followNode(nullptr);
    movingIcon->removeFromParent();
    // Place and scale are measured while the decoration still hangs in its old parent, because its
    // size on screen depends on that parent's transform.
    const Vec2 at = _decorLayer->convertToNodeSpace(PUtils::getPositionWorld(decoration));
    const Vec2 scale = decoration->getScaleInNode(_decorLayer);
    decoration->removeFromParentAndCleanup(false);
    decoration->setPosition(at);
    decoration->setRotation(0);
    decoration->setScale(scale.x, scale.y);
    // The counter rises with each decoration, so a later one lies over the earlier ones.
    _decorLayer->addChild(decoration, _maxdecorZorder++);
    Common::playSound(kDecorSound);
    initDecorSpriteEvent(decoration);
    playParticleWithDecor(decoration);
    _isCompletedDraw = true;
}

// Puts a tapped decoration on a random opaque spot of the nail and returns it, or null when no
// spot was found within kMaxDecorDraws tries or the sprite couldn't be made.
QZSprite* NailLayer::onClickScrollDecorItem(const std::string& itemFile) {
    const Size size = getContentSize();
    const Vec2 nail = _nailSprite->getPosition();
    // The margin is taken off both sides. With a nail 100 wide and a margin of 20 the span is 60,
    // and since the nail's x is 50, places start at 50 - 50 + 20 = 20.
    const int spanX = static_cast<int>(size.width - 2 * kDecorMargin);
    const int spanY = static_cast<int>(size.height - 2 * kDecorMargin);
    bool found = false;
    Vec2 point;
    // A nail narrower or shorter than the margins has no place at all; a nail whose picture reads
    // as transparent everywhere (dark pixels count as transparent) would never give one.
    for (int draw = 0; spanX > 0 && spanY > 0 && _nailImage && draw < kMaxDecorDraws && !found; ++draw) {
        point = Vec2(nail.x - size.width / 2 + kDecorMargin + static_cast<float>(QZUtils::randomInt(spanX)),
                     nail.y + kDecorMargin + static_cast<float>(QZUtils::randomInt(spanY)));
        found = !PUtils::getPointImageIsTransparent(_nailImage, point);
    }
    if (!found) {
        Log::print(kTag, "%s: %s %d", "onClickScrollDecorItem", "no opaque place on the nail for", _nailNo);
        return nullptr;
    }
    QZSprite* decoration = DecorSprite::create(itemFile);
    if (!decoration) return nullptr;
    Common::playSound(kDecorSound);
    decoration->setMoveAble(false);
    decoration->setPosition(_decorLayer->convertToNodeSpace(convertToWorldSpace(point)));
    decoration->setRotation(0);
    const Vec2 scale = decoration->getScaleInNode(_decorLayer);
    decoration->setScale(scale.x, scale.y);
    // Saves the upright rotation, to which onDecorSpriteTouchAble later turns the decoration back.
    decoration->saveCurrentProperties();
    _decorLayer->addChild(decoration, _maxdecorZorder++);
    initDecorSpriteEvent(decoration);
    playParticleWithDecor(decoration);
    _isCompletedDraw = true;
    return decoration;
}

// For copies from another nail: they become touchable and enter the history like the others, but
// without sound, particles or the completed mark.
void NailLayer::addDecorSpriteIntoLayer(QZSprite* sprite) {
    if (!sprite) return;
    _decorLayer->addChild(sprite, _maxdecorZorder++);
    initDecorSpriteEvent(sprite);
}

void NailLayer::initDecorSpriteEvent(QZSprite* sprite) {
    if (!sprite) return;
    sprite->setMoveAble(true);
    sprite->setTouchSwallowsTouches(true);
    sprite->noClickMoveEffect();
    sprite->setOnTouchAble(
        [this](Node* node, QZTouchEvent* event) { return onDecorSpriteTouchAble(node, event); });
    sprite->setOnTouchEnded(
        [this](Node* node, QZTouchEvent* event) { onDecorSpriteTouchEnded(node, event); });
    // The history belongs to the owner and is reached through optional callbacks, so each is
    // tested before it is called.
    if (_decorList.push) _decorList.push(decorStack(), sprite);
}

// Decorations can be picked up only while the owner reports its list as showing; without that
// callback they stay put. Actions are stopped first, and the turn to the saved rotation
// straightens a sprite caught in mid-wave.
bool NailLayer::onDecorSpriteTouchAble(Node* node, QZTouchEvent*) {
    if (!_decorList.isShowing || !_decorList.isShowing()) return false;
    QZBase* base = QZBase::convertToQZBase(node);
    node->stopAllActions();
    if (base) node->runAction(RotateTo::create(0.2f, base->getSavedRotation()));
    node->setLocalZOrder(kRaisedDecorZ);
    return true;
}

// Dropped on the nail, the decoration comes to the top: with z values 0, 1 and 2 in use, moving
// the lowest gives it 3, which also takes it down from kRaisedDecorZ. Dropped elsewhere, it is
// removed, through the owner's history if there is one.
void NailLayer::onDecorSpriteTouchEnded(Node* node, QZTouchEvent*) {
    if (isOnNail(PUtils::getPositionWorld(node))) {
        Common::playSound(kDecorSound);
        playNodeWaveAction(node);
        node->setLocalZOrder(_maxdecorZorder++);
        return;
    }
    if (_decorList.remove)
        _decorList.remove(decorStack(), node);
    else
        node->removeFromParent();
}

void NailLayer::playParticleWithDecor(Node* sprite) {
    if (!sprite) return;
    // The position belongs to the decoration layer but is used in this one, which works because
    // initDecorLayer keeps the two origins together.
    PUtils::playParticleForThreeFile("naildeco001.plist", "naildeco002.plist", "naildeco003.plist", this,
                                     sprite->getPosition(), kDecorParticleZ, -1);
    playNodeWaveAction(sprite);
}

void NailLayer::playNodeWaveAction(Node* sprite) {
    PUtils::playNodeWaveEffect(sprite, 1);
}

void NailLayer::cleanDecorLayerStack() {
    if (_decorList.clear) _decorList.clear(decorStack());
    _maxdecorZorder = 0;
    _decorLayer->removeAllChildren();
}

// ---------------------------------------------------------------- copies

void NailLayer::cloneStarRenderTo(NailLayer* other) {
    if (!other || other == this) return;
    // The sprite and its index go over only if the other nail is in the colour state, as
    // changStarSprite checks that; the textures are copied in either case.
    if (_starSprite)
        other->changStarSprite(_starSprite->getSpriteFileName(), static_cast<int>(_starSprite->getUserTag()));
    PaintComposer::copyInto(_starTexture, other->_starTexture);
    PaintComposer::clear(other->_starPreviewTexture);
    // The backup has to go along: the next stroke on the other nail rebuilds its glitter from
    // there and would otherwise lose the copied one.
    PaintComposer::copyInto(_starBackupTexture, other->_starBackupTexture);
}

void NailLayer::cloneDecorToNode(NailLayer* other) {
    if (!other || other == this) return;
    // The other nail's picture is needed below to test the places, and after a shape change it
    // exists only once this has run.
    other->finishShape();
    other->cleanDecorLayerStack();
    const Size mine = getContentSize();
    const Size theirs = other->getContentSize();
    for (Node* child : _decorLayer->getChildren()) {
        QZBase* base = QZBase::convertToQZBase(child);
        if (!base || !base->isEnabled()) continue;
        // Places are scaled by the ratio of the sizes: x 30 on a nail 100 wide becomes 36 on one
        // 120 wide. If the other shape is transparent there, that decoration is left out, so the
        // copy may have fewer.
        const Vec2 at(child->getPosition().x * theirs.width / mine.width,
                      child->getPosition().y * theirs.height / mine.height);
        if (PUtils::getPointImageIsTransparent(other->_nailImage, at)) continue;
        auto* copy = dynamic_cast<QZSprite*>(base->clone(false, true));
        if (!copy) continue;
        copy->setPosition(at);
        other->addDecorSpriteIntoLayer(copy);
    }
}

// ---------------------------------------------------------------- shape

void NailLayer::changeNewStyleNail(int style, NailLayer* sameShape) {
    // Completes an earlier change first, so that two quick taps don't mix the leftovers of one
    // shape with the next.
    finishShape();
    if (style == _nailStyleNo) {
        PUtils::playParticelFromNodeCenter("nailchange.plist", this, 10, -1);
        return;
    }
    const ScrollItemTemplate* row =
        ConfigDataTemplate<ScrollItemTemplate>::Tem(QZUtils::stringAddInt("P008_style_", style, 3));
    // Checked before anything is changed, so an unknown style leaves the nail and its style number
    // as they were.
    if (!row) {
        Log::print(kTag, "%s: %s %d", "changeNewStyleNail", "no such nail style", style);
        return;
    }
    _nailStyleNo = style;
    _nailSprite->loadSpriteTexture(row->itemFilePath.c_str(), false, true);
    // Read only after the new picture is loaded. The layer's size, touch area, decoration layer
    // and paint targets all follow from it, which is why they come after this line.
    const Size size = _nailSprite->getContentSize();
    setContentSize(size);
    _nailSprite->setPosition(Vec2(size.width / 2, 0));
    setCustomizeTouchRect(Rect(0, 0, size.width, size.height), true);
    initDecorLayer();
    initCanvasLayer(true);
    // Read for the decorations' opaque-pixel tests, which need the nail open: a frame later, the
    // read-back finds the gloss's draw done rather than waiting for it.
    setNailImage(nullptr);
    // The rest waits for finishShape, called by the next update, a tap, another shape change or a
    // copy of decorations onto this nail. Until then the opaque-pixel tests find no picture.
    _shapePending = true;
    _shapeSource = sameShape;
    initNailHighRight();
    PUtils::playParticelFromNodeCenter("nailchange.plist", this, 10, -1);
}

// Does the postponed half of a shape change: empties the kept canvases and gets the nail's
// picture. Cheap to call at any time, as it returns at once when nothing is pending.
void NailLayer::finishShape() {
    if (!_shapePending) return;
    // Lowered before the source is finished, so nails that name each other, or a nail that names
    // itself, can't call back and forth without end.
    _shapePending = false;
    // Nails of one shape share the first one's picture, read first.
    const RefPtr<NailLayer> source = std::move(_shapeSource);
    // The source must have its picture before initImage looks at it; otherwise this nail would
    // read one of its own. The reference was moved out of the member, so the source is let go when
    // this method returns.
    if (source) source->finishShape();
    if (_canvasesPending) resetCanvases();
    initImage(source.get());
}
