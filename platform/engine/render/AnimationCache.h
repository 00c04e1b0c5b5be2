#pragma once
// Animations by name. Main thread.

#include <string>
#include <unordered_map>

namespace engine {

class Animation;

class AnimationCache {
  public:
    static AnimationCache* getInstance();
    static void destroyInstance();
    // Retains the animation; replaces one of the same name.
    void addAnimation(Animation* animation, const std::string& name);
    // Null when absent.
    Animation* getAnimation(const std::string& name) const;
    void removeAnimation(const std::string& name);
    ~AnimationCache();

  private:
    AnimationCache() = default;
    std::unordered_map<std::string, Animation*> _animations;  // retained
};

}  // namespace engine
