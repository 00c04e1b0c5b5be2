#pragma once
// Models by file: each file is read once and shared (see Model3D). A file that fails to load is
// not remembered, so it is read again on the next request. Main thread only.

#include <map>
#include <memory>
#include <string>

namespace engine {

class Model3D;

class Model3DCache {
  public:
    static Model3DCache* getInstance();

    // The model of `file` (a name under the search paths or a full path); null with a log line
    // when it cannot be read.
    std::shared_ptr<const Model3D> getModel(const std::string& file);
    // Forgets every model; sprites and animations keep the ones they hold.
    void removeAll();
    size_t size() const { return _models.size(); }

  private:
    std::map<std::string, std::shared_ptr<const Model3D>> _models;  // by full path
};

}  // namespace engine
