#pragma once
// A layer whose content is built from a layout file of the UI editor (a JSON tree of nodes), plus
// the registry of the named nodes the reader made, with typed lookups. Two dialects of the file
// exist; this class holds what both share (reading the file, choosing the dialect, the node
// factory, the registry) and the animation interface each dialect implements.
//
// Registry: parallel lists of names and node pointers in reading order (parent before children,
// siblings in file order). The nodes are not retained: the scene graph below this layer owns them,
// so owners that destroy a node by other means remove its entry. Names are compared byte for byte;
// a name may be empty or repeated, and lookups give the first entry. Main thread only.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "framework/layout/QZLayoutTreeCache.h"
#include "framework/nodes/QZLayer.h"

namespace engine {
class Label;
class ParticleSystem;
class TMXTiledMap;
}  // namespace engine
class QZActionTimeline;
class QZButton;
class QZScrollLayer;
class QZSkeletonAnimation;
class QZSprite;
class QZSpriteImageView;

// Node kinds shared by the readers and the factory; the numbers are stored in no file but are
// fixed so that both dialects and their subclasses agree.
enum JsonNodeType {
    kJsonNodeNone = 0,   // a node object of an unrecognised class: skipped
    kJsonNodeLayer = 1,  // panel, layer, single node
    kJsonNodeSprite = 2,
    kJsonNodeButton = 3,
    kJsonNodeLabel = 4,
    kJsonNodeSkeleton = 5,
    kJsonNodeLabelBMFont = 6,
    kJsonNodeScrollView = 7,
    kJsonNodeListView = 8,
    kJsonNodePageView = 9,
    kJsonNodeImageView = 10,    // second dialect only
    kJsonNodeParticle = 11,     // second dialect only
    kJsonNodeLayout = 12,       // nested layout, second dialect only
    kJsonNodeTMXTiledMap = 13,  // second dialect only
};

class QZLayerJson : public QZLayer {
  public:
    // Receives the timeline that starts playing.
    using AnimationStartCallback = std::function<void(QZActionTimeline*)>;
    // Makes a new, uninitialised layer of one dialect (plain `new`, reference count 1, not
    // autoreleased); null when it cannot. QZLayerJson1x and QZLayerJson2x are installed from the
    // start; setDialectMaker replaces one (null: no reader for that dialect).
    using DialectMaker = QZLayerJson* (*)();
    static constexpr int kDialect1 = 1;
    static constexpr int kDialect2 = 2;
    static void setDialectMaker(int dialect, DialectMaker maker);
    static DialectMaker getDialectMaker(int dialect);

    // Reads `file` (or takes the tree the preloader kept of it), picks the dialect from its
    // content and fills a new layer of that dialect.
    // Autoreleased; null with a log line when the file is missing or damaged, when no reader of
    // its dialect is installed, or when the reader refuses the content.
    static QZLayerJson* create(const char* file);

    QZLayerJson();
    ~QZLayerJson() override;

    // --- the JSON tree ---
    // The parsed tree of `file` (found through the search paths), or null with a log line when the
    // file cannot be read or parsed. Free it with disposeJson. `flag` is always set to false.
    static skel::Json* readJsonFromFile(const char* file, bool* flag);
    // As readJsonFromFile, owned; with the file's full path and the stamp of its text
    // (QZLayoutTreeCache::hashText, its length) when asked for. Any thread.
    static skel::JsonPtr parseJsonFile(const char* file, std::string* path, uint64_t* hash, size_t* size);
    // The tree to build `file` from: the one the preloader kept for that text when there is one,
    // else parsed now (and kept by nobody). Null, logged, as readJsonFromFile. Main thread.
    static QZLayoutTreeCache::Tree readSharedJson(const char* file);
    static void disposeJson(skel::Json* tree, bool flag);
    // The default when the member is absent; otherwise true only for the literal true.
    static bool Json_getBool(const skel::Json* object, const char* key, bool defaultValue);
    // The child at `index` (0 or less gives the first), null past the end or for a null array.
    static skel::Json* Json_getItemAt(const skel::Json* array, int index);
    // True when the root object has a member "widgetTree" (in any letter case).
    static bool isJson1x(const skel::Json* tree);

    // --- reading (overridden by each dialect, which initialises the layer and calls this first) ---
    // Stores the file name, removes every child with cleanup and empties the registry; true.
    virtual bool initFromJson(skel::Json* tree, const char* file);
    const std::string& getJsonFileName() const { return _jsonFileName; }

    // The node for one node object of the file, autoreleased; null for kJsonNodeNone, an unknown
    // type, or when the engine cannot make the node (a particle or tiled-map file that does not
    // load, a skeleton whose files do not read). `file1`/`file2`: skeleton and atlas file for
    // skeletons, the particle or map file for those kinds. `horizontal` picks the list direction
    // of the scroll kinds. `name` is not used here.
    virtual engine::Node* createJsonNodeByType(const char* name, int type, const char* file1,
                                               const char* file2, bool horizontal);
    // Called by the reader after each child node object is read (node may be null); does nothing.
    virtual void readJsonNodeCompleted(const char* name, engine::Node* node);

    // --- animation (each dialect implements these) ---
    // Each returns the timeline that plays, or null when nothing plays.
    virtual QZActionTimeline* playAllAnimation(bool stopOthers, bool loop, engine::Node* target,
                                               const AnimationStartCallback& onStart) = 0;
    virtual QZActionTimeline* playAnimation(const char* name, bool stopOthers, bool loop,
                                            engine::Node* target, const AnimationStartCallback& onStart) = 0;
    // Leaves the nodes the animation does not animate untouched. Null here.
    virtual QZActionTimeline* playAnimationOnly(const char* name, bool stopOthers, bool loop,
                                                engine::Node* target, const AnimationStartCallback& onStart);
    // As playAnimationOnly, ignoring key frames outside the animation's range. Null here.
    virtual QZActionTimeline* playAnimationFramesOnly(const char* name, bool stopOthers, bool loop,
                                                      engine::Node* target,
                                                      const AnimationStartCallback& onStart);
    // On one target, positions relative to where it stands. Null here.
    virtual QZActionTimeline* playAnimationRelative(engine::Node* target, const char* name, bool stopOthers,
                                                    bool loop, const AnimationStartCallback& onStart);
    virtual void stopAllAnimation() = 0;
    // Seconds.
    virtual float getAnimationDuration(const char* name) = 0;
    // The layout's timeline, when its dialect has one; null here.
    virtual QZActionTimeline* getActionTimeline();

    // --- registry ---
    int getSubNodeCount() const { return static_cast<int>(_subNodes.size()); }
    // -1 when no entry has that name.
    int getSubNodeIndexByKey(const char* name) const;
    // "" with a log line outside 0 .. count - 1.
    const char* getSubKeyByIndex(int index) const;
    // Null outside 0 .. count - 1.
    engine::Node* getSubNodeByIndex(int index) const;
    // Name of the first entry holding `node`; null when none does.
    const char* getSubKeyByNode(engine::Node* node) const;
    engine::Node* getSubNode(const char* name) const;
    // The mix-in of that node; null when absent or not a framework node.
    QZBase* getSubBase(const char* name) const;
    // Appends an entry (no uniqueness test); the node is not added to the scene graph.
    void addSubNode(const char* name, engine::Node* node);
    // Repoints the first entry of that name, or appends one.
    void setSubNode(const char* name, engine::Node* node);
    // Removes the node of the first entry of that name from its parent and erases the entry;
    // nothing when there is none or it holds null.
    void removeSubNode(const char* name, bool cleanup);
    // Puts `node` where the node of the first entry of that name stands (parent, z-order, tag,
    // engine name; with keepLook also position, scale, rotation, opacity and colour), removes the
    // old node with cleanup and repoints the entry. Nothing when the name is absent or already
    // holds `node`.
    void replaceSubNode(const char* name, engine::Node* node, bool keepLook);
    // Sets the click callback, the press effect (0 none, 1 default, other values keep the current
    // one), swallowing and priority of that node; returns its mix-in, null when it has none.
    QZBase* setSubNodeOnClick(const char* name, const QZBase::TouchCallback& callback, int effect,
                              int priority, bool swallow);

    // Typed lookups: null when the name is absent, or with a log line when its node is of
    // another type (derived types match).
    QZSprite* getSubSprite(const char* name) const;
    QZSpriteImageView* getSubImageView(const char* name) const;
    QZLayer* getSubLayer(const char* name) const;
    QZButton* getSubButton(const char* name) const;
    engine::Label* getSubLabel(const char* name) const;
    QZSkeletonAnimation* getSubSkeleton(const char* name) const;
    QZScrollLayer* getSubScrollLayer(const char* name) const;
    engine::ParticleSystem* getSubParticle(const char* name) const;
    QZLayerJson* getSubLayerJson(const char* name) const;
    engine::TMXTiledMap* getSubTMXTiledMap(const char* name) const;

  protected:
    // readSharedJson and initFromJson, as each dialect's initFromJsonFile does; false (nothing
    // read) when the file cannot be read or parsed.
    bool readAndInitFromJsonFile(const char* file);
    // A new T filled by its initFromJsonFile(file), autoreleased; null when that fails.
    template <class T>
    static T* createFromJsonFile(const char* file) {
        T* layout = new (std::nothrow) T();
        if (!layout) return nullptr;
        if (!layout->initFromJsonFile(file)) {
            layout->release();
            return nullptr;
        }
        layout->autorelease();
        return layout;
    }

    // The registered node of `name` as T; logs when the node exists but is not a T (`typeName`
    // with its article, for the log line).
    template <class T>
    T* getSubNodeAs(const char* name, const char* typeName) const;

    std::string _jsonFileName;
    std::vector<std::string> _subNames;
    std::vector<engine::Node*> _subNodes;  // not retained; parallel to _subNames
};
