// The services lab's more-games button: the lab starts the fetch when it opens, and the
// button shows the panel once a preview is cached (the facade's page before that).

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "PromoWorld.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Button.h"
#include "game/promo/VXMoreGameView.h"
#include "game/ui/ServicesLab.h"

using crumble::VX::VXMoreGameView;
using namespace promotest;

TEST(MoreGameLab, TheButtonOpensThePageUntilAPreviewIsThereThenThePanel) {
    PromoWorld p;
    auto gif = p.ServeGif("lab.gif");
    p.ServeManifest(nlohmann::json{{"info",
                                    {{{"name", "Lab Game"},
                                      {"gif", p.GifUrl("lab.gif")},
                                      {"gifFileName", "lab.gif"},
                                      {"gifHash", Md5Hex(gif)},
                                      {"url", "https://store.example.com/lab"}}}}}
                        .dump());
    // The preview is missing on the server until the button has been tried once.
    p.server.Set("/gifs/lab.gif", {404, "", "text/plain"});

    ASSERT_TRUE(p.world.engine->Scenes().LoadSceneNow("GameScene"));
    p.world.Frame();
    auto* lab = p.world.engine->FindComponentsOfType<crumble::ServicesLab>().at(0);
    auto* more = VXMoreGame::Instance();
    EXPECT_NE(more->State(), crumble::VX::MoreGameState::none) << "the lab started the fetch";

    ASSERT_TRUE(p.RunUntil([&] {
        return more->State() == crumble::VX::MoreGameState::fetching && more->IsInvoking();
    }));
    lab->moreGamesButton->Click();
    EXPECT_EQ(p.world.bridge->CallsTo("MoreGameClick").size(), 1u) << "no preview yet: the page";
    EXPECT_FALSE(VXMoreGameView::LastMoreGameView.Get());

    p.server.Set("/gifs/lab.gif", {200, Text(gif), "image/gif"});
    ASSERT_TRUE(p.RunUntil([&] { return more->CanShow(); }, 30));
    lab->moreGamesButton->Click();
    auto* view = VXMoreGameView::LastMoreGameView.Get();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->MoregameName(), "Lab Game");
    EXPECT_EQ(view->Owner()->Parent()->Name(), "Canvas");
    EXPECT_EQ(lab->Status(), "More games: Lab Game.");
    lab->moreGamesButton->Click();
    EXPECT_EQ(lab->Status(), "More games: the panel is already up.");
    EXPECT_EQ(p.world.bridge->CallsTo("MoreGameClick").size(), 1u);
}
