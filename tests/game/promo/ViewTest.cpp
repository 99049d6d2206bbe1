// The more-games panel: what it shows, what it reports on both analytics routes (the
// engine's service and the native side), one panel at a time.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "PromoWorld.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GifPlayer.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "game/promo/VXMoreGameView.h"
#include "game/services/VXUtils.h"

using crumble::VX::VXMoreGameView;
using crumble::VX::VXUtils;
using namespace promotest;

namespace {

class MoreGameViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        a = p.ServeGif("a.gif", 4);
        b = p.ServeGif("b.gif", 2);
        eng::AppInfo::SetUrlOpener([this](const std::string& url) { opened.push_back(url); });
    }
    // The opener is process-wide and holds this fixture: later tests must not reach it.
    void TearDown() override { eng::AppInfo::SetUrlOpener(nullptr); }
    // Fetches a manifest of two entries with the given priorities and waits for both previews.
    VXMoreGame* Ready(int priorityA, int priorityB,
                      const std::string& urlA = "https://store.example.com/alpha") {
        nlohmann::json info = nlohmann::json::array();
        info.push_back({{"name", "Alpha"},
                        {"title", "First game"},
                        {"buttonText", "GO"},
                        {"gif", p.GifUrl("a.gif")},
                        {"gifFileName", "a.gif"},
                        {"gifHash", Md5Hex(a)},
                        {"url", urlA},
                        {"priority", priorityA}});
        info.push_back({{"name", "Beta"},
                        {"title", "Second game"},
                        {"buttonText", "PLAY"},
                        {"gif", p.GifUrl("b.gif")},
                        {"gifFileName", "b.gif"},
                        {"gifHash", Md5Hex(b)},
                        {"url", "https://store.example.com/beta"},
                        {"priority", priorityB}});
        p.ServeManifest(nlohmann::json{{"info", info}}.dump());
        auto* more = VXMoreGame::Instance();
        more->Fetch();
        EXPECT_TRUE(p.RunUntil([&] { return p.Settled(more); }));
        canvas = eng::SceneObject::Create("Canvas");
        canvas->AddComponent<eng::Canvas>();
        return more;
    }
    std::vector<std::string> Events(const std::string& name) const {
        std::vector<std::string> out;
        for (auto& e : p.world.analytics->Events())
            if (e.name == name) out.push_back(eng::ToJson(e.params).dump());
        return out;
    }
    std::vector<std::string> NativeEvents(const std::string& name) const {
        std::vector<std::string> out;
        for (auto& c : p.world.bridge->CallsTo("AnalyticsCustom"))
            if (c.args[0] == eng::JValue(name))
                out.push_back(c.args[1].AsString().value_or("<null>"));
        return out;
    }

    PromoWorld p;
    std::vector<std::uint8_t> a, b;
    std::vector<std::string> opened;
    eng::SceneObject* canvas = nullptr;
};

}  // namespace

TEST_F(MoreGameViewTest, ShowFillsThePanelAndReportsOnceOnBothRoutes) {
    auto* more = Ready(0, 1);  // only Beta can be drawn
    auto* view = more->Show(canvas);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(VXMoreGameView::LastMoreGameView.Get(), view);
    EXPECT_EQ(view->Owner()->Parent(), canvas);
    auto text = [&](const char* name) {
        return VXUtils::FindComponent<eng::Text>(view->Owner(), name)->GetText();
    };
    EXPECT_EQ(text("Name"), "Beta");
    EXPECT_EQ(text("Title"), "Second game");
    EXPECT_EQ(text("PlayText"), "PLAY");
    auto* player = VXUtils::FindComponent<eng::GifPlayer>(view->Owner(), "GifPlay");
    EXPECT_EQ(player->path, (p.cache / "b.gif").string());
    EXPECT_EQ(player->Owner()->GetComponent<eng::RawImage>()->Color(), glm::vec4(1));
    ASSERT_TRUE(p.RunUntil([&] { return player->GetState() != eng::GifPlayer::State::Loading; }));
    EXPECT_EQ(player->GetState(), eng::GifPlayer::State::Ready);
    EXPECT_EQ(player->FrameCount(), 2);

    EXPECT_EQ(Events("ShowMoreGame"), (std::vector<std::string>{R"({"Name":"Beta"})"}));
    EXPECT_EQ(NativeEvents("ShowMoreGame"), (std::vector<std::string>{"Name,Beta"}));
}

TEST_F(MoreGameViewTest, EveryTapReportsAndOpensTheCloseButtonReportsAndCloses) {
    auto* more = Ready(1, 0);
    auto* view = more->Show(canvas);
    ASSERT_NE(view, nullptr);
    auto* play = VXUtils::FindComponent<eng::Button>(view->Owner(), "Play");
    play->Click();
    view->Owner()->GetComponent<eng::Button>()->Click();  // a tap anywhere on the card
    EXPECT_EQ(Events("ClickMoreGame"), (std::vector<std::string>(2, R"({"Name":"Alpha"})")));
    EXPECT_EQ(NativeEvents("ClickMoreGame"), (std::vector<std::string>(2, "Name,Alpha")));
    EXPECT_EQ(opened, (std::vector<std::string>(2, "https://store.example.com/alpha")));
    EXPECT_FALSE(more->CanShow()) << "a panel is up";
    EXPECT_EQ(more->Show(canvas), nullptr);

    VXUtils::FindComponent<eng::Button>(view->Owner(), "Close")->Click();
    EXPECT_EQ(Events("CloseMoreGame"), (std::vector<std::string>{R"({"Name":"Alpha"})"}));
    EXPECT_EQ(NativeEvents("CloseMoreGame"), (std::vector<std::string>{"Name,Alpha"}));
    p.world.Frame();
    EXPECT_FALSE(VXMoreGameView::LastMoreGameView.Get());
    EXPECT_TRUE(more->CanShow());
    EXPECT_EQ(opened.size(), 2u) << "closing opens nothing";
}

TEST_F(MoreGameViewTest, HideEmptiesTheRegisterAndBothZeroPrioritiesShowTheFirst) {
    auto* more = Ready(0, 0);
    for (int round = 0; round < 3; ++round) {
        auto* view = more->Show(canvas);
        ASSERT_NE(view, nullptr) << round;
        EXPECT_EQ(view->MoregameName(), "Alpha") << "no entry wins a draw: the manifest's first";
        EXPECT_FALSE(more->CanShow());
        more->Hide();
        p.world.Frame();
        EXPECT_FALSE(VXMoreGameView::LastMoreGameView.Get());
        EXPECT_TRUE(more->CanShow());
    }
    more->Hide();  // nothing to hide: nothing happens
}

TEST_F(MoreGameViewTest, PrioritiesOneAndThreeAreDrawnOneAndThreeTimesInFour) {
    auto* more = Ready(1, 3);
    int beta = 0;
    const int N = 400;
    for (int i = 0; i < N; ++i) {
        auto* view = more->Show(canvas);
        ASSERT_NE(view, nullptr);
        beta += view->MoregameName() == "Beta";
        more->Hide();
        p.world.Frame();
    }
    // Three in four, within five standard deviations (about 0.11 of N).
    EXPECT_NEAR(beta, N * 3 / 4, 5 * std::sqrt(N * 0.75 * 0.25));
}

TEST_F(MoreGameViewTest, ATemplateWithoutItsNamedPartsStopsFillingAndIsLogged) {
    auto* more = Ready(1, 1);
    std::vector<std::string> errors;
    int sink = eng::Log::AddSink([&](eng::LogLevel l, std::string_view t) {
        if (l == eng::LogLevel::Error) errors.emplace_back(t);
    });
    auto* view = more->Show("Entities/Prefabs/UI/Image", canvas);
    eng::Log::RemoveSink(sink);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("GifPlay"), std::string::npos) << errors[0];
    EXPECT_TRUE(Events("ShowMoreGame").empty()) << "the remaining steps do not run";
}

TEST_F(MoreGameViewTest, APageThatIsNoWebOrStoreAddressIsReportedButNotOpened) {
    for (const char* url : {"file:///etc/passwd", "--help", "javascript:alert(1)", ""}) {
        opened.clear();
        auto* more = Ready(1, 0, url);
        auto* view = more->Show(canvas);
        ASSERT_NE(view, nullptr) << url;
        VXUtils::FindComponent<eng::Button>(view->Owner(), "Play")->Click();
        EXPECT_TRUE(opened.empty()) << url;
        VXUtils::FindComponent<eng::Button>(view->Owner(), "Close")->Click();
        p.world.Frame();
    }
    EXPECT_EQ(Events("ClickMoreGame").size(), 4u) << "the tap is still reported";
}
