#pragma once
// One request of the layout preloader (QZLayerJsonPreload): a layout file to walk, a skeleton file
// with its atlas, pictures to load, or the skeleton phase of an earlier request's result. Owned by
// the request queue until a worker takes it, then by the result that answers it.

#include <functional>
#include <string>
#include <vector>

class PreloadJsonResourceInfo;

struct PreloadInfo {
    // Called on the main thread with the request's file and user data when it completes.
    using Callback = std::function<void(const std::string& file, void* userData)>;

    std::string file;       // the layout file or the skeleton file; empty for a picture request
    std::string atlasFile;  // empty for a layout or picture request
    // A picture request: its files are pictures to load, nothing to walk.
    bool pictureRequest = false;
    // A picture request's files; for a layout request, pictures loaded in its batch besides the
    // layout's own.
    std::vector<std::string> pictures;
    // Particle plists: a worker reads each (the particle system keeps its dictionary for the
    // first emission) and its picture loads with the request's pictures.
    std::vector<std::string> particles;
    // A read-ahead: the layout's tree for the tree cache, and the pictures it names for
    // `picturesCallback` (may be empty); nothing loads, no notification is posted, and it does not
    // count as a task.
    bool treeOnly = false;
    std::function<void(const std::vector<std::string>& pictures)> picturesCallback;
    void* userData = nullptr;
    Callback callback;  // may be empty
    // Set for the skeleton phase: the result whose skeletons a worker is to load. Null for a new
    // request.
    PreloadJsonResourceInfo* link = nullptr;
    // The layouts that include this one, outermost first (empty for a layout asked for directly):
    // a layout that includes itself, directly or further down, is not queued again.
    std::vector<std::string> nestedIn;
};
