#pragma once
// A named set of attachments keyed by (slot index, attachment name). Owns its attachments.

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "skeleton/Attachment.h"

namespace skel {

class Skeleton;
struct BoneData;
struct IkConstraintData;
struct TransformConstraintData;
struct PathConstraintData;

class Skin {
  public:
    explicit Skin(const std::string& name) : _name(name) {}
    const std::string& getName() const { return _name; }

    // Takes ownership; replaces an attachment stored under the same key.
    void addAttachment(int slotIndex, const std::string& name, std::unique_ptr<Attachment> attachment);
    Attachment* getAttachment(int slotIndex, const std::string& name) const;
    // The key an attachment is stored under, or null when this skin does not hold it.
    const std::string* findNameOf(int slotIndex, const Attachment* attachment) const;
    // Each slot showing an attachment of `oldSkin` gets this skin's attachment of the same name.
    void attachAll(Skeleton& skeleton, const Skin& oldSkin) const;

    // Skin-required bones and constraints: posed only while this skin is the skeleton's.
    std::vector<const BoneData*> bones;
    std::vector<const IkConstraintData*> ikConstraints;
    std::vector<const TransformConstraintData*> transformConstraints;
    std::vector<const PathConstraintData*> pathConstraints;

    using Key = std::pair<int, std::string>;
    const std::map<Key, std::unique_ptr<Attachment>>& attachments() const { return _attachments; }

  private:
    std::string _name;
    std::map<Key, std::unique_ptr<Attachment>> _attachments;
};

}  // namespace skel
