#pragma once
// Sprite frames by name, filled from sprite-sheet plists (texture-packer formats 0 to 3) or one by
// one. A sheet's texture is "metadata.textureFileName" next to the plist, or the plist's name
// with ".png". Main thread.

#include <string>
#include <unordered_map>
#include <unordered_set>

namespace engine {

class SpriteFrame;
class Texture2D;

class SpriteFrameCache {
  public:
    static SpriteFrameCache* getInstance();
    static void destroyInstance();

    // Adds every frame of the sheet. False with a log line (nothing added) when the plist or its
    // texture is missing or damaged. A sheet already loaded is not read again.
    bool addSpriteFramesWithFile(const std::string& plist);
    bool addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile);
    bool addSpriteFramesWithFile(const std::string& plist, Texture2D* texture);
    // Retains the frame; replaces a frame of the same name.
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    // Null when absent.
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;
    void removeSpriteFrameByName(const std::string& name);
    void removeSpriteFramesFromFile(const std::string& plist);
    // Drops frames that only the cache holds.
    void removeUnusedSpriteFrames();
    void removeSpriteFrames();
    bool isSpriteFramesWithFileLoaded(const std::string& plist) const;

    ~SpriteFrameCache();

  private:
    SpriteFrameCache() = default;
    bool addFromPlist(const std::string& plistFull, Texture2D* texture, const std::string& textureFile);

    std::unordered_map<std::string, SpriteFrame*> _frames;  // retained
    std::unordered_map<std::string, std::unordered_set<std::string>> _framesOfFile;
};

}  // namespace engine
