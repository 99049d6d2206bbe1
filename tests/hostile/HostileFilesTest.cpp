// Paths that name something other than a small regular file: a directory, a FIFO (an
// ordinary open waits for a writer for good), a device that never ends, a link loop, a file
// far past what the game ships. Each is refused at once with a reason; none blocks, grows
// memory without bound or stops the game.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "engine/core/Log.h"
#include "engine/data/FileRead.h"
#include "engine/data/Resources.h"
#include "engine/platform/Paths.h"
#include "engine/platform/RemoteSettings.h"
#include "engine/platform/SqlitePreferenceStore.h"
#include "engine/runner/Runner.h"
#include "native/desktop/DesktopSettings.h"
#include "native/desktop/NotificationSchedule.h"
#include "support/GameBinary.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using eng::FileFault;
using eng::FileKind;

namespace {

// The hostile things a path can name; `make` puts one at the path.
struct Hostile {
    const char* what;
    std::function<void(const fs::path&)> make;
    FileFault fault;
    const char* why;  // appears in the reason
};

void MakeFifo(const fs::path& p) {
    EXPECT_EQ(mkfifo(p.c_str(), 0600), 0) << p;
}

std::vector<Hostile> Cases(FileKind kind) {
    return {
        {"directory", [](const fs::path& p) { fs::create_directory(p); }, FileFault::NotRegular,
         "is a directory"},
        {"FIFO", MakeFifo, FileFault::NotRegular, "is a FIFO"},
        {"link to /dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); },
         FileFault::NotRegular, "is a character device"},
        {"link loop", [](const fs::path& p) { fs::create_symlink(p, p); }, FileFault::LinkLoop,
         "link loop"},
        // Sparse: one byte past the cap costs no disk.
        {"huge",
         [kind](const fs::path& p) {
             std::ofstream(p) << "[";
             fs::resize_file(p, eng::MaxFileBytes(kind) + 1);
         },
         FileFault::TooLarge, "over the"},
    };
}

TEST(HostileFilesTest, TheReaderRefusesEachKindOfNonFileWithItsReason) {
    for (FileKind kind : {FileKind::Asset, FileKind::Table, FileKind::Script, FileKind::Settings}) {
        for (auto& c : Cases(kind)) {
            SCOPED_TRACE(std::string(c.what) + " as a " + eng::FileKindName(kind));
            test::TempDir dir;
            c.make(dir.Path() / "file");
            auto r = eng::ReadRegularFile(dir.Path() / "file", kind);
            EXPECT_EQ(r.fault, c.fault);
            EXPECT_NE(r.why.find(c.why), std::string::npos) << r.why;
            EXPECT_TRUE(r.bytes.empty());
            // The asset reader opens through SDL's streams: the same refusals, nothing blocks.
            auto asset = eng::ReadAssetFile(dir.Path() / "file", kind);
            EXPECT_EQ(asset.fault, c.fault);
            EXPECT_NE(asset.why.find(c.why), std::string::npos) << asset.why;
            EXPECT_EQ(eng::AssetFileExists(dir.Path() / "file"), c.fault == FileFault::TooLarge);
        }
    }
}

TEST(HostileFilesTest, TheReaderReadsFilesUpToTheCapAndThoseThatReportNoSize) {
    test::TempDir dir;
    auto p = dir.Path() / "at_cap";
    std::ofstream(p) << "x";
    fs::resize_file(p, eng::MaxFileBytes(FileKind::Settings));
    auto r = eng::ReadRegularFile(p, FileKind::Settings);
    ASSERT_TRUE(r) << r.why;
    EXPECT_EQ(r.bytes.size(), eng::MaxFileBytes(FileKind::Settings));
    EXPECT_EQ(r.bytes[0], 'x');
    auto asset = eng::ReadAssetFile(p, FileKind::Settings);
    ASSERT_TRUE(asset) << asset.why;
    EXPECT_EQ(asset.bytes, r.bytes);
    EXPECT_TRUE(eng::AssetFileExists(p));
    EXPECT_FALSE(eng::AssetFileExists(dir.Path() / "none"));
    EXPECT_EQ(eng::ReadAssetFile(dir.Path() / "none").fault, FileFault::Missing);
    EXPECT_NE(eng::ReadAssetFile("/proc/self/status").bytes.find("Name:"), std::string::npos);

    // /proc files say size 0 and still have text.
    auto status = eng::ReadRegularFile("/proc/self/status", FileKind::Settings);
    ASSERT_TRUE(status) << status.why;
    EXPECT_NE(status.bytes.find("Name:"), std::string::npos);

    EXPECT_EQ(eng::ReadRegularFile(dir.Path() / "none", FileKind::Settings).fault,
              FileFault::Missing);
    fs::create_symlink(dir.Path() / "gone", dir.Path() / "dangling");
    EXPECT_EQ(eng::ReadRegularFile(dir.Path() / "dangling", FileKind::Settings).fault,
              FileFault::Missing);
    // The store's check opens nothing: a FIFO is told apart without blocking.
    MakeFifo(dir.Path() / "fifo");
    EXPECT_EQ(eng::CheckRegularFile(dir.Path() / "fifo").fault, FileFault::NotRegular);
    EXPECT_EQ(eng::CheckRegularFile(p).fault, FileFault::None);
    EXPECT_EQ(eng::CheckRegularFile(dir.Path() / "none").fault, FileFault::Missing);
}

class HostileDataFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        mOldAssets = eng::Resources::AssetsRoot();
        eng::Paths::SetDataRoot(mDir.Path());
    }
    void TearDown() override {
        eng::Paths::ResetOverrides();
        eng::Resources::SetAssetsRoot(mOldAssets);
        eng::RemoteSettings::Clear();
    }
    test::TempDir mDir;
    fs::path mOldAssets;
};

// Files of the data folder: a line naming the file and what it is, then the defaults.
TEST_F(HostileDataFolderTest, DataFilesThatAreNoFilesAreLoggedAndTheDefaultsUsed) {
    using crumble::desktop::DesktopSettings;
    using crumble::desktop::NotificationSchedule;
    struct Reader {
        const char* name;
        std::function<void()> read;
    };
    const std::vector<Reader> readers = {
        {"native_settings.json",
         [] {
             auto s = DesktopSettings::Load();
             EXPECT_EQ(s.packageId, DesktopSettings().packageId);
         }},
        {"notifications.json", [] { EXPECT_TRUE(NotificationSchedule::Read().empty()); }},
    };
    for (auto& reader : readers) {
        for (auto& c : Cases(FileKind::Settings)) {
            SCOPED_TRACE(std::string(reader.name) + " as a " + c.what);
            auto file = eng::Paths::PersistentDataDir() / reader.name;
            fs::create_directories(file.parent_path());
            fs::remove_all(file);
            c.make(file);
            eng::LogCapture log;
            reader.read();
            EXPECT_TRUE(log.Contains(reader.name) && log.Contains(c.why))
                << (log.Lines().empty() ? "(no line)" : log.Lines().back());
        }
    }
}

TEST_F(HostileDataFolderTest, AStoreFileThatIsNoFileKeepsTheRunInMemory) {
    for (auto& c : Cases(FileKind::Settings)) {
        if (c.fault == FileFault::TooLarge) continue;  // a big store is still a store
        SCOPED_TRACE(std::string("prefs.sqlite as a ") + c.what);
        test::TempDir dir;
        auto file = dir.Path() / eng::SqlitePreferenceStore::FILE_NAME;
        c.make(file);
        eng::LogCapture log;
        eng::SqlitePreferenceStore store(file);
        EXPECT_FALSE(store.IsPersistent());
        EXPECT_TRUE(log.Contains(c.why)) << (log.Lines().empty() ? "" : log.Lines().front());
        store.Set("StageLevel", 6);
        EXPECT_EQ(std::get<int32_t>(*store.Get("StageLevel")), 6);
    }
    // A FIFO beside the store, where SQLite opens its log.
    test::TempDir dir;
    auto file = dir.Path() / eng::SqlitePreferenceStore::FILE_NAME;
    ASSERT_EQ(mkfifo((file.string() + "-wal").c_str(), 0600), 0);
    eng::LogCapture log;
    eng::SqlitePreferenceStore store(file);
    EXPECT_FALSE(store.IsPersistent());
    EXPECT_TRUE(log.Contains("prefs.sqlite-wal is a FIFO"));
}

TEST_F(HostileDataFolderTest, ARemoteSettingsLinkLoopIsLoggedAsOne) {
    auto loop = mDir.Path() / "remote.json";
    fs::create_symlink(loop, loop);
    eng::LogCapture log;
    EXPECT_FALSE(eng::RemoteSettings::LoadFile(loop));
    EXPECT_TRUE(log.Contains("link loop")) << log.Lines().front();
    EXPECT_FALSE(log.Contains("no file"));
}

// Files named on the command line: exit status 2 with the flag named, before anything runs.
TEST(HostileCommandLineFilesTest, ScriptAndCertificateFilesThatAreNoFilesExitWithStatusTwo) {
    ASSERT_TRUE(fs::exists(test::GameBinary()));
    for (const char* flag : {"--script", "--ca-file"}) {
        for (auto& c :
             Cases(std::string(flag) == "--script" ? FileKind::Script : FileKind::Settings)) {
            SCOPED_TRACE(std::string(flag) + " " + c.what);
            test::TempDir dir;
            auto path = dir.Path() / "file";
            c.make(path);
            auto o = test::RunGameBinary("--headless --frames 2 --data-dir '" +
                                         (dir.Path() / "data").string() + "' " + flag + " '" +
                                         path.string() + "'");
            EXPECT_EQ(o.status, 2) << o.output;
            EXPECT_NE(o.output.find(flag), std::string::npos) << o.output;
            EXPECT_NE(o.output.find(c.why), std::string::npos) << o.output;
        }
    }
}

}  // namespace

namespace {

// The shipped assets under `root`, every file linked, except the one at `rel` (a path
// under assets/), which holds `bytes`.
void AssetsReplacing(const fs::path& root, const fs::path& rel, const std::string& bytes) {
    fs::path from = fs::path(CRUMBLE_SOURCE_DIR) / "assets", to = root;
    for (auto part = rel.begin(); part != rel.end(); ++part) {
        fs::create_directories(to);
        for (auto& e : fs::directory_iterator(from))
            if (e.path().filename() != *part)
                fs::create_symlink(e.path(), to / e.path().filename());
        from /= *part;
        to /= *part;
    }
    std::ofstream(to, std::ios::binary) << bytes;
}

std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The music a windowed start plays at once: the fuzzer's broken file used to abort it
// inside the decoder (free of a bad pointer). Now the game starts, silent, and says why.
TEST(HostileMediaTest, ABrokenMusicFileIsLoggedAndTheWindowedGameRunsOn) {
    test::TempDir dir;
    AssetsReplacing(dir.Path() / "assets", "Resources/Audio/bgm01.ogg",
                    ReadBytes(fs::path(CRUMBLE_SOURCE_DIR) /
                              "tests/engine/audio/data/Resources/Audio/broken_vorbis.ogg"));
    auto o = test::RunGameBinary("--seconds 2 -v --assets '" + (dir.Path() / "assets").string() +
                                 "' --data-dir '" + (dir.Path() / "data").string() + "'");
    EXPECT_EQ(o.status, 3) << o.output;
    EXPECT_NE(o.output.find("Audio clip 'Audio/bgm01': not a readable Ogg Vorbis stream"),
              std::string::npos)
        << o.output;
}

// The tables the game reads at once: one that is empty or no table at all is a broken asset
// (status 3), said in one line without -v; before, the run passed with warnings under -v.
TEST(HostileMediaTest, AnEmptyOrGarbageTableFailsTheRunWithOneLine) {
    struct Case {
        const char* table;
        std::string text;
        const char* line;
    };
    const std::vector<Case> cases = {
        {"StringTemplate", "", "Table StringTemplate is empty"},
        {"StringTemplate", "\x89PNG\r\n\x1a\n\x00\x00garbage, no cells at all\n",
         "Table StringTemplate has no row with its"},
        {"LevelTemplate", " \n", "Table LevelTemplate is empty"},
        {"LevelTemplate", "1%-%2%-%3", "Table LevelTemplate has no row with its"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(c.table) + ": " + c.line);
        test::TempDir dir;
        AssetsReplacing(dir.Path() / "assets",
                        fs::path("Resources") / (std::string(c.table) + ".txt"), c.text);
        auto o = test::RunGameBinary("--headless --seconds 3 --language english --assets '" +
                                     (dir.Path() / "assets").string() + "' --data-dir '" +
                                     (dir.Path() / "data").string() + "'");
        EXPECT_EQ(o.status, 3) << o.output;
        EXPECT_NE(o.output.find(std::string("the first: ") + c.line), std::string::npos)
            << o.output;
    }
}

}  // namespace
