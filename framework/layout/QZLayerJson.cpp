/*
 * Turns a layout file into a layer of nodes and keeps a registry that finds those nodes by name.
 * create reads the text, takes a kept tree or parses a new one, picks the dialect, gets an empty
 * layer from the installed maker and lets that layer's initFromJson fill it. The base initFromJson
 * clears earlier content, and createJsonNodeByType supplies single nodes. The registry is two
 * lists searched from the front, so every change must touch both at the same index. The makers are
 * shared by all layers, and replacing one affects layouts created afterwards, nested ones
 * included.
 */
#include "framework/layout/QZLayerJson.h"

#include <cassert>
#include <cstring>
#include <new>

#include "engine/base/Log.h"
#include "engine/render/Label.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TMXTiledMap.h"
#include "engine/storage/FileUtils.h"
#include "framework/layout/QZLayerJson1x.h"
#include "framework/layout/QZLayerJson2x.h"
#include "framework/layout/QZLayoutReading.h"
#include "framework/layout/QZLayoutTreeCache.h"
#include "framework/lists/QZHScrollLayer.h"
#include "framework/lists/QZVScrollLayer.h"
#include "framework/nodes/QZButton.h"
#include "framework/nodes/QZSprite.h"
#include "framework/nodes/QZSpriteImageView.h"
#include "framework/skeleton/QZSkeletonAnimation.h"
#include "framework/skeleton/QZSkeletonDataCache.h"
#include "framework/utils/QZStringsInternal.h"
#include "skeleton/Json.h"

namespace {

using qz::orEmpty;

const char* const kTag = "QZLayerJson";
// 4 MiB of capacity. The test is a strict greater-than, so a buffer of exactly this size is still
// kept.
constexpr size_t kKeptBufferBytes = 4 * 1024 * 1024;

// The two readers of this library, unless a caller installs others.
QZLayerJson::DialectMaker gDialectMakers[2] = {&QZLayerJson1x::makeDialect, &QZLayerJson2x::makeDialect};

}  // namespace

void QZLayerJson::setDialectMaker(int dialect, DialectMaker maker) {
    assert((dialect == kDialect1 || dialect == kDialect2) && "a layout dialect is 1 or 2");
    // Slots are zero-based: dialect 1 uses slot 0 and dialect 2 slot 1, so any other number would
    // index outside the array.
    gDialectMakers[dialect - 1] = maker;
}

QZLayerJson::DialectMaker QZLayerJson::getDialectMaker(int dialect) {
    assert((dialect == kDialect1 || dialect == kDialect2) && "a layout dialect is 1 or 2");
    return gDialectMakers[dialect - 1];
}

QZLayerJson* QZLayerJson::create(const char* file) {
    // Holding the shared tree in a local keeps it alive for the whole build, even if the cache
    // lets go of it meanwhile.
    const QZLayoutTreeCache::Tree tree = readSharedJson(file);
    if (!tree) return nullptr;
    // Dialect 2 is the fallback: any tree whose root is not an object with "widgetTree" goes to
    // that reader, which may still refuse it.
    const int dialect = isJson1x(tree.get()) ? kDialect1 : kDialect2;
    DialectMaker maker = getDialectMaker(dialect);
    QZLayerJson* layer = maker ? maker() : nullptr;
    if (!layer) {
        engine::Log::print(kTag, "%s: no reader for layout dialect %d", orEmpty(file), dialect);
        return nullptr;
    }
    // The readers only read the tree, which may be the one the preloader keeps for other readers.
    const bool ok = layer->initFromJson(const_cast<skel::Json*>(tree.get()), file);
    if (!ok) {
        engine::Log::print(kTag, "%s: the layout could not be built", orEmpty(file));
        // The maker hands over a layer with reference count 1, so this path has to release it,
        // while the success path passes that same reference to the autorelease pool.
        layer->release();
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

QZLayerJson::QZLayerJson() = default;
QZLayerJson::~QZLayerJson() = default;

namespace {

// The whole text of a layout file, read into one buffer per thread: the parse copies the text
// into the tree, so the buffer serves every read and spares a fresh allocation (and its page
// faults) per file; the room of a very large one is let go at the next read. Null, logged, when
// there is no such text.
const std::vector<unsigned char>* readLayoutText(const char* file, std::string* path) {
    if (!file || !*file) {
        engine::Log::print(kTag, "no layout file name given");
        return nullptr;
    }
    engine::FileUtils* files = engine::FileUtils::getInstance();
    *path = files->fullPathForFilename(file);
    if (path->empty()) {
        engine::Log::print(kTag, "%s: layout file not found", file);
        return nullptr;
    }
    thread_local std::vector<unsigned char> data;
    // Swapping with an empty temporary really frees the memory; clear() would empty the vector but
    // keep its capacity.
    if (data.capacity() > kKeptBufferBytes) std::vector<unsigned char>().swap(data);
    if (!files->getContents(*path, data) || data.empty()) {
        engine::Log::print(kTag, "%s: layout file cannot be read or is empty", file);
        return nullptr;
    }
    // The result points at this thread's buffer, which the next call on the same thread
    // overwrites. Callers therefore finish parsing and hashing before they read another file.
    return &data;
}

skel::JsonPtr parseLayoutText(const char* file, const std::vector<unsigned char>& data) {
    std::string error;
    skel::JsonPtr tree(skel::Json::parse(reinterpret_cast<const char*>(data.data()), data.size(), &error));
    if (!tree) engine::Log::print(kTag, "%s: layout file is not valid JSON: %s", file, error.c_str());
    return tree;
}

}  // namespace

skel::Json* QZLayerJson::readJsonFromFile(const char* file, bool* flag) {
    if (flag) *flag = false;
    return parseJsonFile(file, nullptr, nullptr, nullptr).release();
}

skel::JsonPtr QZLayerJson::parseJsonFile(const char* file, std::string* path, uint64_t* hash, size_t* size) {
    std::string resolved;
    const std::vector<unsigned char>* data = readLayoutText(file, &resolved);
    if (!data) return nullptr;
    skel::JsonPtr tree = parseLayoutText(file, *data);
    // The outputs are written only after a successful parse, so on failure the caller's variables
    // keep their old values.
    if (tree && hash) *hash = QZLayoutTreeCache::hashText(data->data(), data->size());
    if (tree && size) *size = data->size();
    if (tree && path) *path = std::move(resolved);
    return tree;
}

QZLayoutTreeCache::Tree QZLayerJson::readSharedJson(const char* file) {
    std::string path;
    const std::vector<unsigned char>* data = readLayoutText(file, &path);
    if (!data) return nullptr;
    QZLayoutTreeCache* cache = QZLayoutTreeCache::getInstance();
    // The file is read even when a tree is kept, because hash and length must show that the kept
    // tree still belongs to the present text. Asking contains first saves the hashing when nothing
    // is kept for this path. If find gives nothing, the text is parsed as usual.
    if (cache->contains(path)) {
        QZLayoutTreeCache::Tree kept =
            cache->find(path, QZLayoutTreeCache::hashText(data->data(), data->size()), data->size());
        if (kept) return kept;
    }
    skel::JsonPtr tree = parseLayoutText(file, *data);
    if (!tree) return nullptr;
    return QZLayoutTreeCache::Tree(tree.release(), skel::JsonDeleter());
}

bool QZLayerJson::readAndInitFromJsonFile(const char* file) {
    const QZLayoutTreeCache::Tree tree = readSharedJson(file);
    if (!tree) return false;
    // The readers only read the tree, which may be the one the preloader keeps for other readers.
    return initFromJson(const_cast<skel::Json*>(tree.get()), file);
}

void QZLayerJson::disposeJson(skel::Json* tree, bool /*flag*/) {
    skel::Json::dispose(tree);
}

bool QZLayerJson::Json_getBool(const skel::Json* object, const char* key, bool defaultValue) {
    const skel::Json* member = QZLayoutReading::member(object, key);
    if (!member) return defaultValue;
    // A member that is present but not the literal true, such as 1 or "true", gives false even
    // when defaultValue is true.
    return member->type == skel::Json::Type::True;
}

skel::Json* QZLayerJson::Json_getItemAt(const skel::Json* array, int index) {
    if (!array) return nullptr;
    return array->getItemAt(index < 0 ? 0 : index);
}

bool QZLayerJson::isJson1x(const skel::Json* tree) {
    return tree && tree->type == skel::Json::Type::Object && tree->getItem("widgetTree") != nullptr;
}

bool QZLayerJson::initFromJson(skel::Json* /*tree*/, const char* file) {
    _jsonFileName = orEmpty(file);
    // Children and registry go together: the registry does not retain its nodes, so entries left
    // over from an earlier load would point at nodes this call may have destroyed.
    removeAllChildrenWithCleanup(true);
    _subNames.clear();
    _subNodes.clear();
    return true;
}

engine::Node* QZLayerJson::createJsonNodeByType(const char* /*name*/, int type, const char* file1,
                                                const char* file2, bool horizontal) {
    switch (type) {
        case kJsonNodeLayer:
            return engine::createAndInit<QZLayer>();
        case kJsonNodeSprite:
            return QZSprite::create();
        case kJsonNodeButton:
            return QZButton::create();
        case kJsonNodeLabel:
        case kJsonNodeLabelBMFont:
            return engine::Label::create();
        case kJsonNodeSkeleton: {
            if (!file1 || !*file1) {
                engine::Log::print(kTag, "%s: a skeleton node without its skeleton file",
                                   _jsonFileName.c_str());
                return nullptr;
            }
            QZSkeletonAnimation* node = nullptr;
            // When the cache returns data for file1, the node is built on it and file2 is not read
            // here. Otherwise the node loads both files itself at scale 1.
            if (QZSkeletonData* data = QZSkeletonDataCache::getInstance()->getSkeletonData(file1)) {
                node = QZSkeletonAnimation::createWithData(data);
            } else {
                node = QZSkeletonAnimation::createWithFile(file1, orEmpty(file2), 1.0f);
            }
            // Both ways the node remembers its files, so the first node of a skeleton reads like
            // the ones after it.
            if (node) {
                node->setSkeletonDataFile(file1);
                node->setAtlasFile(file2);
            }
            return node;
        }
        case kJsonNodeScrollView:
        case kJsonNodeListView:
        case kJsonNodePageView:
            // The three scroll kinds produce the same classes; only the direction tells them
            // apart, so the original kind cannot be recovered from the node.
            if (horizontal) return engine::createAndInit<QZHScrollLayer>();
            return engine::createAndInit<QZVScrollLayer>();
        case kJsonNodeImageView:
            return engine::createAndInit<QZSpriteImageView>();
        case kJsonNodeParticle:
            if (!file1 || !*file1) return nullptr;
            return engine::ParticleSystem::create(file1);
        case kJsonNodeLayout: {
            // Nested layouts always come from the dialect 2 maker, even when this layer is of
            // dialect 1. The result is initialised but still empty; its content has to be read
            // into it separately.
            DialectMaker maker = getDialectMaker(kDialect2);
            QZLayerJson* layout = maker ? maker() : nullptr;
            if (!layout) {
                engine::Log::print(kTag, "%s: no reader for nested layouts", _jsonFileName.c_str());
                return nullptr;
            }
            if (!layout->init()) {
                layout->release();
                return nullptr;
            }
            layout->autorelease();
            return layout;
        }
        case kJsonNodeTMXTiledMap:
            if (!file1 || !*file1) return nullptr;
            return engine::TMXTiledMap::create(file1);
        default:
            return nullptr;
    }
}

void QZLayerJson::readJsonNodeCompleted(const char* /*name*/, engine::Node* /*node*/) {}

QZActionTimeline* QZLayerJson::playAnimationOnly(const char*, bool, bool, engine::Node*,
                                                 const AnimationStartCallback&) {
    return nullptr;
}

QZActionTimeline* QZLayerJson::playAnimationFramesOnly(const char*, bool, bool, engine::Node*,
                                                       const AnimationStartCallback&) {
    return nullptr;
}

QZActionTimeline* QZLayerJson::playAnimationRelative(engine::Node*, const char*, bool, bool,
                                                     const AnimationStartCallback&) {
    return nullptr;
}

QZActionTimeline* QZLayerJson::getActionTimeline() {
    return nullptr;
}

// --- registry ---

int QZLayerJson::getSubNodeIndexByKey(const char* name) const {
    // A null name is searched as "", so it finds the first entry with an empty name if there is
    // one.
    const char* key = orEmpty(name);
    for (size_t i = 0; i < _subNames.size(); ++i) {
        if (_subNames[i] == key) return static_cast<int>(i);
    }
    return -1;
}

const char* QZLayerJson::getSubKeyByIndex(int index) const {
    // Callers pass indices found by name (-1 when absent): answer an empty text, not a bad read.
    if (index < 0 || index >= getSubNodeCount()) {
        engine::Log::print(kTag, "%s: no registry entry at index %d", _jsonFileName.c_str(), index);
        return "";
    }
    // The text belongs to the registry entry. Adding or removing entries can move or free it, so
    // copy it if it must outlast such a change.
    return _subNames[static_cast<size_t>(index)].c_str();
}

engine::Node* QZLayerJson::getSubNodeByIndex(int index) const {
    if (index < 0 || index >= getSubNodeCount()) return nullptr;
    return _subNodes[static_cast<size_t>(index)];
}

const char* QZLayerJson::getSubKeyByNode(engine::Node* node) const {
    // Entries may hold null, so asking for a null node gives the name of the first such entry. The
    // returned text has the same limited lifetime as in getSubKeyByIndex.
    for (size_t i = 0; i < _subNodes.size(); ++i) {
        if (_subNodes[i] == node) return _subNames[i].c_str();
    }
    return nullptr;
}

engine::Node* QZLayerJson::getSubNode(const char* name) const {
    // An absent name becomes index -1, which getSubNodeByIndex answers with null, so no separate
    // test is needed.
    return getSubNodeByIndex(getSubNodeIndexByKey(name));
}

QZBase* QZLayerJson::getSubBase(const char* name) const {
    engine::Node* node = getSubNode(name);
    return node ? QZBase::convertToQZBase(node) : nullptr;
}

void QZLayerJson::addSubNode(const char* name, engine::Node* node) {
    // Both lists grow in the same call, which keeps one index valid for name and node alike.
    _subNames.emplace_back(orEmpty(name));
    _subNodes.push_back(node);
}

void QZLayerJson::setSubNode(const char* name, engine::Node* node) {
    const int index = getSubNodeIndexByKey(name);
    if (index < 0) {
        addSubNode(name, node);
        return;
    }
    // Only the pointer changes: the node held before stays in the scene graph, and the new one is
    // not added to it.
    _subNodes[static_cast<size_t>(index)] = node;
}

void QZLayerJson::removeSubNode(const char* name, bool cleanup) {
    // Only the first entry of the name goes. With the names "a", "b", "a", removing "a" leaves
    // "b", "a", and the next lookup of "a" gives index 1. Indices obtained earlier are stale after
    // the erase.
    const int index = getSubNodeIndexByKey(name);
    if (index < 0) return;
    engine::Node* node = _subNodes[static_cast<size_t>(index)];
    if (!node) return;
    // Erase first: removing the node may release it, and the entry must not outlive it.
    _subNames.erase(_subNames.begin() + index);
    _subNodes.erase(_subNodes.begin() + index);
    node->removeFromParentAndCleanup(cleanup);
}

void QZLayerJson::replaceSubNode(const char* name, engine::Node* node, bool keepLook) {
    const int index = getSubNodeIndexByKey(name);
    if (index < 0) return;
    engine::Node* old = _subNodes[static_cast<size_t>(index)];
    // Without this test a node replacing itself would be added to its parent a second time and
    // then removed by the code below.
    if (old == node) return;
    if (!node) {
        engine::Log::print(kTag, "%s: no node to put in place of \"%s\"", _jsonFileName.c_str(),
                           orEmpty(name));
        return;
    }
    // An entry holding null has no place in the scene to take over, so the node is registered but
    // gets no parent, name or look here.
    if (!old) {
        _subNodes[static_cast<size_t>(index)] = node;
        return;
    }
    node->setName(old->getName());
    if (keepLook) {
        node->setPosition(old->getPosition());
        node->setScale(old->getScale());
        node->setRotation(old->getRotation());
        node->setOpacity(old->getOpacity());
        node->setColor(old->getColor());
    }
    // The parent is read while the old node is still attached, since removal would clear it. An
    // old node without a parent leaves the new one unattached as well, though still registered.
    if (engine::Node* parent = old->getParent()) {
        parent->addChild(node, old->getLocalZOrder(), old->getTag());
    }
    // Removal may destroy the old node, so its name, look, z-order and tag are all read before
    // this line.
    old->removeFromParentAndCleanup(true);
    _subNodes[static_cast<size_t>(index)] = node;
}

QZBase* QZLayerJson::setSubNodeOnClick(const char* name, const QZBase::TouchCallback& callback, int effect,
                                       int priority, bool swallow) {
    QZBase* base = getSubBase(name);
    if (!base) return nullptr;
    base->setOnClick(callback);
    // Any value other than 0 and 1 falls through both tests, so for example 2 changes the callback
    // but keeps the press effect already set.
    if (effect == 0) {
        base->noClickMoveEffect();
    } else if (effect == 1) {
        base->defaultClickMoveEffect();
    }
    base->setTouchSwallowsTouches(swallow);
    base->setTouchPriority(priority);
    return base;
}

// --- typed lookups ---

template <class T>
T* QZLayerJson::getSubNodeAs(const char* name, const char* typeName) const {
    // The body sits in this source file because dynamic_cast needs T to be a complete type, and
    // the class header only forward-declares most of the node types. The lookups below instantiate
    // it where those types are known.
    engine::Node* node = getSubNode(name);
    if (!node) return nullptr;
    T* typed = dynamic_cast<T*>(node);
    if (!typed) {
        engine::Log::print(kTag, "%s: node \"%s\" is not %s", _jsonFileName.c_str(), orEmpty(name), typeName);
    }
    return typed;
}

QZSprite* QZLayerJson::getSubSprite(const char* name) const {
    return getSubNodeAs<QZSprite>(name, "a sprite");
}

QZSpriteImageView* QZLayerJson::getSubImageView(const char* name) const {
    return getSubNodeAs<QZSpriteImageView>(name, "an image view");
}

QZLayer* QZLayerJson::getSubLayer(const char* name) const {
    // A nested layout also matches, because QZLayerJson derives from QZLayer.
    return getSubNodeAs<QZLayer>(name, "a layer");
}

QZButton* QZLayerJson::getSubButton(const char* name) const {
    return getSubNodeAs<QZButton>(name, "a button");
}

engine::Label* QZLayerJson::getSubLabel(const char* name) const {
    // Plain and bitmap-font labels are both found here, since createJsonNodeByType makes an
    // engine::Label for either kind.
    return getSubNodeAs<engine::Label>(name, "a text label");
}

QZSkeletonAnimation* QZLayerJson::getSubSkeleton(const char* name) const {
    return getSubNodeAs<QZSkeletonAnimation>(name, "a skeleton");
}

QZScrollLayer* QZLayerJson::getSubScrollLayer(const char* name) const {
    return getSubNodeAs<QZScrollLayer>(name, "a scroll layer");
}

engine::ParticleSystem* QZLayerJson::getSubParticle(const char* name) const {
    return getSubNodeAs<engine::ParticleSystem>(name, "a particle system");
}

QZLayerJson* QZLayerJson::getSubLayerJson(const char* name) const {
    // The returned layout has a registry of its own, so the same name may stand for different
    // nodes in it and in this layer.
    return getSubNodeAs<QZLayerJson>(name, "a layout");
}

engine::TMXTiledMap* QZLayerJson::getSubTMXTiledMap(const char* name) const {
    return getSubNodeAs<engine::TMXTiledMap>(name, "a tiled map");
}
