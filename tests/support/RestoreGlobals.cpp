// Linked into every test binary: the engine's parts are installed before the first test (as
// every program's start-up does), and after each test the process-wide state a test may
// change goes back to how the binary started: the assets root and the log switch, and every
// static that registered its reset (ENG_REGISTER_RESET). So the tests of one binary pass run
// whole, in any order, and not only one per process.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"
#include "engine/data/Resources.h"
#include "engine/runner/EngineParts.h"

namespace {

class RestoreGlobals : public ::testing::EmptyTestEventListener {
public:
    void OnTestProgramStart(const ::testing::UnitTest&) override { eng::InstallEngineParts(); }
    void OnTestStart(const ::testing::TestInfo&) override {
        mRoot = eng::Resources::AssetsRoot();
        mLogOn = eng::Log::IsEnabled();
    }
    void OnTestEnd(const ::testing::TestInfo&) override {
        if (eng::Resources::AssetsRoot() != mRoot) eng::Resources::SetAssetsRoot(mRoot);
        eng::Log::SetEnabled(mLogOn);
        eng::ResetProcessState();
    }

private:
    std::filesystem::path mRoot;
    bool mLogOn = true;
};

// The default data and cache folders of this binary (and of the games it starts) are a
// temporary folder of its own: tests never touch the user's progress, and test processes
// that run side by side never share a data folder, which one game holds for its run.
class OwnDataFolders {
public:
    OwnDataFolders() {
        std::string tmpl =
            (std::filesystem::temp_directory_path() / "crumble-test-home-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) return;
        mDir = tmpl;
        setenv("XDG_DATA_HOME", (mDir / "data").c_str(), 1);
        setenv("XDG_CACHE_HOME", (mDir / "cache").c_str(), 1);
    }
    ~OwnDataFolders() {
        std::error_code ec;
        if (!mDir.empty()) std::filesystem::remove_all(mDir, ec);
    }

private:
    std::filesystem::path mDir;
};
OwnDataFolders sOwnDataFolders;

const bool sInstalled = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new RestoreGlobals);
    return true;
}();

}  // namespace
