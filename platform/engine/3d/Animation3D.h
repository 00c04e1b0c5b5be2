#pragma once
// One animation of a model file, found by (file, animation name); an empty name means the file's
// first animation, its default. The model is shared through Model3DCache. Main thread only.

#include <memory>
#include <string>

#include "engine/base/Ref.h"

namespace engine {

class Model3D;

class Animation3D : public Ref {
  public:
    // Null with a log line when the file cannot be read or has no animation of that name.
    static Animation3D* create(const std::string& file, const std::string& animationName = "");

    const std::string& getName() const;
    // Seconds.
    float getDuration() const;
    const std::shared_ptr<const Model3D>& getModel() const { return _model; }
    int getIndex() const { return _index; }

  private:
    Animation3D() = default;

    std::shared_ptr<const Model3D> _model;
    int _index = -1;
};

}  // namespace engine
