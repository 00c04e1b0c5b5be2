/*
 * Builds a demo picture out of engine nodes and keeps parts of it moving. init() creates the
 * nodes; onEnter() starts the per-frame update, which turns the sprite ring and paints a loose
 * stamp sprite into a render texture, and onExit() stops it and gives the stamp back. The round
 * textures come from a cache shared by key, and the clipped layer works by queueing renderer
 * commands around its children's.
 */
#include "DemoScene.h"

#include <cmath>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/core/Layer.h"
#include "engine/render/DrawNode.h"
#include "engine/render/Image.h"
#include "engine/render/Label.h"
#include "engine/render/LayerColor.h"
#include "engine/render/LayerGradient.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

using namespace engine;

namespace host {

namespace {

// A round soft dot of `size` pixels in one colour, straight alpha, cached under `key`.
Texture2D* dotTexture(const std::string& key, int size, const Color3B& color) {
    TextureCache* cache = TextureCache::getInstance();
    // A hit is returned by key alone, without a look at size or color, so one key has to stand for
    // one size and one colour.
    if (Texture2D* t = cache->getTextureForKey(key)) return t;
    std::vector<unsigned char> px(static_cast<size_t>(size) * size * 4);
    const float r = size / 2.0f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Distance from the pixel's centre to the middle, as a share of the radius. Up to 0.7
            // the dot is solid, then it fades to nothing at 1: d = 0.85 gives a = 0.5, stored as
            // alpha 127.
            float d = std::hypot(x + 0.5f - r, y + 0.5f - r) / r;
            float a = d >= 1 ? 0 : (d < 0.7f ? 1 : (1 - d) / 0.3f);
            unsigned char* p = &px[(static_cast<size_t>(y) * size + x) * 4];
            // Premultiplied, as decoded pictures are.
            p[0] = static_cast<unsigned char>(color.r * a);
            p[1] = static_cast<unsigned char>(color.g * a);
            p[2] = static_cast<unsigned char>(color.b * a);
            p[3] = static_cast<unsigned char>(255 * a);
        }
    Image* image = new Image();
    image->initWithRawData(px.data(), size, size, true);
    Texture2D* t = cache->addImage(image, key);
    image->release();
    return t;
}

// A layer that clips its children to its own rectangle with the scissor test.
class ClippingLayer : public LayerColor {
  public:
    static ClippingLayer* create(const Color4B& color, float w, float h) {
        return createWith<ClippingLayer>([&](ClippingLayer* l) { return l->initWithColor(color, w, h); });
    }
    // Queues scissor on, then the layer with its children, then scissor off, so the two
    // addCommand() calls must stay on either side of LayerColor::visit(). The early return queues
    // neither command, so a hidden layer does not touch the scissor.
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override {
        if (!renderer || !_visible) return;
        const Mat4 world = parentTransform * getNodeToParentTransform();
        const Rect box = world.transformRect(Rect(Vec2(), _contentSize));
        GLView* view = Director::getInstance()->getOpenGLView();
        // Scale and viewport origin take the box from view units to frame pixels. With scale 2 and
        // an origin of 10, x = 100 becomes 10 + 100 * 2 = 210. Without a view the numbers only
        // lose their fractions.
        const float sx = view ? view->getScaleX() : 1, sy = view ? view->getScaleY() : 1;
        const Vec2 origin = view ? view->getViewPortRect().origin : Vec2();
        renderer->addCommand(CustomCommand{_globalZOrder, [renderer, box, sx, sy, origin] {
                                               renderer->setScissorEnabled(true);
                                               renderer->setScissorBox(
                                                   static_cast<int>(origin.x + box.origin.x * sx),
                                                   static_cast<int>(origin.y + box.origin.y * sy),
                                                   static_cast<int>(box.size.width * sx),
                                                   static_cast<int>(box.size.height * sy));
                                           }});
        LayerColor::visit(renderer, parentTransform, parentFlags);
        renderer->addCommand(
            CustomCommand{_globalZOrder, [renderer] { renderer->setScissorEnabled(false); }});
    }
};

}  // namespace

bool DemoScene::init() {
    if (!Scene::init()) return false;
    const Size size = Director::getInstance()->getVisibleSize();
    addChild(LayerGradient::create(Color4B(40, 60, 120, 255), Color4B(10, 10, 30, 255)), -10);

    Label* title = Label::createWithSystemFont("Tavimo engine demo", "DejaVu Sans", 44);
    if (title) {
        title->setTextColor(Color4B(255, 240, 200, 255));
        title->enableOutline(Color4B(60, 30, 0, 255), 2);
        title->setPosition(size.width / 2, size.height - 50);
        addChild(title);
    }
    Label* note = Label::createWithSystemFont("sprites · labels · render texture · particles · clipping",
                                              "DejaVu Sans", 22);
    if (note) {
        note->setPosition(size.width / 2, size.height - 100);
        note->setOpacity(200);
        addChild(note);
    }

    // A ring of sprites that turns.
    _spinner = Node::create();
    _spinner->setPosition(size.width * 0.2f, size.height * 0.45f);
    addChild(_spinner);
    const Color3B colors[4] = {{255, 90, 90}, {90, 220, 120}, {90, 150, 255}, {255, 210, 80}};
    for (int i = 0; i < 12; ++i) {
        Sprite* s =
            Sprite::createWithTexture(dotTexture("demo/dot" + std::to_string(i % 4), 48, colors[i % 4]));
        if (!s) continue;
        // Twelve even steps round a circle of radius 150: i = 3 is a quarter turn, so about (0,
        // 150). The sprites share four cached textures through i % 4.
        float a = static_cast<float>(i) / 12 * 6.2831853f;
        s->setPosition(150 * std::cos(a), 150 * std::sin(a));
        _spinner->addChild(s);
    }

    // A canvas painted by stamps.
    _canvas = RenderTexture::create(360, 240);
    if (_canvas) {
        _canvas->setPosition(size.width * 0.52f, size.height * 0.45f);
        _canvas->clear(1, 1, 1, 1);
        addChild(_canvas);
        _stamp = Sprite::createWithTexture(dotTexture("demo/stamp", 24, Color3B(200, 40, 120)));
        if (_stamp) {
            // The stamp is not added as a child, so no parent holds it; this reference keeps it
            // alive until onExit().
            _stamp->retain();
            _stamp->setOpacity(150);
        }
        Label* caption = Label::createWithSystemFont("render texture", "DejaVu Sans", 20);
        if (caption) {
            caption->setTextColor(Color4B(200, 200, 220, 255));
            caption->setPosition(_canvas->getPosition().x, _canvas->getPosition().y - 140);
            addChild(caption);
        }
    }

    // Particles.
    if (ParticleSystem* fire = ParticleSystem::createWithTotalParticles(300)) {
        fire->setTexture(dotTexture("demo/spark", 32, Color3B(255, 255, 255)));
        fire->setLife(1.2f, 0.4f);
        // 250 a second with a mean life of 1.2 seconds is about 300 alive at once, the total the
        // system was created with.
        fire->setEmissionRate(250);
        fire->setAngle(90, 20);
        fire->setSpeed(160, 40);
        fire->setGravity(Vec2(0, -120));
        fire->setStartColor(Color4F(1, 0.6f, 0.1f, 1), Color4F(0, 0.2f, 0, 0));
        fire->setEndColor(Color4F(1, 0.1f, 0, 0));
        fire->setStartSize(28, 8);
        fire->setEndSize(6);
        fire->setBlendFunc({blend::ONE, blend::ONE});
        fire->setRandomSeed(42);
        fire->setPosition(size.width * 0.82f, size.height * 0.25f);
        addChild(fire);
    }

    // A clipped layer: the stripes are longer than the layer but only show inside it.
    ClippingLayer* clip = ClippingLayer::create(Color4B(0, 0, 0, 90), 260, 120);
    if (clip) {
        clip->setPosition(size.width * 0.72f, size.height * 0.58f);
        DrawNode* stripes = DrawNode::create();
        // The lower ends run from x = -160 to 440 and each stripe climbs from y = -60 to 180, so
        // together they reach past every side of the 260 by 120 layer.
        for (int i = -4; i < 12; ++i)
            stripes->drawSegment(Vec2(i * 40.0f, -60), Vec2(i * 40.0f + 120, 180), 8,
                                 Color4F(0.3f, 0.9f, 0.9f, 0.8f));
        clip->addChild(stripes);
        addChild(clip);
        Label* caption = Label::createWithSystemFont("scissor clip", "DejaVu Sans", 20);
        if (caption) {
            caption->setPosition(clip->getPosition().x + 130, clip->getPosition().y - 20);
            addChild(caption);
        }
    }
    return true;
}

void DemoScene::onEnter() {
    Scene::onEnter();
    scheduleUpdate();
}

void DemoScene::onExit() {
    // Stopped first, so no scheduled update can reach for the stamp after it is released.
    unscheduleUpdate();
    safeRelease(_stamp);
    Scene::onExit();
}

void DemoScene::update(float dt) {
    _time += dt;
    if (_spinner) _spinner->setRotation(_time * 40);
    if (!_canvas || !_stamp) return;
    // Paint along a Lissajous path: a few stamps per frame, queued into the canvas.
    Renderer* renderer = Director::getInstance()->getRenderer();
    if (!renderer) return;
    // What is visited up to end() is painted into the canvas. The clear is in init() and not here,
    // so the stamps of earlier frames stay and build up a trail.
    _canvas->begin();
    for (int i = 0; i < 4; ++i) {
        float t = _time * 1.3f + i * 0.02f;
        // Centred on the 360 by 240 canvas: x runs from 30 to 330 and y from 20 to 220, which
        // leaves room for the 24-pixel stamp at its largest scale of 1.
        _stamp->setPosition(180 + 150 * std::sin(t * 2.1f), 120 + 100 * std::sin(t * 3.3f));
        _stamp->setScale(0.6f + 0.4f * std::sin(t * 5));
        // One sprite is drawn four times in a frame, moved and scaled each time, so the flag marks
        // its transform as changed on each visit.
        _stamp->visit(renderer, renderer->getMatrix(MatrixStack::ModelView), Node::FLAGS_TRANSFORM_DIRTY);
    }
    _canvas->end();
}

}  // namespace host
