// Paths, system language and reachability: what the desktop derives from its environment.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "engine/platform/Paths.h"
#include "engine/platform/Reachability.h"
#include "engine/platform/SystemLanguage.h"
#include "support/TempDir.h"

namespace {

using eng::SystemLanguage;

// Sets environment variables for one test and puts the old values back.
class ScopedEnv {
public:
    void Set(const char* name, const char* value) {
        const char* old = std::getenv(name);
        mSaved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        for (auto it = mSaved.rbegin(); it != mSaved.rend(); ++it)
            if (it->second)
                setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                unsetenv(it->first.c_str());
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> mSaved;
};

TEST(SystemLanguage, FromLocale) {
    const std::pair<const char*, SystemLanguage> cases[] = {
        {"en_US.UTF-8", SystemLanguage::English},
        {"de_DE@euro", SystemLanguage::German},
        {"pt-BR", SystemLanguage::Portuguese},
        {"nb_NO.UTF-8", SystemLanguage::Norwegian},
        {"sr_RS@latin", SystemLanguage::SerboCroatian},
        {"iw_IL", SystemLanguage::Hebrew},
        {"ja_JP.eucJP", SystemLanguage::Japanese},
        {"zh_CN.UTF-8", SystemLanguage::ChineseSimplified},
        {"zh_SG", SystemLanguage::ChineseSimplified},
        {"zh_TW.Big5", SystemLanguage::ChineseTraditional},
        {"zh_HK.UTF-8", SystemLanguage::ChineseTraditional},
        {"zh-Hant-CN", SystemLanguage::ChineseTraditional},  // the script wins over the region
        {"zh-Hans", SystemLanguage::ChineseSimplified},
        {"zh", SystemLanguage::Chinese},
        {"zh.UTF-8", SystemLanguage::Chinese},
        {"C", SystemLanguage::English},
        {"C.UTF-8", SystemLanguage::English},
        {"POSIX", SystemLanguage::English},
        {"", SystemLanguage::English},
        {"tlh_QO", SystemLanguage::Unknown},
        {"e", SystemLanguage::Unknown},
    };
    for (auto& [locale, want] : cases)
        EXPECT_EQ(eng::LanguageName(eng::LanguageFromLocale(locale)), eng::LanguageName(want))
            << locale;
}

TEST(SystemLanguage, EnvironmentPrecedenceAndOverride) {
    ScopedEnv env;
    env.Set("LC_ALL", nullptr);
    env.Set("LC_MESSAGES", "fr_FR.UTF-8");
    env.Set("LANG", "ko_KR.UTF-8");
    EXPECT_EQ(eng::Language::SystemName(), "French");
    env.Set("LC_ALL", "zh_TW.UTF-8");
    EXPECT_EQ(eng::Language::SystemName(), "ChineseTraditional");

    EXPECT_TRUE(eng::Language::SetOverride(std::string_view("chinesesimplified")));
    EXPECT_EQ(eng::Language::SystemName(), "ChineseSimplified");
    EXPECT_FALSE(eng::Language::SetOverride(std::string_view("Klingon")));  // unchanged
    EXPECT_EQ(eng::Language::SystemName(), "ChineseSimplified");
    eng::Language::SetOverride(std::nullopt);
    EXPECT_EQ(eng::Language::SystemName(), "ChineseTraditional");
}

TEST(Paths, XdgDefaultsAndDataRootOverride) {
    test::TempDir dir;
    ScopedEnv env;
    env.Set("XDG_DATA_HOME", (dir.Path() / "xdg-data").c_str());
    env.Set("XDG_CACHE_HOME", "relative/ignored");  // not absolute: the XDG rule falls back to HOME
    env.Set("HOME", (dir.Path() / "home").c_str());
    eng::Paths::ResetOverrides();

    EXPECT_EQ(eng::Paths::PersistentDataDir(), dir.Path() / "xdg-data" / "crumble");
    EXPECT_TRUE(std::filesystem::is_directory(dir.Path() / "xdg-data" / "crumble"));
    EXPECT_EQ(eng::Paths::TemporaryCacheDir(), dir.Path() / "home" / ".cache" / "crumble");

    auto before = eng::Paths::Generation();
    eng::Paths::SetDataRoot(dir.Path() / "run");
    EXPECT_NE(eng::Paths::Generation(), before);
    EXPECT_EQ(eng::Paths::PersistentDataDir(), dir.Path() / "run" / "data");
    EXPECT_EQ(eng::Paths::TemporaryCacheDir(), dir.Path() / "run" / "cache");
    EXPECT_TRUE(std::filesystem::is_directory(dir.Path() / "run" / "cache"));
    EXPECT_EQ(eng::Paths::PackagedDataDir(), std::filesystem::path(CRUMBLE_SOURCE_DIR) / "assets");
    eng::Paths::ResetOverrides();
}

TEST(Reachability, DesktopIsOnALocalNetworkUnlessOverridden) {
    EXPECT_EQ(eng::Reachability::Current(), eng::NetworkReachability::ReachableViaLocalAreaNetwork);
    eng::Reachability::SetOverride(eng::NetworkReachability::NotReachable);
    EXPECT_EQ(eng::ReachabilityName(eng::Reachability::Current()), "NotReachable");
    eng::Reachability::SetOverride(std::nullopt);
    EXPECT_EQ(eng::ReachabilityName(eng::Reachability::Current()), "ReachableViaLocalAreaNetwork");
}

}  // namespace
