// Pixel behaviour of the renderer on real GL: blending, ordering, batching, groups, scissor,
// uniforms read at execution, read-back forms and texture replacement.

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "GLTestEnvironment.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/render/DrawnRegion.h"
#include "engine/render/FrameBuffer.h"
#include "engine/render/GLContext.h"
#include "engine/render/GLProgram.h"
#include "engine/render/GLProgramCache.h"
#include "engine/render/GLProgramState.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"

using namespace engine;
using render_test::makeQuad;
using render_test::queueQuad;
using render_test::solidTexture;

namespace {

// Gives a test its own Renderer and an 8 x 8 render target. A test queues through drawIntoTarget,
// which binds a target, renders at once and unbinds, then reads the result back with pixel.
// Textures and extra targets that a test does not retain stay alive through the autorelease pool,
// which is drained in TearDown, so a test that drains it earlier must first drop what depends on
// it.
class RendererTest : public ::testing::Test {
  protected:
    // A GL context must already be current here. A fatal failure in SetUp makes gtest skip the
    // test body.
    void SetUp() override {
        ASSERT_NE(GLContext::current(), nullptr);
        target = FrameBuffer::create(8, 8);
        ASSERT_NE(target, nullptr);
        // The extra reference lets the target outlast a drain of the autorelease pool; TearDown
        // gives it back.
        target->retain();
    }
    // Goes from users to what they use: queued commands name textures and program states, so the
    // queue is emptied before the pool lets those objects go, and the program cache is dropped
    // last.
    void TearDown() override {
        renderer.clearQueue();
        target->release();
        AutoreleasePool::current().clear();
        GLProgramCache::destroyInstance();
    }

    // Runs `queue` inside the target's group, then renders.
    template <typename F>
    void drawIntoTarget(F&& queue, FrameBuffer* fb = nullptr) {
        // Without an explicit target the fixture's own one is used.
        FrameBuffer* t = fb ? fb : target;
        // The bind and unbind callbacks run when the group executes inside render(), not when it
        // is pushed. So `queue` runs while nothing is bound yet, and anything that must happen
        // with the target bound has to be queued as a command. Commands may capture the caller's
        // locals by reference, because render() finishes before this method returns.
        GroupCommand g;
        g.onBegin = [this, t] { t->bind(&renderer); };
        g.onEnd = [this, t] { t->unbind(&renderer); };
        renderer.pushGroup(g);
        queue();
        renderer.popGroup();
        renderer.render();
    }

    // Reads the whole target back for one texel, which is slow but keeps the tests simple. The
    // unflipped form is used, so y counts from the bottom row, the same way as the quads'
    // coordinates. The image belongs to the caller, hence the releasing deleter.
    Color4B pixel(int x, int y, FrameBuffer* fb = nullptr) {
        std::unique_ptr<Image, void (*)(Image*)> img((fb ? fb : target)->newImage(false),
                                                     [](Image* i) { i->release(); });
        return img->getPixel(x, y);
    }

    Renderer renderer;
    FrameBuffer* target = nullptr;
};

// One row of the blend table. `expected` is worked out by hand from the GL formula, not taken from
// a run.
struct BlendCase {
    const char* name;
    BlendFunc blend;
    Color4B dst;  // cleared destination
    Color4B src;  // premultiplied texel, vertex colour white
    Color4B expected;
};

// Draws one quad over a cleared target per factor pair. "premultiplied over" in red: 100 + 40 * (1
// - 128/255) = 100 + 19.9, so 120; in alpha: 128 + 200 * (127/255) = 227.6, so 228. "freckles" in
// red: 100 * (1 - 200/255) = 21.6, so 22.
TEST_F(RendererTest, BlendFactorPairsMatchGLFormulas) {
    using namespace blend;
    const Color4B dst(40, 80, 120, 200);
    const Color4B src(100, 50, 0, 128);  // premultiplied
    // Same factors for colour and alpha; each result is round(x * 255) of the formula.
    const BlendCase cases[] = {
        {"premultiplied over", {ONE, ONE_MINUS_SRC_ALPHA}, dst, src, {120, 90, 60, 228}},
        {"straight over", {SRC_ALPHA, ONE_MINUS_SRC_ALPHA}, dst, src, {70, 65, 60, 164}},
        {"eraser", {ZERO, ONE_MINUS_SRC_ALPHA}, dst, src, {20, 40, 60, 100}},
        {"mask multiply", {DST_ALPHA, ZERO}, dst, src, {78, 39, 0, 100}},
        {"keep where opaque", {ZERO, SRC_ALPHA}, dst, src, {20, 40, 60, 100}},
        {"overlay darken", {ZERO, DST_ALPHA}, dst, src, {31, 63, 94, 157}},
        {"freckles", {ONE_MINUS_DST_ALPHA, ZERO}, dst, src, {22, 11, 0, 28}},
        {"copy", {ONE, ZERO}, dst, src, src},
    };
    for (const BlendCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The clear puts the destination colour in place without going through blending, so only
        // the quad's own blend function shapes the result.
        target->clear(Color4F(c.dst));
        Texture2D* tex = solidTexture(c.src);
        drawIntoTarget(
            [&] { queueQuad(renderer, makeQuad(Rect(0, 0, 8, 8), Color4B::white()), tex, c.blend); });
        // Compared with near and not ==, since GL leaves the exact rounding of a blend result to
        // the implementation.
        Color4B got = pixel(3, 3);
        EXPECT_TRUE(render_test::near(got, c.expected))
            << int(got.r) << "," << int(got.g) << "," << int(got.b) << "," << int(got.a);
    }
}

// The equation is not part of a quad's arguments: it is renderer state, switched by custom
// commands. They must therefore take effect between the quads queued around them and not at queue
// time.
TEST_F(RendererTest, BlendEquationsAreGlobalStateChangedInQueueOrder) {
    struct Case {
        BlendEquation eq;
        // Alpha goes through the same equation as the colours: 100 + 255 clamps to 255, 255 - 100
        // = 155, and 100 - 255 clamps to 0.
        Color4B expected;
    };
    // dst (100,100,100,100), src (60,160,20,255) with (ONE, ONE): add, src - dst, dst - src; clamped.
    const Case cases[] = {{BlendEquation::Add, {160, 255, 120, 255}},
                          {BlendEquation::Subtract, {0, 60, 0, 155}},
                          {BlendEquation::ReverseSubtract, {40, 0, 80, 0}}};
    for (const Case& c : cases) {
        target->clear(Color4F(Color4B(100, 100, 100, 100)));
        Texture2D* tex = solidTexture({60, 160, 20, 255});
        drawIntoTarget([&] {
            // Both custom commands and the quad have z 0, so the stable sort keeps them in this
            // order. The second one puts Add back, otherwise the equation would leak into the next
            // round.
            renderer.addCommand(CustomCommand{0, [&] { renderer.setBlendEquation(c.eq); }});
            queueQuad(renderer, makeQuad(Rect(0, 0, 8, 8), Color4B::white()), tex, {blend::ONE, blend::ONE});
            renderer.addCommand(CustomCommand{0, [&] { renderer.setBlendEquation(BlendEquation::Add); }});
        });
        Color4B got = pixel(1, 1);
        EXPECT_TRUE(render_test::near(got, c.expected))
            << int(got.r) << "," << int(got.g) << "," << int(got.b) << "," << int(got.a);
    }
}

// With blending off the framebuffer receives texel * colour / 255 directly: 200 * 128 / 255 =
// 100.4, 100 * 255 / 255 = 100 and 50 * 0 = 0.
TEST_F(RendererTest, VertexColourModulatesTexel) {
    target->clear(Color4F(0, 0, 0, 0));
    Texture2D* tex = solidTexture({200, 100, 50, 255});
    drawIntoTarget([&] {
        queueQuad(renderer, makeQuad(Rect(0, 0, 8, 8), Color4B(128, 255, 0, 255)), tex, BlendFunc::disable());
    });
    EXPECT_TRUE(render_test::near(pixel(0, 0), Color4B(100, 100, 0, 255)));
}

// Two rules are seen in separate halves: the left half shows that a higher z is drawn later
// whatever the queue order, the right half that equal z keeps the queue order. An unstable sort
// could leave red on the right.
TEST_F(RendererTest, SortsStablyByGlobalZ) {
    target->clear(Color4F(0, 0, 0, 0));
    Texture2D* red = solidTexture({255, 0, 0, 255});
    Texture2D* green = solidTexture({0, 255, 0, 255});
    Texture2D* blue = solidTexture({0, 0, 255, 255});
    drawIntoTarget([&] {
        // Queued first with the highest z: drawn last. Of the two at z 0, the later one wins.
        queueQuad(renderer, makeQuad(Rect(0, 0, 4, 8), Color4B::white()), blue, BlendFunc::disable(), 1);
        queueQuad(renderer, makeQuad(Rect(0, 0, 8, 8), Color4B::white()), red, BlendFunc::disable(), 0);
        queueQuad(renderer, makeQuad(Rect(0, 0, 8, 8), Color4B::white()), green, BlendFunc::disable(), 0);
    });
    EXPECT_EQ(pixel(1, 1), Color4B(0, 0, 255, 255));
    EXPECT_EQ(pixel(6, 1), Color4B(0, 255, 0, 255));
}

// Counts draw calls and not pixels. Quads share a batch when texture and blend function match and
// joining cannot change the picture; a quad may also join an earlier batch if it lies apart from
// everything queued in between.
TEST_F(RendererTest, BatchesConsecutiveCompatibleQuads) {
    Texture2D* a = solidTexture({255, 0, 0, 255});
    Texture2D* b = solidTexture({0, 255, 0, 255});
    // Reused at one place in several cases. As these quads cover the same pixel, none may be moved
    // past another, so those cases test the merging of neighbours alone.
    auto quad = makeQuad(Rect(0, 0, 1, 1), Color4B::white());
    struct Case {
        const char* name;
        std::function<void()> queue;
        size_t batches;
    };
    const BlendFunc pm = BlendFunc::alphaPremultiplied();
    const Case cases[] = {
        {"one texture",
         [&] {
             for (int i = 0; i < 10; ++i) queueQuad(renderer, quad, a, pm);
         },
         1},
        {"alternating textures",
         [&] {
             // Starts with b, then a, and so on. Full overlap forbids regrouping, so ten quads
             // cost ten batches.
             for (int i = 0; i < 10; ++i) queueQuad(renderer, quad, i % 2 ? a : b, pm);
         },
         10},
        {"blend change splits",
         [&] {
             queueQuad(renderer, quad, a, pm);
             // Same texture, different blend function. The third quad matches the first again but
             // covers the second, so it cannot go back to the first batch.
             queueQuad(renderer, quad, a, BlendFunc::alphaNonPremultiplied());
             queueQuad(renderer, quad, a, pm);
         },
         3},
        {"custom command splits",
         [&] {
             queueQuad(renderer, quad, a, pm);
             // Even an empty callback ends the batch: the renderer cannot know what GL state a
             // custom command touches.
             renderer.addCommand(CustomCommand{0, [] {}});
             queueQuad(renderer, quad, a, pm);
         },
         2},
        {"pictures apart from what they pass join the earlier batch of their texture",
         [&] {
             // Quads at x = 0, 2, 4 and 6, one wide, leave a gap of one pixel between neighbours.
             // The third passes the second and joins the first, the fourth joins the second: two
             // batches.
             for (int i = 0; i < 4; ++i)
                 queueQuad(renderer, makeQuad(Rect(2.0f * i, 0, 1, 1), Color4B::white()), i % 2 ? a : b, pm);
         },
         2},
        {"pictures that touch keep their order",
         [&] {
             // Now x = 0, 1, 2 and 3: the edges meet without overlapping, and a shared edge is
             // already enough to forbid passing.
             for (int i = 0; i < 4; ++i)
                 queueQuad(renderer, makeQuad(Rect(1.0f * i, 0, 1, 1), Color4B::white()), i % 2 ? a : b, pm);
         },
         4},
        {"a picture over the one it would pass keeps its order",
         [&] {
             queueQuad(renderer, makeQuad(Rect(0, 0, 2, 2), Color4B::white()), a, pm);
             queueQuad(renderer, makeQuad(Rect(3, 0, 2, 2), Color4B::white()), b, pm);
             // Spans (4,1)-(6,3) and so overlaps b's (3,0)-(5,2). It is clear of the first a quad,
             // but what counts is the picture it would have to pass.
             queueQuad(renderer, makeQuad(Rect(4, 1, 2, 2), Color4B::white()), a, pm);
         },
         3},
        {"a custom command between is not passed",
         [&] {
             queueQuad(renderer, makeQuad(Rect(0, 0, 1, 1), Color4B::white()), a, pm);
             queueQuad(renderer, makeQuad(Rect(2, 0, 1, 1), Color4B::white()), b, pm);
             // The quads lie apart, so without this command the last one would join the first
             // batch and the count would be 2.
             renderer.addCommand(CustomCommand{0, [] {}});
             queueQuad(renderer, makeQuad(Rect(4, 0, 1, 1), Color4B::white()), a, pm);
         },
         3},
        {"z sort regroups textures",
         [&] {
             // Even i queue b at z 0, odd i queue a at z 1. Sorting turns b a b a b a into b b b a
             // a a before batching, hence two batches in spite of the overlap.
             for (int i = 0; i < 6; ++i)
                 queueQuad(renderer, quad, i % 2 ? a : b, pm, static_cast<float>(i % 2));
         },
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset per case, so that the counter read below holds this case's batches alone.
        renderer.resetStats();
        drawIntoTarget(c.queue);
        EXPECT_EQ(renderer.getDrawnBatches(), c.batches);
    }
}

// Pictures drawn out of queue order where they are apart must give what drawing each command on
// its own gives: scattered, partly overlapping see-through quads of three textures, quads and
// triangle commands mixed, several seeds.
TEST_F(RendererTest, BatchesDrawnOutOfQueueOrderGiveTheSamePicture) {
    // Each colour channel is at most its alpha, as premultiplied texels require. All three are
    // see-through, so drawing two overlapping ones in the wrong order changes the pixel.
    Texture2D* textures[] = {solidTexture({120, 0, 0, 128}), solidTexture({0, 100, 0, 160}),
                             solidTexture({0, 0, 90, 100})};
    const BlendFunc pm = BlendFunc::alphaPremultiplied();
    // The reference picture. It is retained here and released at the end, as it is used across all
    // seeds.
    FrameBuffer* alone = FrameBuffer::create(8, 8);
    ASSERT_NE(alone, nullptr);
    alone->retain();
    for (unsigned seed : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE(seed);
        unsigned state = seed;
        // A small linear congruential generator: a seed replays the same sequence of values. The
        // result comes from bits 16 and up, since the low bits of such a generator repeat after
        // few steps. Unsigned overflow wraps and is intended. The result lies in 0 to n - 1.
        auto next = [&state](unsigned n) {
            state = state * 1103515245u + 12345u;
            return (state >> 16) % n;
        };
        struct Piece {
            Rect rect;
            Texture2D* texture;
            bool triangles;
        };
        std::vector<Piece> pieces;
        // Corners lie in 0 to 6 and sizes are 1 or 2, so a piece never reaches beyond 8 and
        // nothing is clipped. One draw in four asks for a triangle command.
        for (int i = 0; i < 24; ++i)
            pieces.push_back({Rect(static_cast<float>(next(7)), static_cast<float>(next(7)),
                                   static_cast<float>(1 + next(2)), static_cast<float>(1 + next(2))),
                              textures[next(3)], next(4) == 0});
        auto queue = [&](const Piece& p) {
            const V3F_C4B_T2F_Quad q = makeQuad(p.rect, Color4B::white());
            if (!p.triangles) {
                queueQuad(renderer, q, p.texture, pm);
                return;
            }
            // Follows the quad's memory order, where vertices 1 and 2 are the ends of the shared
            // diagonal. This differs from queueSquare, whose vertices run around the outline.
            static const uint16_t indices[] = {0, 1, 2, 2, 1, 3};
            V2F_C4B_T2F vertices[4];
            // Walks the four corners as an array. This needs tl to be the quad's first corner and
            // the other three to follow it directly.
            const V3F_C4B_T2F* in = &q.tl;
            for (int k = 0; k < 4; ++k)
                vertices[k] = {Vec2(in[k].vertices.x, in[k].vertices.y), in[k].colors, in[k].texCoords};
            TrianglesCommand t;
            t.texture = p.texture;
            t.blendFunc = pm;
            // The vertex array ends with this call, before drawIntoTarget renders, so the test
            // holds only if addCommand is finished with the pointer when it returns.
            t.vertices = vertices;
            t.vertexCount = 4;
            t.indices = indices;
            t.indexCount = 6;
            renderer.addCommand(t);
        };
        target->clear(Color4F(0, 0, 0, 0));
        renderer.resetStats();
        drawIntoTarget([&] {
            for (const Piece& p : pieces) queue(p);
        });
        // Must be read before the reference is drawn, because those draws add to the same counter.
        const size_t batched = renderer.getDrawnBatches();
        alone->clear(Color4F(0, 0, 0, 0));
        // One render per piece: a batch cannot reach across renders, so this is plain queue order.
        // The target is not cleared in between, so the pieces pile up as they do in the batched
        // picture.
        for (const Piece& p : pieces) drawIntoTarget([&] { queue(p); }, alone);
        // Guards the test itself: if nothing had been merged, the comparison below would pass
        // without having tested any reordering.
        EXPECT_LT(batched, pieces.size()) << "some pictures apart from the others joined a batch";
        // Counted and not asserted per pixel, so a failure gives one number for each seed. The
        // tolerance is 0: the same blends in the same order for a pixel must give the same bytes.
        int differing = 0;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                if (!render_test::near(pixel(x, y), pixel(x, y, alone), 0)) ++differing;
        EXPECT_EQ(differing, 0);
    }
    alone->release();
}

// A 2 x 2 texture of the given texels; `throughImage` makes it from an image, which tells the
// texture whether it is opaque, otherwise from raw data, which never does.
Texture2D* texture2x2(const std::vector<unsigned char>& rgba, bool throughImage) {
    // Handed to the autorelease pool, so callers do not release it; it stays valid until the pool
    // is drained.
    auto* texture = new Texture2D();
    texture->autorelease();
    if (!throughImage) {
        // EXPECT and not ASSERT, because gtest's fatal assertions return without a value and so
        // cannot be used in a function that returns one.
        EXPECT_TRUE(texture->initWithData(rgba.data(), 2, 2, true));
        return texture;
    }
    auto* image = new Image();
    EXPECT_TRUE(image->initWithRawData(rgba.data(), 2, 2, true));
    EXPECT_TRUE(texture->initWithImage(image));
    // Made with new and thus owned here; the image is needed only while the texture is filled.
    image->release();
    return texture;
}

// Draws each case twice, with a texture not known to be opaque and with one that may be. The first
// run blends and serves as the reference. The second may skip blending where that cannot change
// the result, and the two pictures must be identical.
TEST_F(RendererTest, OpaqueQuadsDrawUnblendedWithTheSamePicture) {
    const std::vector<unsigned char> opaque = {250, 10, 40,  255, 0,   200, 90, 255,
                                               30,  30, 220, 255, 120, 60,  0,  255};
    std::vector<unsigned char> translucent = opaque;
    // Byte 7 is the alpha of the second texel. A single texel at 254 must be enough to keep
    // blending on.
    translucent[7] = 254;
    GLProgram* program =
        GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP);
    ASSERT_NE(program, nullptr);
    // Uses a built-in program, yet is passed explicitly with the quad. The table expects such a
    // quad to stay blended, in contrast to nullptr, which selects the renderer's default.
    GLProgramState* ownState = GLProgramState::create(program);
    const BlendFunc pm = BlendFunc::alphaPremultiplied(), straight = BlendFunc::alphaNonPremultiplied();
    // `half` is white at half strength in premultiplied form. As a vertex colour it makes even an
    // opaque texel translucent.
    const Color4B white = Color4B::white(), half(128, 128, 128, 128);
    Texture2D* translucentRed = solidTexture({100, 0, 0, 100});
    struct Case {
        const char* name;
        const std::vector<unsigned char>* texels;
        std::vector<Color4B> colours;  // one quad each, all of one texture and key
        BlendFunc blend;
        GLProgramState* state;
        BlendEquation equation;
        // Expected count for the texture made from an image; the raw data run must give 0 in every
        // case.
        size_t unblended;
    };
    // Skipping is possible where the formula is a plain copy at source alpha 1: src * 1 + dst * (1
    // - 1) = src, for both "over" forms. A tint with alpha 255 keeps that. Additive still adds the
    // destination, reverse subtract does not yield src, and one faded quad takes the whole batch
    // with it.
    const Case cases[] = {
        {"opaque over", &opaque, {white}, pm, nullptr, BlendEquation::Add, 1},
        {"opaque straight over", &opaque, {white}, straight, nullptr, BlendEquation::Add, 1},
        {"tinted but opaque",
         &opaque,
         {Color4B(200, 90, 255, 255), white},
         pm,
         nullptr,
         BlendEquation::Add,
         1},
        {"one texel below 255", &translucent, {white}, pm, nullptr, BlendEquation::Add, 0},
        {"faded quad in the batch", &opaque, {white, half}, pm, nullptr, BlendEquation::Add, 0},
        {"additive", &opaque, {white}, BlendFunc::additive(), nullptr, BlendEquation::Add, 0},
        {"program of its own", &opaque, {white}, pm, ownState, BlendEquation::Add, 0},
        {"reverse subtract", &opaque, {white}, pm, nullptr, BlendEquation::ReverseSubtract, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Indexed by `throughImage`: 0 is the blended reference, 1 the run that may skip blending.
        std::vector<Color4B> pictures[2];
        for (bool throughImage : {false, true}) {
            Texture2D* texture = texture2x2(*c.texels, throughImage);
            // Neither black nor opaque, so a wrongly skipped blend would leave a visibly different
            // pixel.
            target->clear(Color4F(Color4B(60, 120, 30, 140)));
            renderer.resetStats();
            drawIntoTarget([&] {
                // Set from a command so that it applies when the batch executes, and undone before
                // the red quad, which needs Add in every case.
                renderer.addCommand(CustomCommand{0, [&] { renderer.setBlendEquation(c.equation); }});
                for (const Color4B& colour : c.colours)
                    queueQuad(renderer, makeQuad(Rect(0, 0, 8, 8), colour), texture, c.blend, 0, c.state);
                renderer.addCommand(CustomCommand{0, [&] { renderer.setBlendEquation(BlendEquation::Add); }});
                // Blended again after the batch: a translucent quad over the left half shows it.
                queueQuad(renderer, makeQuad(Rect(0, 0, 4, 8), Color4B::white()), translucentRed, pm);
            });
            // The red quad at the end is translucent and must not be counted, so the number
            // belongs to the case's own batch.
            EXPECT_EQ(renderer.getUnblendedBatches(), throughImage ? c.unblended : 0u);
            // Both runs collect the pixels in the same order, which lets the vectors be compared
            // as a whole and exactly.
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x) pictures[throughImage].push_back(pixel(x, y));
        }
        EXPECT_EQ(pictures[0], pictures[1]);
    }
}

// Opacity is learned when a picture is uploaded, so it must be given up as soon as the texels can
// change by another way. A stale flag would turn blending off for a texture that now has holes.
TEST_F(RendererTest, TexturesWrittenAfterUploadAreNotTakenAsOpaque) {
    const std::vector<unsigned char> opaque(16, 255);
    Texture2D* updated = texture2x2(opaque, true);
    EXPECT_TRUE(updated->isOpaque());
    const unsigned char clear[4] = {0, 0, 0, 0};
    // Writes one of the four texels; the other three stay opaque, and still the whole texture must
    // lose the flag.
    ASSERT_TRUE(updated->updateWithData(clear, 0, 0, 1, 1));
    EXPECT_FALSE(updated->isOpaque());

    // A render target's texture given an opaque picture is drawn into again afterwards.
    FrameBuffer* fb = FrameBuffer::create(2, 2);
    ASSERT_NE(fb, nullptr);
    auto* picture = new Image();
    ASSERT_TRUE(picture->initWithRawData(opaque.data(), 2, 2, true));
    // The same picture is given to a render target's texture and to a plain one below. Only the
    // plain one may count as opaque, as drawing can put any alpha into the other.
    ASSERT_TRUE(fb->getTexture()->replaceWithImage(picture));
    EXPECT_FALSE(fb->getTexture()->isOpaque());
    // Starts from transparent raw data, so the flag seen after the replacement can come from the
    // new picture alone.
    Texture2D* plain = texture2x2(std::vector<unsigned char>(16, 0), false);
    ASSERT_TRUE(plain->replaceWithImage(picture));
    EXPECT_TRUE(plain->isOpaque());
    picture->release();
}

// A square of two triangles over (x, y)-(x + 4, y + 4) in node space, placed by `modelView`.
void queueSquare(Renderer& renderer, Texture2D* texture, float x, float y, const Mat4& modelView = Mat4(),
                 float globalZ = 0) {
    // White leaves the texel as it is. The texture's v runs from 1 at the lower edge to 0 at the
    // upper one, so the picture stands upright with y pointing up.
    const Color4B white = Color4B::white();
    const V2F_C4B_T2F vertices[4] = {{{x, y}, white, {0, 1}},
                                     {{x + 4, y}, white, {1, 1}},
                                     {{x + 4, y + 4}, white, {1, 0}},
                                     {{x, y + 4}, white, {0, 0}}};
    // Local arrays, like the vertices: the command's pointers are good only until this function
    // returns, which is before the caller renders.
    const uint16_t indices[6] = {0, 1, 2, 2, 3, 0};
    TrianglesCommand cmd;
    cmd.globalZOrder = globalZ;
    cmd.texture = texture;
    cmd.blendFunc = BlendFunc::alphaPremultiplied();
    cmd.vertices = vertices;
    cmd.vertexCount = 4;
    cmd.indices = indices;
    cmd.indexCount = 6;
    cmd.modelView = modelView;
    renderer.addCommand(cmd);
}

// Each case must paint the same picture: red at lower left and upper right, green at upper left
// and nothing at lower right. Merging may therefore change the number of draw calls, but not where
// a square lands.
TEST_F(RendererTest, TriangleCommandsOfOneKeyDrawInOneCallEachWithItsOwnIndices) {
    Texture2D* red = solidTexture({255, 0, 0, 255});
    Texture2D* green = solidTexture({0, 255, 0, 255});
    struct Case {
        const char* name;
        std::function<void()> queue;
        size_t batches;
    };
    const Case cases[] = {
        // The second red square lies apart from the first in the queue once the green one at
        // z 1 sorts behind both: gathered, its indices moved past the first square's vertices.
        {"z sort gathers one key",
         [&] {
             queueSquare(renderer, red, 0, 0);
             queueSquare(renderer, green, 0, 4, Mat4(), 1);
             // Has the same vertices and indices as the first square and differs by its transform,
             // so both must be applied per command. Behind four vertices, its indices 0 1 2 2 3 0
             // have to become 4 5 6 6 7 4; unshifted, they would draw the first square again and
             // leave (5, 5) empty.
             queueSquare(renderer, red, 0, 0, Mat4::translation(4, 4));
         },
         2},
        {"queued back to back",
         [&] {
             queueSquare(renderer, red, 0, 0);
             queueSquare(renderer, red, 4, 4);
             queueSquare(renderer, green, 0, 4);
         },
         2},
        {"a quad between splits",
         [&] {
             queueSquare(renderer, red, 0, 0);
             queueQuad(renderer, makeQuad(Rect(0, 4, 4, 4), Color4B::white()), green,
                       BlendFunc::alphaPremultiplied());
             // Shares the edge x = 4 with the green quad, so it cannot pass it to join the first
             // red square.
             queueSquare(renderer, red, 4, 4);
         },
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        target->clear(Color4F(0, 0, 0, 0));
        renderer.resetStats();
        drawIntoTarget(c.queue);
        EXPECT_EQ(renderer.getDrawnBatches(), c.batches);
        EXPECT_EQ(pixel(1, 1), Color4B(255, 0, 0, 255));
        EXPECT_EQ(pixel(5, 5), Color4B(255, 0, 0, 255));
        EXPECT_EQ(pixel(1, 5), Color4B(0, 255, 0, 255));
        // The empty quarter catches triangles built from a mix of two squares' vertices.
        EXPECT_EQ(pixel(5, 1), Color4B(0, 0, 0, 0));
    }
}

// Batches stream one after another into buffers that keep their storage, frames taking the
// buffers in turn: batches larger than what is left (and than the whole buffer) make it grow or
// start over mid-frame, later frames write over what earlier ones drew from, and rounds rendered
// without a new frame go on after the last. Every square must still come from its own vertices
// and indices.
TEST_F(RendererTest, LargeBatchesThatOutgrowTheStreamBuffersDrawFromTheirOwnData) {
    Texture2D* red = solidTexture({255, 0, 0, 255});
    Texture2D* green = solidTexture({0, 255, 0, 255});
    // A square drawn from the last four of `count` vertices, the others never indexed.
    auto queueBigSquare = [&](Texture2D* texture, float x, float y, size_t count) {
        const Color4B white = Color4B::white();
        // Fillers lie far outside the target. Should an index land on the wrong vertices, the
        // square vanishes or is distorted instead of looking right by chance.
        std::vector<V2F_C4B_T2F> vertices(count, V2F_C4B_T2F{{-100, -100}, white, {0, 0}});
        V2F_C4B_T2F* q = &vertices[count - 4];
        q[0] = {{x, y}, white, {0, 1}};
        q[1] = {{x + 4, y}, white, {1, 1}};
        q[2] = {{x + 4, y + 4}, white, {1, 0}};
        q[3] = {{x, y + 4}, white, {0, 0}};
        // The largest count used is 65536, which gives b = 65532 and a last index of 65535, just
        // within 16 bits. A larger count would wrap here.
        const uint16_t b = static_cast<uint16_t>(count - 4);
        // Adding to a uint16_t yields an int, which a braced list does not narrow silently, hence
        // the casts.
        const uint16_t indices[6] = {b,
                                     static_cast<uint16_t>(b + 1),
                                     static_cast<uint16_t>(b + 2),
                                     static_cast<uint16_t>(b + 2),
                                     static_cast<uint16_t>(b + 3),
                                     b};
        TrianglesCommand cmd;
        cmd.texture = texture;
        cmd.blendFunc = BlendFunc::alphaPremultiplied();
        cmd.vertices = vertices.data();
        cmd.vertexCount = count;
        cmd.indices = indices;
        cmd.indexCount = 6;
        renderer.addCommand(cmd);
    };
    // Small and huge batches alternate, 127544 vertices per round in total. 65536 is as many as
    // 16-bit indices can address in one draw.
    const size_t sizes[] = {4, 30000, 12000, 65536, 4, 20000};
    for (int frame = 0; frame < 8; ++frame) {
        SCOPED_TRACE(frame);
        // Two rounds of a frame share its buffers.
        if (frame != 5) renderer.beginFrame();
        // Cleared each round, or squares left from the round before would hide one that is missing
        // now.
        target->clear(Color4F(0, 0, 0, 0));
        renderer.resetStats();
        // The sizes shift by one place with each frame, so a given square is small in one round
        // and huge in another. In round 0 the first square has 4 vertices, in round 1 it has
        // 30000.
        drawIntoTarget([&] {
            // Alternating textures: a batch each. Squares at (0,0) (4,0) (0,4) (4,4), then the
            // first two again in the other colour.
            for (size_t i = 0; i < 6; ++i)
                queueBigSquare(i % 2 ? green : red, static_cast<float>(i % 2 * 4),
                               static_cast<float>(i / 2 % 2 * 4), sizes[(i + frame) % 6]);
        });
        // Neighbours in the queue differ in texture, and the squares meet at least at the corner
        // (4, 4), so none can go back to an earlier batch.
        EXPECT_EQ(renderer.getDrawnBatches(), 6u);
        EXPECT_EQ(pixel(1, 1), Color4B(255, 0, 0, 255));
        EXPECT_EQ(pixel(5, 1), Color4B(0, 255, 0, 255));
        EXPECT_EQ(pixel(1, 5), Color4B(255, 0, 0, 255));
        EXPECT_EQ(pixel(5, 5), Color4B(0, 255, 0, 255));
    }
}

// A command of more quads than 16-bit indices address in one call (a large tile layer or particle
// pool) is drawn in several calls, each quad where its command's transform puts it.
TEST_F(RendererTest, ACommandOfMoreQuadsThanOneDrawAddressesIsDrawnWhole) {
    // A quad takes four vertices and 16-bit indices reach 65536 of them, so one draw holds 16384
    // quads. The command has 32778: 16384 + 16384 + 10, which makes three draws.
    const size_t perDraw = 65536 / 4;
    const size_t count = perDraw * 2 + 10;
    // Everything starts outside the target; only the five quads marked below are moved into view.
    std::vector<V3F_C4B_T2F_Quad> quads(count, makeQuad(Rect(-50, -50, 1, 1), Color4B::white()));
    // In node space one to the left of and below where they land.
    const size_t marked[] = {0, perDraw - 1, perDraw, perDraw * 2, count - 1};
    const float places[][2] = {{0, 0}, {3, 0}, {6, 0}, {0, 3}, {6, 6}};
    // The command's transform adds (1, 1), so place (3, 0) is stored as a 2 x 2 quad at (2, -1)
    // and lands on (3, 0)-(5, 2). The check reads (4, 1), inside it.
    for (size_t i = 0; i < 5; ++i)
        quads[marked[i]] = makeQuad(Rect(places[i][0] - 1, places[i][1] - 1, 2, 2), Color4B::white());
    target->clear(Color4F(0, 0, 0, 0));
    renderer.resetStats();
    drawIntoTarget([&] {
        QuadCommand cmd;
        cmd.texture = solidTexture({255, 0, 0, 255});
        cmd.blendFunc = BlendFunc::alphaPremultiplied();
        cmd.quads = quads.data();
        cmd.quadCount = count;
        // Has to hold for all three draws. If it were applied to the first alone, the later marked
        // quads would be off by one pixel in both directions.
        cmd.modelView = Mat4::translation(1, 1);
        renderer.addCommand(cmd);
    });
    EXPECT_EQ(renderer.getDrawnBatches(), 3u);
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(marked[i]);
        EXPECT_EQ(pixel(static_cast<int>(places[i][0]) + 1, static_cast<int>(places[i][1]) + 1),
                  Color4B(255, 0, 0, 255));
    }
    // Lies between the marked quads, so a stray or stretched triangle across the middle would be
    // noticed.
    EXPECT_EQ(pixel(4, 4), Color4B(0, 0, 0, 0));
}

// Quads of one key queued back to back share a batch only within one list: a quad inside a group
// (a render target) right after one of its key outside, or after the group, draws where it was
// queued.
TEST_F(RendererTest, QuadsOfOneKeyOnEitherSideOfAGroupDrawWhereTheyWereQueued) {
    Texture2D* red = solidTexture({255, 0, 0, 255});
    const BlendFunc pm = BlendFunc::alphaPremultiplied();
    // Here the fixture's target plays the inner group and this one the surrounding group.
    FrameBuffer* outer = FrameBuffer::create(8, 8);
    ASSERT_NE(outer, nullptr);
    outer->retain();
    outer->clear(Color4F(0, 0, 0, 0));
    target->clear(Color4F(0, 0, 0, 0));
    drawIntoTarget(
        [&] {
            queueQuad(renderer, makeQuad(Rect(0, 0, 2, 2), Color4B::white()), red, pm);
            // Splits three quads of one key into two lists: the first and third belong to `outer`,
            // the second to `target`.
            GroupCommand g;
            g.onBegin = [this] { target->bind(&renderer); };
            g.onEnd = [this] { target->unbind(&renderer); };
            renderer.pushGroup(g);
            queueQuad(renderer, makeQuad(Rect(4, 4, 2, 2), Color4B::white()), red, pm);
            renderer.popGroup();
            queueQuad(renderer, makeQuad(Rect(0, 4, 2, 2), Color4B::white()), red, pm);
        },
        outer);
    const Color4B drawn(255, 0, 0, 255), clear(0, 0, 0, 0);
    EXPECT_EQ(pixel(1, 1, outer), drawn);
    EXPECT_EQ(pixel(1, 5, outer), drawn);
    // Red here would mean that the inner quad was merged into the batch queued before the group.
    EXPECT_EQ(pixel(5, 5, outer), clear);
    EXPECT_EQ(pixel(5, 5), drawn);
    // The reverse direction: the quads queued around the group must not slip into its target.
    EXPECT_EQ(pixel(1, 1), clear);
    EXPECT_EQ(pixel(1, 5), clear);
    outer->release();
}

// Batches of one program state apply its uniforms once between them, but again after a custom
// command, whose GL calls may have changed the program's uniforms.
TEST_F(RendererTest, UniformsAreAppliedAgainAfterACustomCommand) {
    // The fragment shader ignores texture and vertex colour and writes u_tint, so a pixel shows
    // directly which uniform value its draw saw.
    GLProgram* program = GLProgram::createWithSources(
        GLProgram::positionTextureColorNoMvpVertexSource(),
        "precision mediump float;\nuniform vec4 u_tint;\nvoid main() { gl_FragColor = u_tint; }\n");
    ASSERT_NE(program, nullptr);
    GLProgramState* state = GLProgramState::create(program);
    state->setUniformVec4("u_tint", 1, 0, 0, 1);
    Texture2D* a = solidTexture({255, 255, 255, 255});
    // Looks the same as `a`, but is a different texture, which forces a second batch with the same
    // program state.
    Texture2D* b = solidTexture({255, 255, 255, 255});
    target->clear(Color4F(0, 0, 0, 0));
    drawIntoTarget([&] {
        queueQuad(renderer, makeQuad(Rect(0, 0, 2, 2), Color4B::white()), a, BlendFunc::disable(), 0, state);
        queueQuad(renderer, makeQuad(Rect(2, 0, 2, 2), Color4B::white()), b, BlendFunc::disable(), 0, state);
        // Writes blue straight into the GL program, past the program state, which still holds red.
        // `program` is captured by value because it is a local pointer.
        renderer.addCommand(CustomCommand{0, [program] {
                                              program->use();
                                              program->setUniformLocationWith4f(
                                                  program->getUniformLocation("u_tint"), 0, 0, 1, 1);
                                          }});
        queueQuad(renderer, makeQuad(Rect(4, 4, 2, 2), Color4B::white()), a, BlendFunc::disable(), 0, state);
    });
    EXPECT_EQ(pixel(1, 1), Color4B(255, 0, 0, 255));
    // The second batch must keep the value applied for the first one.
    EXPECT_EQ(pixel(3, 1), Color4B(255, 0, 0, 255));
    // Blue here would mean that the renderer believed its last upload was still in place.
    EXPECT_EQ(pixel(5, 5), Color4B(255, 0, 0, 255));
}

// The renderer outlives a context (tests and benchmarks make fresh ones): its buffers are made
// again on the new one, for quads and triangles alike.
TEST_F(RendererTest, AFreshContextGetsBuffersOfItsOwn) {
    // Makes the renderer create its buffers on the first context, so that it holds names that mean
    // nothing on the next one.
    drawIntoTarget([&] { queueSquare(renderer, solidTexture({255, 0, 0, 255}), 0, 0); });
    ASSERT_EQ(pixel(1, 1), Color4B(255, 0, 0, 255));
    // What was made on the old context is released while that context is still current, since GL
    // deletes by name in the current context.
    target->release();
    target = nullptr;
    AutoreleasePool::current().clear();
    GLProgramCache::destroyInstance();
    {
        // The block ends this context's life. Everything made on it must be gone by then, which is
        // why the cleanup stands inside.
        std::unique_ptr<GLContext> fresh = GLContext::createHeadless(8, 8);
        ASSERT_NE(fresh, nullptr);
        FrameBuffer* fb = FrameBuffer::create(8, 8);
        ASSERT_NE(fb, nullptr);
        drawIntoTarget(
            [&] {
                queueSquare(renderer, solidTexture({255, 0, 0, 255}), 0, 0);
                // One triangle command and one quad, so that buffers of both kinds have to be
                // recreated.
                queueQuad(renderer, makeQuad(Rect(4, 4, 4, 4), Color4B::white()),
                          solidTexture({0, 255, 0, 255}), BlendFunc::alphaPremultiplied());
            },
            fb);
        EXPECT_EQ(pixel(1, 1, fb), Color4B(255, 0, 0, 255));
        EXPECT_EQ(pixel(5, 5, fb), Color4B(0, 255, 0, 255));
        // Same order as in TearDown. `fb` is not retained, so draining the pool is what releases
        // it.
        renderer.clearQueue();
        AutoreleasePool::current().clear();
        GLProgramCache::destroyInstance();
    }
    // The shared test context has to be current again before a new target is made; later tests and
    // TearDown rely on it.
    ASSERT_TRUE(render_test::context()->makeCurrent());
    // Replaces the target released above, as TearDown will release one.
    target = FrameBuffer::create(8, 8);
    ASSERT_NE(target, nullptr);
    target->retain();
}

TEST_F(RendererTest, NestedGroupsDrawIntoTheirOwnTargets) {
    // Smaller than the outer target, so that a viewport or projection left over from the other
    // group is visible.
    FrameBuffer* inner = FrameBuffer::create(4, 4);
    ASSERT_NE(inner, nullptr);
    target->clear(Color4F(0, 0, 0, 0));
    Texture2D* red = solidTexture({255, 0, 0, 255});
    Texture2D* green = solidTexture({0, 255, 0, 255});
    // These callbacks capture by reference; the groups' targets outlive the render() call below.
    GroupCommand outer{0, [&] { target->bind(&renderer); }, [&] { target->unbind(&renderer); }};
    GroupCommand nested{0, [&] { inner->bind(&renderer); }, [&] { inner->unbind(&renderer); }};
    renderer.pushGroup(outer);
    queueQuad(renderer, makeQuad(Rect(0, 0, 2, 2), Color4B::white()), red, BlendFunc::disable());
    renderer.pushGroup(nested);
    queueQuad(renderer, makeQuad(Rect(0, 0, 4, 4), Color4B::white()), green, BlendFunc::disable());
    renderer.popGroup();
    // After the nested group: still the outer target with its own projection.
    queueQuad(renderer, makeQuad(Rect(6, 6, 2, 2), Color4B::white()), green, BlendFunc::disable());
    renderer.popGroup();
    renderer.render();
    // With all groups closed, a render leaves nothing behind to be drawn a second time.
    EXPECT_TRUE(renderer.isQueueEmpty());
    // The nested green quad covers this pixel in its own coordinates and is queued later with
    // blending off, so green here would mean that it went to the outer target.
    EXPECT_EQ(pixel(0, 0), Color4B(255, 0, 0, 255));
    EXPECT_EQ(pixel(7, 7), Color4B(0, 255, 0, 255));
    EXPECT_EQ(pixel(4, 4), Color4B(0, 0, 0, 0));
    // The far corner of the 4 x 4 target: under the outer 8 x 8 projection the quad would fill
    // just the lower left 2 x 2 pixels.
    EXPECT_EQ(pixel(3, 3, inner), Color4B(0, 255, 0, 255));
}

// A render() between pushGroup and popGroup must neither close the group nor lose it. The left
// half tests what was queued before the forced render, the right half what came after.
TEST_F(RendererTest, RenderInsideAnOpenGroupKeepsCollectingIntoIt) {
    target->clear(Color4F(0, 0, 0, 0));
    Texture2D* red = solidTexture({255, 0, 0, 255});
    renderer.pushGroup({0, [&] { target->bind(&renderer); }, [&] { target->unbind(&renderer); }});
    queueQuad(renderer, makeQuad(Rect(0, 0, 4, 8), Color4B::white()), red, BlendFunc::disable());
    renderer.render();  // a forced render between begin and end
    queueQuad(renderer, makeQuad(Rect(4, 0, 4, 8), Color4B::white()), red, BlendFunc::disable());
    renderer.popGroup();
    renderer.render();
    EXPECT_EQ(pixel(1, 1), Color4B(255, 0, 0, 255));
    EXPECT_EQ(pixel(6, 1), Color4B(255, 0, 0, 255));
}

TEST_F(RendererTest, ScissorLimitsDrawingAndClear) {
    target->clear(Color4F(0, 0, 0, 0));
    Texture2D* red = solidTexture({255, 0, 0, 255});
    int box[4] = {};
    bool enabledDuringDraw = false;
    drawIntoTarget([&] {
        // Changed from a command, because it must apply between binding the target and drawing the
        // quad. The state is read back here too, since it is off again once drawIntoTarget
        // returns.
        renderer.addCommand(CustomCommand{0, [&] {
                                              renderer.setScissorEnabled(true);
                                              renderer.setScissorBox(2, 2, 3, 3);
                                              enabledDuringDraw = renderer.isScissorEnabled();
                                              renderer.getScissorBox(box);
                                          }});
        queueQuad(renderer, makeQuad(Rect(0, 0, 8, 8), Color4B::white()), red, BlendFunc::disable());
        // Clears while the scissor is still on, to show that clearing respects the box too; only
        // then is it switched off.
        renderer.addCommand(CustomCommand{0, [&] {
                                              target->clear(Color4F(0, 0, 1, 1));
                                              renderer.setScissorEnabled(false);
                                          }});
    });
    EXPECT_TRUE(enabledDuringDraw);
    // The box is x, y, width, height. 2, 2, 3, 3 covers pixels 2 to 4 in both directions.
    EXPECT_EQ(box[0], 2);
    EXPECT_EQ(box[3], 3);
    EXPECT_FALSE(renderer.isScissorEnabled());
    EXPECT_EQ(pixel(3, 3), Color4B(0, 0, 255, 255));  // drawn, then cleared inside the box
    EXPECT_EQ(pixel(1, 1), Color4B(0, 0, 0, 0));
    EXPECT_EQ(pixel(5, 5), Color4B(0, 0, 0, 0));  // the box is half-open
}

// The viewport is given in units of a frame and scaled by screen size over frame size. With a
// frame of half the screen the factor is 2, so (10, 20, 100, 50) becomes (20, 40, 200, 100).
TEST_F(RendererTest, ScreenViewportIsScaledToTheScreenAndRestoredEveryFrame) {
    GLContext* ctx = GLContext::current();
    // Taken from the context, so the expectations do not depend on how large the test screen is.
    const int sw = ctx->getScreenWidth(), sh = ctx->getScreenHeight();
    const Size frame(static_cast<float>(sw), static_cast<float>(sh));
    struct Case {
        const char* name;
        Rect viewport;
        Size frameSize;
        int expected[4];
    } cases[] = {
        {"frame of the screen's size", Rect(100, 50, 600, 300), frame, {100, 50, 600, 300}},
        {"frame of half the screen's size",
         Rect(10, 20, 100, 50),
         Size(frame.width / 2, frame.height / 2),
         {20, 40, 200, 100}},
        {"empty: the whole screen", Rect(), Size(), {0, 0, sw, sh}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int box[4] = {};
        renderer.setScreenViewport(c.viewport, c.frameSize);
        // Checked twice: right after setting, then after another viewport was set and a new frame
        // begun. The second check shows that the screen viewport is remembered and not just
        // applied once.
        renderer.getViewport(box);
        EXPECT_EQ(std::vector<int>(box, box + 4), std::vector<int>(c.expected, c.expected + 4));
        renderer.setViewport(0, 0, 1, 1);  // e.g. a render target's
        renderer.beginFrame();
        renderer.getViewport(box);
        EXPECT_EQ(std::vector<int>(box, box + 4), std::vector<int>(c.expected, c.expected + 4));
    }
}

TEST_F(RendererTest, ProgramUniformsAreReadWhenTheCommandExecutes) {
    GLProgram* program = GLProgram::createWithSources(
        GLProgram::positionTextureColorNoMvpVertexSource(),
        "precision mediump float;\nuniform vec4 u_tint;\nvoid main() { gl_FragColor = u_tint; }\n");
    ASSERT_NE(program, nullptr);
    GLProgramState* state = GLProgramState::create(program);
    target->clear(Color4F(0, 0, 0, 0));
    state->setUniformVec4("u_tint", 1, 0, 0, 1);
    drawIntoTarget([&] {
        // No texture is passed, as this shader samples none.
        queueQuad(renderer, makeQuad(Rect(0, 0, 8, 8), Color4B::white()), nullptr, BlendFunc::disable(), 0,
                  state);
        // Set after queueing, before render: the draw uses it.
        state->setUniformVec4("u_tint", 0, 1, 0, 1);
    });
    // Red would mean that the value was copied at queue time.
    EXPECT_EQ(pixel(4, 4), Color4B(0, 255, 0, 255));
}

TEST_F(RendererTest, BuiltinProgramsAndUniformLookups) {
    for (const char* name :
         {GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP, GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR,
          GLProgram::SHADER_NAME_POSITION_COLOR, GLProgram::SHADER_NAME_POSITION_U_COLOR,
          GLProgram::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST}) {
        SCOPED_TRACE(name);
        // EXPECT lets the loop go on, so one broken program does not hide another.
        EXPECT_NE(GLProgramState::getOrCreateWithGLProgramName(name), nullptr);
    }
    GLProgram* uColor =
        GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_U_COLOR)->getGLProgram();
    // GL gives a location only to uniforms that the linked program really uses, so this also shows
    // that the shader reads them.
    EXPECT_GE(uColor->getUniformLocation("u_color"), 0);
    EXPECT_GE(uColor->getUniformLocation("u_pointSize"), 0);
    // -1 is GL's own answer for an unknown name; the lookup passes it on and does not fail.
    EXPECT_EQ(uColor->getUniformLocation("u_missing"), -1);
}

TEST_F(RendererTest, BadShaderGivesNullAndALogLine) {
    // Old lines are dropped first, so the match below must come from this attempt.
    Log::clear();
    EXPECT_EQ(GLProgram::createWithSources("void main() { nonsense }", "void main() {}"), nullptr);
    EXPECT_TRUE(Log::contains("failed to compile"));
}

TEST_F(RendererTest, WithoutAContextRenderDiscardsTheQueue) {
    // Set from the worker thread if the command ran by mistake; the test wants it to stay false.
    std::atomic<bool> ran{false};
    bool emptied = false;
    std::thread worker([&] {
        // No GL context is current on this thread.
        Renderer other;
        other.addCommand(CustomCommand{0, [&] { ran = true; }});
        // A GL context is current per thread, so the fixture's context does not count here. The
        // queue has to be emptied all the same, or commands would pile up for as long as there is
        // no context.
        other.render();
        emptied = other.isQueueEmpty();
    });
    // Joining before the checks makes the worker's plain write to `emptied` visible here.
    worker.join();
    EXPECT_FALSE(ran);
    EXPECT_TRUE(emptied);
}

// One painted row at the bottom tells the orders apart: it is row 0 in framebuffer order and row 7
// of 8 in the flipped image. Its texels have alpha 255 and the rest are all zero, so straight and
// premultiplied bytes are the same here.
TEST_F(RendererTest, ReadBackForms) {
    target->clear(Color4F(0, 0, 0, 0));
    Texture2D* red = solidTexture({255, 0, 0, 255});
    // Paint the bottom row (y = 0) only.
    drawIntoTarget([&] {
        queueQuad(renderer, makeQuad(Rect(0, 0, 8, 1), Color4B::white()), red, BlendFunc::disable());
    });
    Image* unflipped = target->newImage(false);
    Image* flipped = target->newImage(true);
    EXPECT_EQ(unflipped->getPixel(0, 0), Color4B(255, 0, 0, 255));
    EXPECT_EQ(flipped->getPixel(0, 7), Color4B(255, 0, 0, 255));
    EXPECT_EQ(flipped->getPixel(0, 0), Color4B(0, 0, 0, 0));
    EXPECT_FALSE(flipped->hasPremultipliedAlpha());
    // Starts flipped, with the red in row 7. Finding red in row 0 afterwards proves that readInto
    // wrote over the old content.
    Image* existing = target->newImage(true);
    EXPECT_TRUE(target->readInto(existing));
    EXPECT_EQ(existing->getPixel(0, 0), Color4B(255, 0, 0, 255));  // framebuffer order
    Image* wrongSize = new Image();
    std::vector<unsigned char> px(4 * 4 * 4, 0);
    wrongSize->initWithRawData(px.data(), 4, 4, false);
    // A 4 x 4 image does not match the 8 x 8 target, so the read is refused and not cropped or
    // scaled.
    EXPECT_FALSE(target->readInto(wrongSize));
    // newImage hands over ownership just as new does, so each image is released here.
    for (Image* i : {unflipped, flipped, existing, wrongSize}) i->release();
}

TEST_F(RendererTest, ReplacingTheTextureRebuildsTheFramebufferAroundIt) {
    Texture2D* tex = target->getTexture();
    EXPECT_TRUE(tex->hasPremultipliedAlpha());
    // Kept to show that the replacement makes a new GL texture. The framebuffer was attached to
    // the old one and has to be attached again.
    unsigned oldName = tex->getName();
    target->clear(Color4F(1, 0, 0, 1));
    Image* snapshot = target->newImage(false);
    // Scribble, then restore the snapshot.
    target->clear(Color4F(0, 0, 1, 0.5f));
    // A single odd texel makes the snapshot different from any plain clear, and its place (2, 3)
    // would reveal a flip or swapped axes.
    snapshot->setPixel(2, 3, Color4B(10, 20, 30, 40));
    ASSERT_TRUE(tex->replaceWithImage(snapshot));
    EXPECT_NE(tex->getName(), oldName);
    // The GL name changes but the object does not, so pointers to the texture held elsewhere stay
    // good.
    EXPECT_EQ(target->getTexture(), tex);
    EXPECT_TRUE(tex->hasPremultipliedAlpha());
    EXPECT_TRUE(tex->isAntiAlias());
    Image* back = target->newImage(false);
    // Fatal on purpose: memcmp below reads this many bytes from both images.
    ASSERT_EQ(back->getDataLen(), snapshot->getDataLen());
    EXPECT_EQ(0, std::memcmp(back->getData(), snapshot->getData(), back->getDataLen()));
    // The framebuffer draws into the new texture.
    drawIntoTarget([&] {
        // A framebuffer still tied to the old texture would take this draw, and the read-back
        // would keep showing the snapshot.
        queueQuad(renderer, makeQuad(Rect(0, 0, 1, 1), Color4B::white()), solidTexture({0, 255, 0, 255}),
                  BlendFunc::disable());
    });
    EXPECT_EQ(pixel(0, 0), Color4B(0, 255, 0, 255));
    snapshot->release();
    back->release();
}

TEST_F(RendererTest, DepthStencilTargetsAreComplete) {
    FrameBuffer* fb = FrameBuffer::create(16, 16, true);
    ASSERT_NE(fb, nullptr);
    EXPECT_TRUE(fb->hasDepthStencil());
    EXPECT_EQ(pixel(8, 8, fb), Color4B(0, 0, 0, 0));  // new targets start transparent
    // Makes sure the message checked below comes from the refused size and not from the successful
    // target above.
    Log::clear();
    // A zero side is refused with null and a log line.
    EXPECT_EQ(FrameBuffer::create(0, 16), nullptr);
    EXPECT_TRUE(Log::contains("bad render target size"));
}

// What a bound target collects as drawn: the pixels its batches reach (widened by one), the whole
// picture for drawing the renderer cannot measure, nothing once the pass has been copied.
TEST_F(RendererTest, BoundTargetsCollectTheExtentOfWhatIsDrawn) {
    // Not square, so swapped x and y cannot go unnoticed.
    FrameBuffer* wide = FrameBuffer::create(64, 32);
    ASSERT_NE(wide, nullptr);
    Texture2D* red = solidTexture({255, 0, 0, 255});
    // Half-open, as the region itself: x1 and y1 are one past the last pixel.
    struct Box {
        int x0, y0, x1, y1;
        bool operator==(const Box& o) const { return x0 == o.x0 && y0 == o.y0 && x1 == o.x1 && y1 == o.y1; }
    };
    auto boxOf = [](const DrawnRegion& r) { return Box{r.x0(), r.y0(), r.x1(), r.y1()}; };
    struct Case {
        const char* what;
        std::function<void()> queue;
        Box expected;
    };
    // "one quad" covers (10,5)-(14,8), widened to (9,4)-(15,9). For "fractional edges" the quad is
    // first rounded outwards: 10.5 to 12.5 becomes 10 to 13, then 9 to 14.
    const Case cases[] = {
        {"one quad",
         [&] { queueQuad(renderer, makeQuad(Rect(10, 5, 4, 3), Color4B::white()), red, {}); },
         {9, 4, 15, 9}},
        {"fractional edges",
         [&] { queueQuad(renderer, makeQuad(Rect(10.5f, 5.25f, 2, 2), Color4B::white()), red, {}); },
         {9, 4, 14, 9}},
        {"two quads: their union",
         [&] {
             queueQuad(renderer, makeQuad(Rect(2, 2, 2, 2), Color4B::white()), red, {});
             // The region is a single box, so two small quads far apart also take in the space
             // between them.
             queueQuad(renderer, makeQuad(Rect(40, 20, 2, 2), Color4B::white()), red, {});
         },
         {1, 1, 43, 23}},
        {"over the edges: clipped",
         [&] { queueQuad(renderer, makeQuad(Rect(-10, 28, 20, 20), Color4B::white()), red, {}); },
         {0, 27, 11, 32}},
        {"outside: nothing",
         [&] { queueQuad(renderer, makeQuad(Rect(100, 100, 4, 4), Color4B::white()), red, {}); },
         {0, 0, 0, 0}},
        {"drawing of its own",
         [&] {
             // Reports a batch that the renderer did not build itself. Its extent is unknown, so
             // the whole 64 x 32 picture is assumed.
             renderer.addCommand(CustomCommand{0, [&] { renderer.addDrawnBatches(1); }});
         },
         {0, 0, 64, 32}},
        {"a clear",
         [&] {
             renderer.addCommand(CustomCommand{0, [&] { wide->clear(Color4F(0, 0, 0, 0)); }});
         },
         {0, 0, 64, 32}},
        {"a scissored clear",
         [&] {
             renderer.addCommand(CustomCommand{0, [&] {
                                                   renderer.setScissorEnabled(true);
                                                   // x 3 to 3 + 5 and y 4 to 4 + 6. A clear fills its
                                                   // box exactly, so nothing is widened.
                                                   renderer.setScissorBox(3, 4, 5, 6);
                                                   wide->clear(Color4F(0, 0, 0, 0));
                                                   renderer.setScissorEnabled(false);
                                               }});
         },
         {3, 4, 8, 10}},
        {"a scissored quad",
         [&] {
             renderer.addCommand(CustomCommand{0, [&] {
                                                   renderer.setScissorEnabled(true);
                                                   renderer.setScissorBox(3, 4, 5, 6);
                                               }});
             // Covers the whole target, but the scissor cuts the result to its box, including the
             // widening.
             queueQuad(renderer, makeQuad(Rect(0, 0, 64, 32), Color4B::white()), red, {});
             renderer.addCommand(CustomCommand{0, [&] { renderer.setScissorEnabled(false); }});
         },
         {3, 4, 8, 10}},
        {"a half-size viewport",
         [&] {
             // Halves the scale: the quad (32,16)-(64,32) lands on pixels (16,8)-(32,16), widened
             // to (15,7)-(33,17). Measuring in the quad's own coordinates would miss this.
             renderer.addCommand(CustomCommand{0, [&] { renderer.setViewport(0, 0, 32, 16); }});
             queueQuad(renderer, makeQuad(Rect(32, 16, 32, 16), Color4B::white()), red, {});
         },
         {15, 7, 33, 17}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Box seen{-1, -1, -1, -1};
        const unsigned long version = wide->getVersion();
        drawIntoTarget(
            [&] {
                c.queue();
                // Has to be read inside the pass, after the case's commands, because the region is
                // emptied when the target is unbound.
                renderer.addCommand(CustomCommand{0, [&] { seen = boxOf(wide->getDrawnRegion()); }});
            },
            wide);
        // x1 of 0 marks the case that reaches nothing. Such a region may have any coordinates, so
        // only its emptiness is checked.
        if (c.expected.x1 == 0)
            EXPECT_TRUE(seen.x1 <= seen.x0 || seen.y1 <= seen.y0);
        else
            EXPECT_TRUE(seen == c.expected)
                << seen.x0 << "," << seen.y0 << " - " << seen.x1 << "," << seen.y1;
        // Only a pass that reached the picture makes it a new one.
        EXPECT_EQ(wide->getVersion() != version, c.expected.x1 != 0);
        EXPECT_TRUE(wide->getDrawnRegion().isEmpty());  // copied when the pass ended
        // The renderer must let go of the target's region at unbind, or later drawing to another
        // target would still be added to it.
        EXPECT_EQ(renderer.getDrawnRegion(), nullptr);
    }
    // A target bound without a renderer cannot know what is drawn.
    wide->bind(nullptr);
    // Nobody reports extents to the target here, so the cautious answer is the whole picture;
    // unbinding still empties it.
    EXPECT_TRUE(wide->getDrawnRegion().isWhole());
    wide->unbind(nullptr);
    EXPECT_TRUE(wide->getDrawnRegion().isEmpty());
}

}  // namespace
