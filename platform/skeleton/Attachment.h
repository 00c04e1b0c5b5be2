#pragma once
// Base of everything a slot can show. Attachments belong to their skin (or to whoever created a
// free-standing one, e.g. with AtlasAttachmentLoader) and are shared by every skeleton instance.

#include <string>
#include <vector>

namespace skel {

class Slot;

class Attachment {
  public:
    enum class Type { Region, Mesh, BoundingBox };

    virtual ~Attachment() = default;
    Type getType() const { return _type; }
    const std::string& getName() const { return _name; }

  protected:
    Attachment(Type type, const std::string& name) : _type(type), _name(name) {}

  private:
    Type _type;
    std::string _name;
};

// An attachment given by vertices bound to the slot's bone (plain) or to several bones (weighted).
class VertexAttachment : public Attachment {
  public:
    // Plain: `vertices` holds x,y pairs in the bone's space and `bones` is empty. Weighted: `bones`
    // holds, per vertex, a count followed by that many bone indices, and `vertices` holds x, y,
    // weight for each of them.
    std::vector<int> bones;
    std::vector<float> vertices;
    int worldVerticesLength = 0;  // 2 x vertex count

    bool isWeighted() const { return !bones.empty(); }
    // Writes worldVerticesLength floats (x, y pairs) in skeleton space into `out`.
    void computeWorldVertices(const Slot& slot, float* out) const;

  protected:
    using Attachment::Attachment;
};

}  // namespace skel
