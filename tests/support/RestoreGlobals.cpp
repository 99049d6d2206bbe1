// Linked into every test binary: after each test, the process-wide settings a test may
// change (the assets root, the engine log switch) go back to how the binary started, so the
// tests of one binary pass run whole, in any order, and not only one per process.

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/Log.h"
#include "engine/data/Resources.h"

namespace {

class RestoreGlobals : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override {
        mRoot = eng::Resources::AssetsRoot();
        mLogOn = eng::Log::IsEnabled();
    }
    void OnTestEnd(const ::testing::TestInfo&) override {
        if (eng::Resources::AssetsRoot() != mRoot) eng::Resources::SetAssetsRoot(mRoot);
        eng::Log::SetEnabled(mLogOn);
    }

private:
    std::filesystem::path mRoot;
    bool mLogOn = true;
};

const bool sInstalled = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new RestoreGlobals);
    return true;
}();

}  // namespace
