#pragma once
// A cubic Bezier path for path constraints; never drawn. Vertices come in threes per control
// point: the incoming handle, the point, the outgoing handle.

#include "skeleton/Attachment.h"

namespace skel {

class PathAttachment : public VertexAttachment {
  public:
    explicit PathAttachment(const std::string& name) : VertexAttachment(Type::Path, name) {}

    // The number of curves: one per pair of neighbouring points, plus the closing one.
    int getCurveCount() const {
        int points = worldVerticesLength / 6;
        return closed ? points : (points > 0 ? points - 1 : 0);
    }

    bool closed = false;
    // True: positions along the path are arc lengths. False: each curve's parameter runs evenly
    // between the editor's cumulative `lengths`.
    bool constantSpeed = true;
    std::vector<float> lengths;  // cumulative length at the end of each curve
};

}  // namespace skel
