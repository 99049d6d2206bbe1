// Reading resources ahead: on loading threads, into the cache, held through a release; and a
// scene load that builds from what its fields named and from what it loaded the last times.

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/data/ResourcePreload.h"
#include "engine/data/Resources.h"
#include "engine/data/Template.h"
#include "engine/scene/SceneManager.h"

using namespace eng;

namespace {

// A resource that notes which thread read each of its files. A file "more X" names X too.
struct Probe {
    static constexpr bool LOADS_OFF_THREAD = true;
    static std::vector<std::string> Extensions() { return {".probe"}; }
    std::string more;

    struct Read {
        std::string path;
        bool onMainThread;
    };
    static std::mutex& Mutex() {
        static std::mutex m;
        return m;
    }
    static std::vector<Read>& Reads() {
        static std::vector<Read> r;
        return r;
    }
    static std::thread::id& MainThread() {
        static std::thread::id id;
        return id;
    }
    static std::vector<Read> ReadsOf(const std::string& path) {
        std::lock_guard lock(Mutex());
        std::vector<Read> out;
        for (auto& r : Reads())
            if (r.path == path) out.push_back(r);
        return out;
    }

    static std::shared_ptr<Probe> LoadFile(const std::filesystem::path& file,
                                           const std::string& path) {
        {
            std::lock_guard lock(Mutex());
            Reads().push_back({path, std::this_thread::get_id() == MainThread()});
        }
        auto p = std::make_shared<Probe>();
        auto text = Resources::ReadFile(file).value_or("");
        if (text.rfind("more ", 0) == 0) p->more = text.substr(5, text.find('\n') - 5);
        return p;
    }
    static void AddPreloads(const Probe& p, std::vector<ResourceRequest>& more) {
        if (!p.more.empty()) more.push_back(Resources::Request<Probe>(p.more));
    }
};

// Loads the probe its file names, and one that code picks (sCodeProbe) when it is created.
class ProbeUser : public Component {
    ENG_COMPONENT(ProbeUser)
public:
    static inline std::string sCodeProbe;
    std::string probe;
    std::shared_ptr<Probe> held[2];
    void Reflect(FieldVisitor& v) override { v.Field("probe", probe); }
    void OnCreate() override {
        held[0] = Resources::Load<Probe>(probe);
        if (!sCodeProbe.empty()) held[1] = Resources::Load<Probe>(sCodeProbe);
    }
};
ENG_REGISTER_COMPONENT(ProbeUser);
ENG_REGISTER_PRELOAD(ProbeUser, [](const nlohmann::json& fields,
                                   std::vector<ResourceRequest>& out) {
    if (fields.contains("probe"))
        out.push_back(Resources::Request<Probe>(fields["probe"].get<std::string>()));
});

class ReadAheadTest : public ::testing::Test {
protected:
    ReadAheadTest() : engine(Config()) {
        Probe::MainThread() = std::this_thread::get_id();
        Probe::Reads().clear();
        ProbeUser::sCodeProbe.clear();
    }
    ~ReadAheadTest() override {
        Probe::Reads().clear();
        ProbeUser::sCodeProbe.clear();
    }
    static EngineConfig Config() {
        EngineConfig c;
        c.assetsDir = CRUMBLE_TEST_DATA;
        return c;
    }
    // An asynchronous load: the frame that parses, then the frame that builds.
    void LoadAsync(const std::string& scene) {
        ASSERT_TRUE(engine.Scenes().LoadSceneAsync(scene));
        engine.Step(1.0 / 60);
        engine.Step(1.0 / 60);
        ASSERT_EQ(engine.Scenes().ActiveSceneName(), scene);
    }
    // Leaves the scene and lets the cache go, as the loading screen does between levels.
    void LeaveAndRelease() {
        engine.Scenes().LoadScene("Extra");
        engine.Step(1.0 / 60);
        engine.Step(1.0 / 60);
        Resources::ReleaseUnused();
    }
    static bool ReadOnceOffTheMainThread(const std::string& path) {
        auto reads = Probe::ReadsOf(path);
        return reads.size() == 1 && !reads[0].onMainThread;
    }
    Engine engine;
};

}  // namespace

TEST_F(ReadAheadTest, LoadingThreadsReadEachResourceOnceFollowWhatItNamesAndHoldItThroughARelease) {
    LogCapture log;
    {
        ResourcePreload preload(
            {Resources::Request<Probe>("Probe/A"), Resources::Request<Probe>("Probe/Chain"),
             Resources::Request<Probe>("Probe/A"), Resources::Request<Probe>("Probe/Missing")},
            3);
        preload.Wait();
        EXPECT_TRUE(preload.Done());
        EXPECT_EQ(preload.HeldCount(), 3u)
            << "A, Chain and the C that Chain names; nothing for Missing";
        EXPECT_TRUE(ReadOnceOffTheMainThread("Probe/A"));
        EXPECT_TRUE(ReadOnceOffTheMainThread("Probe/Chain"));
        EXPECT_TRUE(ReadOnceOffTheMainThread("Probe/C"));

        Resources::ReleaseUnused();
        EXPECT_TRUE(Resources::Load<Probe>("Probe/C"));
        EXPECT_EQ(Probe::ReadsOf("Probe/C").size(), 1u)
            << "held through the release, not read again";
    }
    EXPECT_TRUE(log.Lines().empty())
        << "a missing file is for its real use to report: " << log.Lines().front();
    Resources::ReleaseUnused();
    Resources::Load<Probe>("Probe/C");
    EXPECT_EQ(Probe::ReadsOf("Probe/C").size(), 2u) << "let go once the read-ahead is dropped";

    // Dropped before it finishes: it stops and joins.
    {
        ResourcePreload abandoned(
            {Resources::Request<Probe>("Probe/B"), Resources::Request<Probe>("Probe/Chain")});
    }
}

TEST_F(ReadAheadTest, AnAsynchronousLoadBuildsFromWhatItsFieldsNameAndWhatItLoadedTheLastTwoTimes) {
    ProbeUser::sCodeProbe = "Probe/B";
    LoadAsync("ProbeScene");
    EXPECT_TRUE(ReadOnceOffTheMainThread("Probe/A")) << "named by a field: read ahead";
    ASSERT_EQ(Probe::ReadsOf("Probe/B").size(), 1u);
    EXPECT_TRUE(Probe::ReadsOf("Probe/B")[0].onMainThread) << "picked by code: nothing knew it yet";

    LeaveAndRelease();
    Probe::Reads().clear();
    ProbeUser::sCodeProbe = "Probe/C";
    LoadAsync("ProbeScene");
    EXPECT_TRUE(ReadOnceOffTheMainThread("Probe/A"));
    EXPECT_TRUE(ReadOnceOffTheMainThread("Probe/B"))
        << "what the scene loaded last time is read ahead";
    ASSERT_EQ(Probe::ReadsOf("Probe/C").size(), 1u);
    EXPECT_TRUE(Probe::ReadsOf("Probe/C")[0].onMainThread);

    // B was loaded only once of the last two times: no longer read ahead.
    std::vector<std::string> learned;
    // The recording covers the rest of the load frame and the whole frame after it.
    engine.Step(1.0 / 60);
    engine.Step(1.0 / 60);
    for (auto& r : engine.Scenes().LearnedLoads("ProbeScene")) learned.push_back(r.path);
    EXPECT_EQ(learned, std::vector<std::string>{"Probe/A"});
}

TEST_F(ReadAheadTest, ASceneReadAheadBeforeAReleaseIsBuiltWithoutReadingAgain) {
    ProbeUser::sCodeProbe.clear();
    ASSERT_TRUE(engine.Scenes().PreloadScene("ProbeScene"));
    EXPECT_FALSE(engine.Scenes().PreloadScene("NoSuchScene")) << "and the one before is dropped";
    ASSERT_TRUE(engine.Scenes().PreloadScene("ProbeScene"));
    engine.Step(1.0 / 60);
    Resources::ReleaseUnused();  // the loading screen's release, while the cover is up
    LoadAsync("ProbeScene");
    EXPECT_TRUE(ReadOnceOffTheMainThread("Probe/A"));
    EXPECT_NE(engine.FindObject("ProbeRoot"), nullptr);
}
