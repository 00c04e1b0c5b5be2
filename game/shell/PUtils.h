#pragma once
// Static helpers shared by scenes and widgets: small node effects under fixed action tags (so they
// never stack), particle helpers, collision and geometry tests in world space, two image measures
// and touch wiring onto layout nodes. Main thread only. Helpers that need a node's saved
// properties do nothing for a node without the QZBase mix-in.

#include <functional>
#include <string>

#include "engine/math/Rect.h"
#include "engine/math/Vec2.h"
#include "framework/base/QZBase.h"

namespace engine {
class FiniteTimeAction;
class Image;
class Node;
class ParticleSystem;
class Sprite;
}  // namespace engine

class PUtils {
  public:
    static constexpr int kTagScalePulse = 1012;
    static constexpr int kTagBounce = 1013;
    static constexpr int kTagWave = 1136;
    static constexpr int kTagJump = 1137;
    static constexpr int kTagFloat = 1138;

    // Rotating choice of playParticleForThreeFile, shared by every caller: -1, 1 or 2.
    static int s_prePlayParticleIndex;

    // --- effects ---
    // Returns the seconds the bounce lasts (4.667 t per pass), also when nothing ran.
    static float playItemBounceEffect(engine::Node* node, float t);
    static float playItemBounceEffect(engine::Node* node, int times, float t);
    static void playBubbleEffect(engine::Node* node);
    static void playBubbleEffectWithCurrentScale(engine::Node* node);
    // Skipped while a wave runs.
    static void playNodeWaveEffect(engine::Node* node, int times);
    static void playSuspenEffect(engine::Node* node);
    static void playSuspenEffect(engine::Node* node, float delay);
    // Skipped while a jump runs.
    static void playNodeJumpEffectWithHeight(engine::Node* node, int times, float height);
    static void playNodeJumpEffect(engine::Node* node, int times);
    static void playNodeScaleAniWithMaxScale(engine::Node* node, int times, float pause, float maxScale);
    static void playNodeScaleAni(engine::Node* node, int times, float pause);
    static void playNodeScaleAniForever(engine::Node* node, float pause);
    static void playNodeScaleAniForeverFirst(engine::Node* node, float pause);
    static void stopNodeScaleAction(engine::Node* node);
    // Four fade-in/fade-out blinks, forever; `gap` seconds after the fourth. Null is accepted.
    static void playNodeCircleTipForever(engine::Node* node, float gap, float hold, bool withSound);
    // A clone of `sprite` flies off (1 s) in `parent`, fades and is removed; the sprite stays.
    static void throwSprite(engine::Node* parent, engine::Sprite* sprite, bool toRight);
    static void fadeAndRemoveSelf(engine::Node* node, float delay);
    // Returns the seconds the vanish lasts (0.5).
    static float ereasePhotLikeIphone(engine::Node* node);
    static void delayPlayFunc(engine::Node* node, engine::FiniteTimeAction* callAction, float delay);
    static void runActionMoveToWithCallBack(engine::Node* node, const engine::Vec2& worldPoint,
                                            const std::function<void(engine::Node*)>& callback, bool enabled,
                                            bool stopActions);
    static void runActionMoveTo(engine::Node* node, const engine::Vec2& worldPoint, bool enabled,
                                bool stopActions);

    // --- particles ---
    // The file is looked up under "particles/" whatever folder it names; the system stays after it
    // ends. Null (logged) for a null parent or an unreadable file.
    static engine::ParticleSystem* playParticle(const std::string& file, engine::Node* parent,
                                                const engine::Vec2& position, int z, int tag);
    static engine::ParticleSystem* playParticelFromNodeCenter(const std::string& file, engine::Node* node,
                                                              int z, int tag);
    static void showParticelFromNodeCenter(bool show, const std::string& file, engine::Node* node, int z);
    static engine::ParticleSystem* playParticleForThreeFile(const std::string& first,
                                                            const std::string& second,
                                                            const std::string& third, engine::Node* parent,
                                                            const engine::Vec2& position, int z, int tag);

    // --- geometry and collision (world space) ---
    static bool isOneCollideWithOne(const engine::Vec2& p1, const engine::Vec2& p2, float r);
    static bool isOneCollideWithOne(engine::Node* a, engine::Node* b, bool useCentres,
                                    const engine::Vec2& offsetA, const engine::Vec2& offsetB);
    static bool isOneCollideWithOne(const engine::Vec2& point, engine::Node* node, bool useBox, float w,
                                    float h);
    static bool isOneCollideWithOne(engine::Node* a, engine::Node* b, float dx, float dy, float dw, float dh);
    static bool isOneCollideWithOne(const engine::Vec2& point, engine::Node* node, float dx, float dy,
                                    float dw, float dh, bool useBox, float w, float h);
    static float GetDistance(engine::Node* a, engine::Node* b);
    static bool isOneCollideWithAnotherOne(engine::Node* a, engine::Node* b, float r);
    static float getRadain(const engine::Vec2& a, const engine::Vec2& b);
    static float getDegree(const engine::Vec2& a, const engine::Vec2& b);
    // `node`'s position in world space, or in `reference`'s node space when one is given; zero for
    // no node.
    static engine::Vec2 getPositionWorld(engine::Node* node, engine::Node* reference = nullptr);
    // `node`'s own rectangle in world space: a mix-in node's content rectangle, any other node's
    // content size taken through its transform (the bounds of its two corners); empty for no node.
    static engine::Rect getRectWorld(engine::Node* node);
    static engine::Vec2 getPositionInWorldFromPoint(engine::Node* node, const engine::Vec2& point);
    // True outside the image or where red, green and blue are all at most 10 (row height - y);
    // false (logged) without image data.
    static bool getPointImageIsTransparent(const engine::Image* image, const engine::Vec2& point);
    // Share of every fourth column of every fourth row whose alpha is below 31; 0 for no image.
    static float getImgBlankspace(const engine::Image* image);
    // The same share for a picture whose rows `image` holds bottom row first (as a render target
    // reads back): the rows sampled are those of the picture the right way up.
    static float getReadBackBlankspace(const engine::Image* image);

    // --- touch wiring ---
    static void addListener(QZBase* base, const QZBase::TouchQuery& touchAble,
                            const QZBase::TouchQuery& willMoveTo, const QZBase::TouchCallback& touchEnded,
                            const QZBase::TouchCallback& click);
    static void addListenerWithKey(engine::Node* layout, const std::string& prefix, int first, int last,
                                   const QZBase::TouchQuery& touchAble, const QZBase::TouchQuery& willMoveTo,
                                   const QZBase::TouchCallback& touchEnded,
                                   const QZBase::TouchCallback& click);
    static void setNodeShadowVisible(engine::Node* layout, engine::Node* node, bool visible);
    static void addQZChildToAnotherParent(engine::Node* node, engine::Node* parent, int z);
};
