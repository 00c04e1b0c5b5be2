/*
 * Builds bone, slot and constraint instances from shared skeleton data and keeps a flat list of
 * steps that poses them in a workable order. updateCache decides what the current skin activates
 * and writes that list through sortBone and resetBelow; updateWorldTransform merely replays it.
 * The list has to be rebuilt when activity changes, which setSkin does if the old or new skin
 * lists bones or constraints. Instances are found by their data's index, so positions in _bones
 * and _slots must equal those indices.
 */
#include "skeleton/Skeleton.h"

#include <algorithm>
#include <tuple>

#include "skeleton/PathAttachment.h"

namespace skel {

namespace {
template <typename T>
T* findByDataName(const std::vector<std::unique_ptr<T>>& items, const std::string& name) {
    for (auto& item : items) {
        if (item->data.name == name) return item.get();
    }
    return nullptr;
}

template <typename T>
bool listed(const std::vector<const T*>& list, const T* item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}
}  // namespace

Skeleton::Skeleton(const SkeletonData& data) : _data(data) {
    _bones.reserve(data.bones.size());
    for (auto& bd : data.bones) {
        // The parent instance must already exist, so the data has to list parents before their
        // children.
        Bone* parent = bd->parent ? _bones[static_cast<size_t>(bd->parent->index)].get() : nullptr;
        _bones.push_back(std::make_unique<Bone>(*bd, parent));
    }
    _slots.reserve(data.slots.size());
    for (auto& sd : data.slots) {
        _slots.push_back(std::make_unique<Slot>(*sd, *_bones[static_cast<size_t>(sd->bone->index)], *this));
    }
    // The reader resolved every constraint's bones and target; these are their instances.
    auto instances = [this](const std::vector<BoneData*>& bones) {
        std::vector<Bone*> out;
        for (const BoneData* b : bones) out.push_back(_bones[static_cast<size_t>(b->index)].get());
        return out;
    };
    for (auto& c : data.ikConstraints) {
        _ikConstraints.push_back(std::make_unique<IkConstraint>(
            *c, instances(c->bones), _bones[static_cast<size_t>(c->target->index)].get()));
    }
    for (auto& c : data.transformConstraints) {
        _transformConstraints.push_back(std::make_unique<TransformConstraint>(
            *c, instances(c->bones), _bones[static_cast<size_t>(c->target->index)].get()));
    }
    for (auto& c : data.pathConstraints) {
        _pathConstraints.push_back(std::make_unique<PathConstraint>(
            *c, instances(c->bones), _slots[static_cast<size_t>(c->target->index)].get()));
    }
    // The step list comes first because updateWorldTransform only replays it. No skin is set yet,
    // so skin-required bones and constraints start inactive.
    updateCache();
    setToSetupPose();
    updateWorldTransform();
}

void Skeleton::setToSetupPose() {
    setBonesToSetupPose();
    setSlotsToSetupPose();
}

void Skeleton::setBonesToSetupPose() {
    for (auto& b : _bones) b->setToSetupPose();
    for (auto& c : _ikConstraints) c->setToSetupPose();
    for (auto& c : _transformConstraints) c->setToSetupPose();
    for (auto& c : _pathConstraints) c->setToSetupPose();
}

void Skeleton::setSlotsToSetupPose() {
    // Emptied first, since the loop appends each slot again; this also undoes any reordering by
    // draw-order timelines.
    _drawOrder.clear();
    for (auto& s : _slots) {
        _drawOrder.push_back(s.get());
        s->setToSetupPose();
    }
}

void Skeleton::sortBone(Bone* bone, std::vector<char>& sorted) {
    // Ancestors first; walked without recursion, as a damaged file may chain thousands of bones.
    std::vector<Bone*>& chain = _sortScratch;
    chain.clear();
    // The climb stops at the first ancestor already marked. For an unmarked hand under an unmarked
    // arm under a marked hip, the chain is hand, arm, and the reversed loop queues arm, then hand.
    for (Bone* b = bone; b && !sorted[static_cast<size_t>(b->data.index)]; b = b->parent) chain.push_back(b);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        // Activity passes down from parent to child, so the rest of the chain is inactive too and
        // gets neither a step nor a mark.
        if (!(*it)->active) return;
        _updateCache.push_back({Step::Kind::Bone, *it});
        sorted[static_cast<size_t>((*it)->data.index)] = 1;
    }
}

// A constraint changes its bones after they were posed, so whatever hangs below them must be
// queued again, and a bone can appear in the list twice. If hip is constrained and arm and hand
// hang below it, both lose their mark and a later sortBone adds them behind the constraint.
void Skeleton::resetBelow(const std::vector<Bone*>& constrained, std::vector<char>& sorted) {
    // Bones come parents first, so one pass finds everything below a constrained bone.
    std::vector<char>& isConstrained = _constrainedScratch;
    std::vector<char>& below = _belowScratch;
    isConstrained.assign(_bones.size(), 0);
    below.assign(_bones.size(), 0);
    for (const Bone* b : constrained) isConstrained[static_cast<size_t>(b->data.index)] = 1;
    for (auto& bone : _bones) {
        size_t i = static_cast<size_t>(bone->data.index);
        if (bone->parent) {
            size_t p = static_cast<size_t>(bone->parent->data.index);
            below[i] = isConstrained[p] || below[p];
        }
        // A constrained bone below another constrained one keeps its mark, so this constraint's
        // result is not followed by a new bone step for it; its own children are still reset.
        if (below[i] && !isConstrained[i]) sorted[i] = 0;
    }
}

void Skeleton::updateCache() {
    // What the skin activates: skin-required bones (and everything below them) and constraints.
    for (auto& bone : _bones) {
        bool listedInSkin = _skin && listed<BoneData>(_skin->bones, &bone->data);
        // The parent's flag is already up to date because parents come earlier. A skin that lists
        // a child but not its skin-required parent leaves both inactive.
        bone->active = (!bone->data.skinRequired || listedInSkin) && (!bone->parent || bone->parent->active);
    }
    auto bonesActive = [](const std::vector<Bone*>& bones) {
        return std::all_of(bones.begin(), bones.end(), [](const Bone* b) { return b->active; });
    };
    // One inactive bone or target switches the whole constraint off, since sortBone would queue no
    // step to pose that bone.
    for (auto& c : _ikConstraints) {
        c->active = (!c->data.skinRequired || (_skin && listed(_skin->ikConstraints, &c->data))) &&
                    c->target->active && bonesActive(c->bones);
    }
    for (auto& c : _transformConstraints) {
        c->active = (!c->data.skinRequired || (_skin && listed(_skin->transformConstraints, &c->data))) &&
                    c->target->active && bonesActive(c->bones);
    }
    for (auto& c : _pathConstraints) {
        c->active = (!c->data.skinRequired || (_skin && listed(_skin->pathConstraints, &c->data))) &&
                    c->target->bone.active && bonesActive(c->bones);
    }

    // Constraints by order, ties in file order (IK, then transform, then path, as the format
    // lists them).
    std::vector<std::tuple<int, int, size_t>> order;  // order, kind, index
    for (size_t i = 0; i < _ikConstraints.size(); ++i)
        if (_ikConstraints[i]->active) order.emplace_back(_ikConstraints[i]->data.order, 0, i);
    for (size_t i = 0; i < _transformConstraints.size(); ++i)
        if (_transformConstraints[i]->active) order.emplace_back(_transformConstraints[i]->data.order, 1, i);
    for (size_t i = 0; i < _pathConstraints.size(); ++i)
        if (_pathConstraints[i]->active) order.emplace_back(_pathConstraints[i]->data.order, 2, i);
    // Only the order value is compared, so the stable sort keeps the insertion sequence for ties.
    // IK with order 1, transform with order 0 and path with order 1 run as transform, IK, path.
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& x, const auto& y) { return std::get<0>(x) < std::get<0>(y); });

    _updateCache.clear();
    std::vector<char> sorted(_bones.size(), 0);
    for (const auto& [o, kind, i] : order) {
        (void)o;
        if (kind == 0) {
            IkConstraint* c = _ikConstraints[i].get();
            sortBone(c->target, sorted);
            for (Bone* b : c->bones) sortBone(b, sorted);
            _updateCache.push_back({Step::Kind::Ik, c});
            resetBelow(c->bones, sorted);
        } else if (kind == 1) {
            TransformConstraint* c = _transformConstraints[i].get();
            sortBone(c->target, sorted);
            for (Bone* b : c->bones) sortBone(b, sorted);
            _updateCache.push_back({Step::Kind::Transform, c});
            resetBelow(c->bones, sorted);
        } else {
            PathConstraint* c = _pathConstraints[i].get();
            sortBone(&c->target->bone, sorted);
            // A weighted path moves with its weight bones: every path the slot may show counts.
            for (const auto& skin : _data.skins) {
                // Skins other than the current one are searched too, so the list stays valid when
                // setSkin skips the rebuild for skins that list no bones or constraints.
                for (const auto& [key, attachment] : skin->attachments()) {
                    if (key.first != c->target->data.index || attachment->getType() != Attachment::Type::Path)
                        continue;
                    const auto& path = static_cast<const PathAttachment&>(*attachment);
                    // The array holds runs of a count followed by that many bone indices: 2, 4, 7,
                    // 1, 3 means bones 4 and 7, then bone 3. The inner bound ends a run that the
                    // array cuts short, and an empty array queues nothing.
                    for (size_t v = 0; v < path.bones.size();) {
                        int n = path.bones[v++];
                        for (int k = 0; k < n && v < path.bones.size(); ++k)
                            sortBone(_bones[static_cast<size_t>(path.bones[v++])].get(), sorted);
                    }
                }
            }
            for (Bone* b : c->bones) sortBone(b, sorted);
            _updateCache.push_back({Step::Kind::Path, c});
            resetBelow(c->bones, sorted);
        }
    }
    // Queues the active bones no constraint asked for, and those whose mark resetBelow cleared and
    // nothing has queued since.
    for (auto& bone : _bones) sortBone(bone.get(), sorted);
}

void Skeleton::updateWorldTransform() {
    // Inactive bones and constraints have no step here. kind records the type item was stored as,
    // and each cast must go back to exactly that type.
    for (const Step& step : _updateCache) {
        switch (step.kind) {
            case Step::Kind::Bone:
                static_cast<Bone*>(step.item)->updateWorldTransform(x, y);
                break;
            case Step::Kind::Ik:
                static_cast<IkConstraint*>(step.item)->apply(*this);
                break;
            case Step::Kind::Transform:
                static_cast<TransformConstraint*>(step.item)->apply(*this);
                break;
            case Step::Kind::Path:
                static_cast<PathConstraint*>(step.item)->apply(*this);
                break;
        }
    }
}

Bone* Skeleton::findBone(const std::string& name) const {
    for (auto& b : _bones) {
        if (b->data.name == name) return b.get();
    }
    return nullptr;
}

Slot* Skeleton::findSlot(const std::string& name) const {
    for (auto& s : _slots) {
        if (s->data.name == name) return s.get();
    }
    return nullptr;
}

int Skeleton::findSlotIndex(const std::string& name) const {
    return _data.findSlotIndex(name);
}

IkConstraint* Skeleton::findIkConstraint(const std::string& name) const {
    return findByDataName(_ikConstraints, name);
}

TransformConstraint* Skeleton::findTransformConstraint(const std::string& name) const {
    return findByDataName(_transformConstraints, name);
}

PathConstraint* Skeleton::findPathConstraint(const std::string& name) const {
    return findByDataName(_pathConstraints, name);
}

Attachment* Skeleton::getAttachment(const std::string& slotName, const std::string& attachmentName) const {
    int index = _data.findSlotIndex(slotName);
    return index < 0 ? nullptr : getAttachment(index, attachmentName);
}

Attachment* Skeleton::getAttachment(int slotIndex, const std::string& attachmentName) const {
    if (_skin) {
        // A name missing from the current skin falls through to the default skin, so a skin needs
        // to hold only what it replaces.
        if (Attachment* a = _skin->getAttachment(slotIndex, attachmentName)) return a;
    }
    return _data.defaultSkin ? _data.defaultSkin->getAttachment(slotIndex, attachmentName) : nullptr;
}

bool Skeleton::setAttachment(const std::string& slotName, const std::string& attachmentName) {
    Slot* slot = findSlot(slotName);
    // The slot is checked before the empty name, so clearing an unknown slot also answers false.
    if (!slot) return false;
    if (attachmentName.empty()) {
        slot->setAttachment(nullptr);
        return true;
    }
    Attachment* attachment = getAttachment(slot->data.index, attachmentName);
    if (!attachment) return false;
    slot->setAttachment(attachment);
    return true;
}

bool Skeleton::setSkin(const std::string& name) {
    if (name.empty()) {
        setSkin(static_cast<const Skin*>(nullptr));
        return true;
    }
    const Skin* skin = _data.findSkin(name);
    if (!skin) return false;
    setSkin(skin);
    return true;
}

void Skeleton::setSkin(const Skin* skin) {
    // Clearing the skin with null leaves the slots' attachments alone.
    if (skin) {
        if (_skin) {
            skin->attachAll(*this, *_skin);
        } else {
            for (auto& slot : _slots) {
                if (slot->data.attachmentName.empty()) continue;
                // A slot whose setup attachment the new skin lacks keeps what it shows.
                if (Attachment* a = skin->getAttachment(slot->data.index, slot->data.attachmentName)) {
                    slot->setAttachment(a);
                }
            }
        }
    }
    // Both skins matter: the old one's bones and constraints may go inactive, the new one's may
    // become active. This is worked out before _skin is overwritten, while updateCache must run
    // after that because it reads _skin.
    bool changesActive = (skin && (!skin->bones.empty() || !skin->ikConstraints.empty() ||
                                   !skin->transformConstraints.empty() || !skin->pathConstraints.empty())) ||
                         (_skin && (!_skin->bones.empty() || !_skin->ikConstraints.empty() ||
                                    !_skin->transformConstraints.empty() || !_skin->pathConstraints.empty()));
    _skin = skin;
    if (changesActive) updateCache();
}

}  // namespace skel
