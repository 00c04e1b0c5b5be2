#pragma once
// Layouts of the stand-in pack (and files a test writes) read into a running scene, with the
// caches they fill emptied after every test so that the leak check sees only what the test kept.

#include <fstream>
#include <string>

#include "../FrameworkTest.h"
#include "engine/render/GLProgramCache.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "framework/layout/QZLayoutTreeCache.h"
#include "framework/skeleton/QZSkeletonDataCache.h"
#include "skeleton/Atlas.h"
#include "skeleton/EngineTextureLoader.h"
#include "skeleton/SlotTextureRegistry.h"
#include "support/TestPaths.h"

class LayoutTest : public FrameworkTest {
  protected:
    void SetUp() override {
        QZSkeletonDataCache::getInstance();
        FrameworkTest::SetUp();
        skel::Atlas::setDefaultTextureLoader(skel::EngineTextureLoader::create());
        dir = testing_support::makeTempDir("qz-layouts");
    }

    void TearDown() override {
        // The layouts (and the skeleton nodes on cached data) leave with the scene first.
        scene()->removeAllChildrenWithCleanup(true);
        drainPool();
        QZSkeletonDataCache::getInstance()->removeAllSkeletonData();
        QZLayoutTreeCache::getInstance()->clear();
        skel::SlotTextureRegistry::getInstance().clear();
        skel::Atlas::setDefaultTextureLoader(skel::AtlasTextureLoader());
        engine::SpriteFrameCache::destroyInstance();
        engine::TextureCache::destroyInstance();
        engine::GLProgramCache::destroyInstance();
        FrameworkTest::TearDown();
    }

    // Writes `text` into the test's folder; returns the full path.
    std::string writeFile(const std::string& name, const std::string& text) {
        const std::string path = dir + name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    // Adds a layout to the running scene (so that it is cleaned up with it) and returns it.
    template <class T>
    T* show(T* layout) {
        if (layout) scene()->addChild(layout);
        return layout;
    }

    std::string dir;
};
