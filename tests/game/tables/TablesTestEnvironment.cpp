// Every table test runs against the test data folder as asset root, a scratch writable folder (the
// language setting flushes the user-default store) and a device that reports English.

#include <gtest/gtest.h>

#include "engine/app/Application.h"
#include "engine/storage/FileUtils.h"
#include "engine/storage/UserDefault.h"
#include "game/tables/ConfigLanguageSetting.h"
#include "support/TestPaths.h"

namespace {

class TablesTestEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        engine::FileUtils::getInstance()->resetForTests(
            testing_support::sourceDir() + "/tests/game/tables/data/",
            testing_support::makeTempDir("qz-tables"));
        engine::UserDefault::resetForTests();
        engine::Application::setCurrentLanguage(engine::LanguageType::ENGLISH);
        ConfigLanguageSetting::release();
    }
};

const ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new TablesTestEnvironment);

}  // namespace
