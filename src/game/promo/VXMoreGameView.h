#pragma once
// The more-games panel: one promoted game with its animated preview ("GifPlay"), its name
// ("Name"), title ("Title") and a play button ("Play" with "PlayText"); a tap on the panel
// or the play button reports "ClickMoreGame" and opens the game's page, the close button
// ("Close") reports "CloseMoreGame" and takes the panel away. VXMoreGame::Show makes it and
// calls SetInformation once. At most one panel exists: LastMoreGameView holds it.

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace crumble::VX {

class VXMoreGameView : public eng::Component {
    ENG_COMPONENT(VXMoreGameView)
public:
    // The panel that exists now, if any (reads as none once it is destroyed).
    static eng::Handle<VXMoreGameView> LastMoreGameView;

    // Fills the panel and reports "ShowMoreGame". Stops at the first named part the
    // template lacks (logged).
    void SetInformation(const std::string& gifPath, const std::string& name,
                        const std::string& title, const std::string& buttonText,
                        const std::string& url);
    // A tap on the panel or its play button.
    void OnClick();
    // The close button: reports "CloseMoreGame", then destroys the panel.
    void OnClose();

    const std::string& Url() const { return mUrl; }
    const std::string& MoregameName() const { return mMoregameName; }

    static void ResetStatics() { LastMoreGameView.Reset(); }
    void DumpState(nlohmann::json& out) const override;

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    std::string mUrl;
    std::string mMoregameName;
};

}  // namespace crumble::VX
