// Skeleton JSON into skeleton data, read against the stand-in pack's fixture atlas; data that
// reads is then posed: every skin and every animation, with the world vertices of what shows.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "skeleton/AnimationState.h"
#include "skeleton/Atlas.h"
#include "skeleton/Attachment.h"
#include "skeleton/RegionAttachment.h"
#include "skeleton/Skeleton.h"
#include "skeleton/SkeletonJson.h"
#include "skeleton/Slot.h"

namespace {

// Loaded once and lent to each input's reader as a raw pointer, so it must stay alive for the
// whole run.
std::unique_ptr<skel::Atlas> gAtlas;

// Computes vertices for their side effects only; the results are dropped. One buffer serves all
// slots and is resized before each use.
void drawSlots(const skel::Skeleton& skeleton) {
    std::vector<float> world;
    for (const skel::Slot* slot : skeleton.getDrawOrder()) {
        const skel::Attachment* attachment = slot->getAttachment();
        // A slot without an attachment gives null, which fails both casts and is skipped.
        if (const auto* region = dynamic_cast<const skel::RegionAttachment*>(attachment)) {
            // Four corners of two floats each.
            world.resize(8);
            region->computeWorldVertices(slot->bone, world.data());
        } else if (const auto* vertices = dynamic_cast<const skel::VertexAttachment*>(attachment)) {
            // The attachment's own count sizes the buffer, so a count too small for what is
            // written shows up as an overrun under a memory checker.
            world.resize(static_cast<size_t>(vertices->worldVerticesLength));
            vertices->computeWorldVertices(*slot, world.data());
        }
    }
}

// The skeleton and the animation state are locals that refer to data, so the caller must keep it
// alive throughout. The skin set last stays on while the animations play.
void pose(const skel::SkeletonData& data) {
    skel::Skeleton skeleton(data);
    for (const auto& skin : data.skins) {
        skeleton.setSkin(skin.get());
        // After the skin change, so that the slots pick up their setup attachments from the new
        // skin.
        skeleton.setSlotsToSetupPose();
        skeleton.updateWorldTransform();
        drawSlots(skeleton);
    }
    skel::AnimationStateData stateData(data);
    skel::AnimationState state(&stateData);
    for (const auto& animation : data.animations) {
        state.setAnimation(0, animation.get(), true);
        // The steps add up: each animation is posed at 0, 0.1, 0.6 and 2.6 seconds, looping if it
        // is shorter.
        for (float dt : {0.0f, 0.1f, 0.5f, 2.0f}) {
            state.update(dt);
            state.apply(skeleton);
            // Bones must have their world transforms before vertices are computed from them.
            skeleton.updateWorldTransform();
            drawSlots(skeleton);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUp();
    gAtlas = skel::Atlas::createFromFile(fuzz::assetDir() + "fixtures/skeleton/girl.atlas");
    if (!gAtlas) __builtin_trap();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The copy supplies the terminating NUL that the raw input lacks; the reader sees the text up
    // to the first NUL.
    const std::string text(reinterpret_cast<const char*>(data), size);
    skel::SkeletonJson reader(gAtlas.get());
    std::unique_ptr<skel::SkeletonData> skeleton = reader.readSkeletonData(text.c_str(), "fuzz");
    if (skeleton) pose(*skeleton);
    fuzz::endInput();
    return 0;
}
