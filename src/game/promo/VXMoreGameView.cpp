/*
 * Fills a panel made from a template with one promoted game and reacts to taps on it.
 * SetInformation finds the template's children by name, connects the buttons and reports the panel
 * as shown; OnClick and OnClose then use the page and name it stored. LastMoreGameView ties the
 * panel to VXMoreGame, which shows no second panel while that handle points to a live one.
 */
#include "game/promo/VXMoreGameView.h"

#include <nlohmann/json.hpp>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/AppInfo.h"
#include "engine/ui/Button.h"
#include "engine/ui/GifPlayer.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "game/core/GameApplication.h"
#include "game/promo/VXMoreGame.h"
#include "game/services/VXUtils.h"

namespace crumble::VX {

ENG_REGISTER_COMPONENT(VXMoreGameView);

eng::Handle<VXMoreGameView> VXMoreGameView::LastMoreGameView;

namespace {
// Our builds are never web builds: pages open with the system.
constexpr bool WEB_BUILD = false;

// Looks up a required part and logs when it is absent; the caller still has to test for null and
// stop. `what` serves only the log text.
template <class T>
T* Part(eng::SceneObject* root, const char* name, const char* what) {
    T* c = VXUtils::FindComponent<T>(root, name);
    if (!c)
        eng::Log::Error(
            "more games panel '{}': no \"{}\" with a {}; the panel stays unfilled from here",
            root->Name(), name, what);
    return c;
}
}  // namespace

void VXMoreGameView::OnCreate() {
    LastMoreGameView = this;
}

void VXMoreGameView::OnDestroy() {
    // Cleared only if it still points here, so an older panel that is destroyed late does not wipe
    // out the record of a newer one.
    if (LastMoreGameView.Get() == this) LastMoreGameView.Reset();
}

// Works from top to bottom and stops at the first required part that is missing, keeping what was
// done before. The "ShowMoreGame" event at the end is therefore sent only for a panel that was
// filled completely.
void VXMoreGameView::SetInformation(const std::string& gifPath, const std::string& name,
                                    const std::string& title, const std::string& buttonText,
                                    const std::string& url) {
    eng::SceneObject* root = Owner();
    auto* player = Part<eng::GifPlayer>(root, "GifPlay", "GIF player");
    if (!player) return;
    auto* image = player->Owner()->GetComponent<eng::RawImage>();
    if (!image) {
        eng::Log::Error("more games panel '{}': \"GifPlay\" has no raw image", root->Name());
        return;
    }
    // The path and autoPlay are assigned before Init so that it already finds them in place.
    player->path = gifPath;
    player->autoPlay = true;
    player->Init();
    image->SetColor({1, 1, 1, 1});
    // Stored before the click handlers are connected, so a tap cannot arrive while the page is
    // still unset.
    mUrl = url;

    auto* play = Part<eng::Button>(root, "Play", "button");
    if (!play) return;
    play->onClick.Subscribe(this, &VXMoreGameView::OnClick);
    auto* rootButton = root->GetComponent<eng::Button>();
    if (!rootButton) {
        eng::Log::Error("more games panel '{}': no button on the panel itself", root->Name());
        return;
    }
    // A tap on the panel's own button does the same as the play button. "Close" below is looked up
    // without Part, so a template lacking it is still filled and nothing is logged.
    rootButton->onClick.Subscribe(this, &VXMoreGameView::OnClick);
    // The close button is ours: a panel the player cannot dismiss would cover the screen.
    if (auto* close = VXUtils::FindComponent<eng::Button>(root, "Close"))
        close->onClick.Subscribe(this, &VXMoreGameView::OnClose);

    auto* nameText = Part<eng::Text>(root, "Name", "text");
    if (!nameText) return;
    nameText->SetText(name);
    auto* titleText = Part<eng::Text>(root, "Title", "text");
    if (!titleText) return;
    titleText->SetText(title);
    auto* playText = Part<eng::Text>(root, "PlayText", "text");
    if (!playText) return;
    playText->SetText(buttonText);

    mMoregameName = name;
    GameApplication::Instance()->EngineAnalyticsCustom("ShowMoreGame", "Name", mMoregameName);
}

namespace {
// The page comes from the downloaded manifest: only a web or store address goes to the opener,
// never a local file or something the opener could read as one of its own options.
bool IsOpenablePage(const std::string& url) {
    for (const char* scheme : {"https://", "http://", "market://"})
        if (url.rfind(scheme, 0) == 0) return true;
    return false;
}
}  // namespace

void VXMoreGameView::OnClick() {
    // Sent before the address is checked, so a tap is counted even when no page opens.
    GameApplication::Instance()->EngineAnalyticsCustom("ClickMoreGame", "Name", mMoregameName);
    if (!IsOpenablePage(mUrl)) {
        eng::Log::Warn(
            "more games: '{}' has a page that is not a web or store address ('{}'); nothing opened",
            mMoregameName, mUrl);
        return;
    }
    // Outside a template the branch not taken is still compiled, so OnMiniMoreGameClick has to
    // exist with this signature even while WEB_BUILD is false.
    if constexpr (WEB_BUILD)
        GameApplication::Instance()->OnMiniMoreGameClick(mUrl);
    else
        eng::AppInfo::OpenURL(mUrl);
}

// The event goes out first because it reads mMoregameName from the object about to be destroyed.
// OnDestroy then clears LastMoreGameView, after which CanShow can be true again.
void VXMoreGameView::OnClose() {
    GameApplication::Instance()->EngineAnalyticsCustom("CloseMoreGame", "Name", mMoregameName);
    eng::Destroy(Owner());
}

void VXMoreGameView::DumpState(nlohmann::json& out) const {
    out["name"] = mMoregameName;
    out["url"] = mUrl;
}

}  // namespace crumble::VX
