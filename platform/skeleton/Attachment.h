#pragma once
// Base of everything a slot can show. Attachments belong to their skin (or to whoever created a
// free-standing one, e.g. with AtlasAttachmentLoader) and are shared by every skeleton instance.

#include <string>
#include <vector>

namespace skel {

class Slot;

class Attachment {
  public:
    enum class Type { Region, Mesh, BoundingBox, Path, Point, Clipping };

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
    // Writes worldVerticesLength floats (x, y pairs) in skeleton space into `out`. The slot's
    // deform, when it has the right length, replaces the local vertices (plain) or moves each
    // bone's local position (weighted).
    void computeWorldVertices(const Slot& slot, float* out) const;
    // How many floats a deform of this attachment holds: x, y per vertex (plain) or per bone of
    // each vertex (weighted).
    size_t getDeformLength() const { return bones.empty() ? vertices.size() : vertices.size() / 3 * 2; }
    // The attachment whose deform keys move this one (a linked mesh may share its parent's).
    virtual const VertexAttachment* getDeformAttachment() const { return this; }

  protected:
    using Attachment::Attachment;
};

}  // namespace skel
