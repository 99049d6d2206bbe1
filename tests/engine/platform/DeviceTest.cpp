// Paths, system language and reachability: what the desktop derives from its environment.
#include <gtest/gtest.h>

#include <algorithm>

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
    // A null value unsets the variable. The old value is copied into a string before the change,
    // since the pointer from getenv may not survive setenv; nullopt records that the variable was
    // not set.
    void Set(const char* name, const char* value) {
        const char* old = std::getenv(name);
        mSaved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    // Undoes the changes newest first, which matters when one name is set twice. If LC_ALL is
    // first unset and then set to zh_TW, the saved values are the original and nullopt; going
    // backwards ends on the original, going forwards would leave it unset.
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
    // Language and region may be joined by an underscore or a hyphen, and an encoding or modifier
    // after them does not change the result. For zh the script or region picks the variant, and
    // without either it stays plain Chinese. Codes that match no language give Unknown, not
    // English.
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
    // Compared by name so that a failure prints readable languages rather than enum values.
    for (auto& [locale, want] : cases)
        EXPECT_EQ(eng::LanguageName(eng::LanguageFromLocale(locale)), eng::LanguageName(want))
            << locale;
}

TEST(SystemLanguage, EnvironmentPrecedenceAndOverride) {
    ScopedEnv env;
    // LC_ALL outranks the other two variables, so a value inherited from the machine running the
    // test would hide them.
    env.Set("LC_ALL", nullptr);
    env.Set("LC_MESSAGES", "fr_FR.UTF-8");
    env.Set("LANG", "ko_KR.UTF-8");
    // LC_MESSAGES wins over LANG: French, not Korean.
    EXPECT_EQ(eng::Language::SystemName(), "French");
    env.Set("LC_ALL", "zh_TW.UTF-8");
    EXPECT_EQ(eng::Language::SystemName(), "ChineseTraditional");

    // Names match without regard to case, and an override beats the environment, where LC_ALL
    // still says zh_TW.
    EXPECT_TRUE(eng::Language::SetOverride(std::string_view("chinesesimplified")));
    EXPECT_EQ(eng::Language::SystemName(), "ChineseSimplified");
    EXPECT_FALSE(eng::Language::SetOverride(std::string_view("Klingon")));  // unchanged
    EXPECT_EQ(eng::Language::SystemName(), "ChineseSimplified");
    // Clearing the override brings the environment's answer back.
    eng::Language::SetOverride(std::nullopt);
    EXPECT_EQ(eng::Language::SystemName(), "ChineseTraditional");
}

TEST(Paths, XdgDefaultsAndDataRootOverride) {
    // Declared before env, so the variables are restored first and the directory they point into
    // is removed afterwards.
    test::TempDir dir;
    ScopedEnv env;
    env.Set("XDG_DATA_HOME", (dir.Path() / "xdg-data").c_str());
    env.Set("XDG_CACHE_HOME", "relative/ignored");  // not absolute: the XDG rule falls back to HOME
    env.Set("HOME", (dir.Path() / "home").c_str());
    // Drops any data root left by earlier code, which would otherwise take precedence over the
    // variables just set.
    eng::Paths::ResetOverrides();

    EXPECT_EQ(eng::Paths::PersistentDataDir(), dir.Path() / "xdg-data" / "crumble");
    // Asking for the path has also created the directory.
    EXPECT_TRUE(std::filesystem::is_directory(dir.Path() / "xdg-data" / "crumble"));
    EXPECT_EQ(eng::Paths::TemporaryCacheDir(), dir.Path() / "home" / ".cache" / "crumble");

    // The generation has to change with the data root, so code that keeps a path can tell that it
    // is stale.
    auto before = eng::Paths::Generation();
    eng::Paths::SetDataRoot(dir.Path() / "run");
    EXPECT_NE(eng::Paths::Generation(), before);
    // A data root replaces the XDG locations entirely and has plain data and cache folders,
    // without the crumble level. The packaged assets below do not move with it.
    EXPECT_EQ(eng::Paths::PersistentDataDir(), dir.Path() / "run" / "data");
    EXPECT_EQ(eng::Paths::TemporaryCacheDir(), dir.Path() / "run" / "cache");
    EXPECT_TRUE(std::filesystem::is_directory(dir.Path() / "run" / "cache"));
    EXPECT_EQ(eng::Paths::PackagedDataDir(), std::filesystem::path(CRUMBLE_SOURCE_DIR) / "assets");
    eng::Paths::ResetOverrides();
}

TEST(Reachability, MeasuredFromTheInterfacesThatAreUp) {
    using eng::NetworkReachability;
    using Iface = eng::NetworkInterfaceAddress;
    // The fields are name, up, loopback and address. An interface counts only if it is up, is not
    // loopback, and has an address that is neither loopback nor link-local.
    const Iface lo{"lo", true, true, "127.0.0.1"}, lo6{"lo", true, true, "::1"};
    struct Case {
        const char* what;
        std::vector<Iface> list;
        NetworkReachability expected;
    } cases[] = {
        {"nothing listed", {}, NetworkReachability::NotReachable},
        {"loopback only", {lo, lo6}, NetworkReachability::NotReachable},
        {"a cable with an address",
         {lo, {"eth0", true, false, "192.168.1.7"}},
         NetworkReachability::ReachableViaLocalAreaNetwork},
        {"IPv6 only",
         {lo, {"wlan0", true, false, "2001:db8::7"}},
         NetworkReachability::ReachableViaLocalAreaNetwork},
        {"down", {lo, {"eth0", false, false, "192.168.1.7"}}, NetworkReachability::NotReachable},
        {"up without an address",
         {lo, {"eth0", true, false, ""}},
         NetworkReachability::NotReachable},
        {"only the link-local address every interface has",
         {lo, {"eth0", true, false, "fe80::fc:ff:fe00:1"}},
         NetworkReachability::NotReachable},
        {"a loopback address on another interface",
         {{"dummy0", true, false, "127.0.0.2"}},
         NetworkReachability::NotReachable},
    };
    // FromInterfaces works from the list alone, so the cases do not depend on the network of the
    // machine.
    for (auto& c : cases)
        EXPECT_EQ(eng::Reachability::FromInterfaces(c.list), c.expected) << c.what;
}

TEST(Reachability, CurrentAsksTheInterfacesUnlessOverridden) {
    // Clears both static hooks on every way out of the test, so later tests do not call a lambda
    // that refers to the dead local list.
    struct Restore {
        ~Restore() {
            eng::Reachability::SetInterfaceSource({});
            eng::Reachability::SetOverride(std::nullopt);
        }
    } restore;
    std::vector<eng::NetworkInterfaceAddress> list{{"lo", true, true, "127.0.0.1"}};
    // Captures the list by reference, so the eth0 entry added below is visible to the next
    // Current() without setting the source again.
    eng::Reachability::SetInterfaceSource([&] { return list; });
    EXPECT_EQ(eng::ReachabilityName(eng::Reachability::Current()), "NotReachable");
    list.push_back({"eth0", true, false, "10.1.2.3"});
    EXPECT_EQ(eng::ReachabilityName(eng::Reachability::Current()), "ReachableViaLocalAreaNetwork")
        << "measured on every call: a cable plugged in counts at once";
    // The override wins over the source, which would still report the local network through eth0.
    eng::Reachability::SetOverride(eng::NetworkReachability::ReachableViaCarrierDataNetwork);
    EXPECT_EQ(eng::ReachabilityName(eng::Reachability::Current()),
              "ReachableViaCarrierDataNetwork");
    eng::Reachability::SetOverride(std::nullopt);
    // An empty source makes Current() go back to the system's interfaces.
    eng::Reachability::SetInterfaceSource({});
    // The system's own list: this machine's loopback is in it.
    auto system = eng::Reachability::SystemInterfaces();
    EXPECT_TRUE(std::any_of(system.begin(), system.end(), [](auto& i) { return i.loopback; }));
    // With both hooks cleared the two must agree whether or not the machine is online, so no
    // particular result is expected.
    EXPECT_EQ(eng::Reachability::Current(), eng::Reachability::FromInterfaces(system));
}

}  // namespace
