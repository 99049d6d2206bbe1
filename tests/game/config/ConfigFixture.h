#pragma once
// Points the resources at this suite's small tables and starts every test with a fresh
// registry on an English device, so static table state never leaks from one test into the next.

#include <gtest/gtest.h>

#include "engine/data/Resources.h"
#include "engine/platform/SystemLanguage.h"
#include "game/config/ConfigManager.h"

class ConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Resources::SetAssetsRoot(CRUMBLE_TEST_DATA);
        // Whatever the machine's locale, tests start from an English device.
        eng::Language::SetOverride(eng::SystemLanguage::English);
        crumble::ConfigManager::onLanguageConvert = nullptr;
        crumble::ConfigManager::Reset();
    }
    void TearDown() override {
        crumble::ConfigManager::onLanguageConvert = nullptr;
        eng::Language::SetOverride(std::nullopt);
    }
};
