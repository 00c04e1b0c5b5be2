/*
 * Builds a frame animation out of numbered picture files and runs it as an action of the sprite.
 * initAni loads the textures and keeps the finished animation, which the playAni with `forever`
 * and `reverse` turns into a new action at each start. Both playAni variants first stop the
 * previous action through stopAni and mark the new one with the same tag, so the next start or
 * stop can find it.
 */
#include "framework/nodes/QZSpriteAni.h"

#include <vector>

#include "engine/actions/RepeatForever.h"
#include "engine/base/Log.h"
#include "engine/render/Animate.h"
#include "engine/render/Animation.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "framework/utils/QZUtils.h"

namespace {
constexpr const char* kTag = "QZSpriteAni";
}

QZSpriteAni* QZSpriteAni::create(const char* file) {
    return engine::createWith<QZSpriteAni>(
        [&](QZSpriteAni* sprite) { return sprite->initWithFile(file, true); });
}

QZSpriteAni::~QZSpriteAni() {
    engine::safeRelease(_animation);
}

bool QZSpriteAni::initAni(const char* prefix, int count, float delay, unsigned int loops, bool restore,
                          int first, int digits) {
    // The actions stop before the animation is released, since a running one was made from it.
    stopAllActions();
    engine::safeRelease(_animation);

    bool complete = true;
    std::vector<engine::SpriteFrame*> frames;
    char** names = QZUtils::createFileList(prefix, count, first, digits);
    for (int i = 0; names && i < count; ++i) {
        engine::Texture2D* texture = engine::TextureCache::getInstance()->addImage(names[i]);
        if (!texture) {
            engine::Log::print(kTag, "initAni: frame %s cannot be loaded; left out", names[i]);
            // A missing file does not end the build: with count 5 and one file missing, the
            // animation has four frames and the result is false.
            complete = false;
            continue;
        }
        frames.push_back(engine::SpriteFrame::createWithTexture(
            texture, engine::Rect(engine::Vec2(), texture->getContentSizeInPixels())));
    }
    QZUtils::deleteFileList(names, count);

    if (frames.empty()) {
        engine::Log::print(kTag, "initAni: no frame of %s could be loaded", prefix ? prefix : "");
        return false;
    }
    _animation = engine::Animation::createWithSpriteFrames(frames, delay, loops);
    _animation->setRestoreOriginalFrame(restore);
    // The sprite's own reference keeps the animation alive between playAni calls; the destructor
    // or the next initAni drops it.
    _animation->retain();
    return complete;
}

engine::Action* QZSpriteAni::playAni(bool forever, bool restoreFirst, bool reverse) {
    stopAni(restoreFirst);
    if (!_animation) {
        engine::Log::print(kTag, "playAni: no animation (initAni first)");
        return nullptr;
    }
    engine::ActionInterval* animate = engine::Animate::create(_animation);
    if (reverse) animate = animate->reverse();
    engine::Action* action = animate;
    if (forever) action = engine::RepeatForever::create(animate);
    // With `forever` the tag goes on the wrapper, because that is the action given to runAction
    // and the one stopAni has to find.
    action->setTag(kAniActionTag);
    runAction(action);
    return action;
}

engine::Action* QZSpriteAni::playAni(engine::Action* action, bool restoreFirst) {
    stopAni(restoreFirst);
    if (!action) {
        engine::Log::print(kTag, "playAni: null action");
        return nullptr;
    }
    action->setTag(kAniActionTag);
    runAction(action);
    return action;
}

void QZSpriteAni::stopAni(bool restore) {
    stopActionByTag(kAniActionTag);
    if (restore) restoreToOriginalFrame();
}

void QZSpriteAni::restoreToOriginalFrame() {
    // A copy: the initialisation assigns the name it is given.
    const std::string file = getSpriteFileName();
    initWithFile(file.c_str(), true);
}
