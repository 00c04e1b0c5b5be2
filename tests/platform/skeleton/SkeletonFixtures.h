#pragma once
// Small synthetic skeletons and atlases shared by the runtime's tests.

#include <memory>
#include <string>

#include "skeleton/Atlas.h"
#include "skeleton/SkeletonData.h"
#include "skeleton/SkeletonJson.h"

namespace skeleton_fixtures {

// One 256 x 256 page; "hat_red" is trimmed (orig larger than size) and "cape" is a mesh picture.
inline const char* atlasText() {
    return "\n"
           "girl.png\n"
           "size: 256,256\n"
           "format: RGBA8888\n"
           "filter: Linear,Linear\n"
           "repeat: none\n"
           "body\n  rotate: false\n  xy: 0, 0\n  size: 100, 200\n  orig: 100, 200\n  offset: 0, 0\n  index: "
           "-1\n"
           "head\n  rotate: false\n  xy: 100, 0\n  size: 100, 200\n  orig: 100, 200\n  offset: 0, 0\n  "
           "index: -1\n"
           "hat_red\n  rotate: false\n  xy: 0, 200\n  size: 60, 30\n  orig: 80, 40\n  offset: 10, 5\n  "
           "index: -1\n"
           "hat_blue\n  rotate: false\n  xy: 60, 200\n  size: 60, 30\n  orig: 60, 30\n  offset: 0, 0\n  "
           "index: -1\n"
           "cape\n  rotate: false\n  xy: 128, 200\n  size: 128, 56\n  orig: 128, 56\n  offset: 0, 0\n  "
           "index: -1\n";
}

// Bones root -> body (y 50, rotated 90) -> head (x 100 along body). Animations:
//  aniIdle: body rotate 0 -> 10 -> 0 over 2 s, events "hit" at 0.5 and 1.5 ("b").
//  walk:    root translate stepped then linear; 2 s.
//  ease:    head translate x 0 -> 100 over 1 s with a Bezier ease-in-out.
//  dress:   hat attachment at 0.5, cleared at 1; head colour fade; draw order swap at 0.5.
//  grow:    body scale 1 -> 2 over 1 s.
inline const char* skeletonJson() {
    return R"({"skeleton":{"hash":"synthetic","spine":"3.x","width":200,"height":400},
 "bones":[{"name":"root"},{"name":"body","parent":"root","length":100,"y":50,"rotation":90},
          {"name":"head","parent":"body","length":40,"x":100}],
 "slots":[{"name":"body","bone":"body","attachment":"body"},
          {"name":"head","bone":"head","color":"ff8000ff","attachment":"head"},
          {"name":"hat","bone":"head"},
          {"name":"cape","bone":"root","attachment":"cape"},
          {"name":"box","bone":"root","attachment":"box"}],
 "skins":{"default":{"body":{"body":{"x":50,"y":0,"rotation":-90,"width":100,"height":200}},
                     "head":{"head":{"x":10,"y":20,"width":100,"height":200}},
                     "cape":{"cape":{"type":"mesh","uvs":[0,0,1,0,1,1,0,1],"triangles":[0,1,2,2,3,0],
                             "vertices":[1,0,-64,28,1, 1,0,64,28,1, 2,0,64,-28,0.5,1,64,-28,0.5, 1,1,-64,-28,1],
                             "hull":4,"width":128,"height":56}},
                     "box":{"box":{"type":"boundingbox","vertices":[-100,0,100,0,100,400,-100,400]}}},
          "skin001":{"hat":{"hat":{"name":"hat_red","y":40,"width":60,"height":30}}},
          "skin002":{"hat":{"hat":{"name":"hat_blue","y":40,"width":60,"height":30}}}},
 "events":{"hit":{"int":3,"float":0.5,"string":"a"},"step":{}},
 "animations":{
   "aniIdle":{"bones":{"body":{"rotate":[{"time":0,"angle":0},{"time":1,"angle":10},{"time":2,"angle":0}]}},
              "events":[{"time":0.5,"name":"hit"},{"time":1.5,"name":"hit","string":"b"}]},
   "walk":{"bones":{"root":{"translate":[{"time":0,"x":0,"y":0,"curve":"stepped"},{"time":1,"x":40,"y":0},
                                         {"time":2,"x":80,"y":20}]}},
           "events":[{"time":0,"name":"step"},{"time":1,"name":"step","int":7}]},
   "ease":{"bones":{"head":{"translate":[{"time":0,"x":0,"curve":[0.5,0,0.5,1]},{"time":1,"x":100}]}}},
   "dress":{"slots":{"hat":{"attachment":[{"time":0.5,"name":"hat"},{"time":1,"name":null}]},
                     "head":{"color":[{"time":0,"color":"ffffffff"},{"time":1,"color":"ffffff00"}]}},
            "drawOrder":[{"time":0.5,"offsets":[{"slot":"body","offset":2}]},{"time":1}]},
   "grow":{"bones":{"body":{"scale":[{"time":0,"x":1,"y":1},{"time":1,"x":2,"y":3}]}}}}})";
}

// A page loader that reports every page as 256 x 256 without touching GL.
inline skel::AtlasTextureLoader fakeLoader(int* loads = nullptr, int* unloads = nullptr) {
    skel::AtlasTextureLoader loader;
    loader.load = [loads](skel::AtlasPage&, const std::string&, skel::AtlasTextureLoader::Result& out) {
        if (loads) ++*loads;
        out.rendererObject = nullptr;  // nothing to draw with: nodes skip such pages
        out.width = 256;
        out.height = 256;
        return true;
    };
    loader.unload = [unloads](void*) {
        if (unloads) ++*unloads;
    };
    return loader;
}

struct Loaded {
    std::unique_ptr<skel::Atlas> atlas;
    std::unique_ptr<skel::SkeletonData> data;
};

inline Loaded load(const char* json = skeletonJson()) {
    Loaded l;
    l.atlas = skel::Atlas::createFromText(atlasText(), "", fakeLoader());
    skel::SkeletonJson reader(l.atlas.get());
    l.data = reader.readSkeletonData(json);
    return l;
}

}  // namespace skeleton_fixtures
