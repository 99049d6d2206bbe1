#pragma once
// Simulated ads of the desktop native side. A shown ad covers the screen with an overlay
// ("Ad", a countdown and a close button) for a few seconds of real time (the manual clock
// of a headless run: the same timeline). Every ad sends show, then for a rewarded video its
// verdict (paid when watched to the end, failed when closed early), then hide, as messages
// to the application root.

#include <string>

#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "native/desktop/DesktopSettings.h"

namespace eng {
class Text;
}

namespace crumble::desktop {

class AdSimulator {
public:
    enum class Kind { Interstitial, StaticInterstitial, Rewarded };

    // Starts showing an ad (one at a time: a request while one shows closes with it).
    void Show(Kind kind, const std::string& tag, const DesktopSettings& settings);
    // The player pressed close.
    void Close();
    // Advances the ad on screen; call once per frame.
    void Tick();
    // Forgets any ad (a new engine: a new run).
    void Reset();

    bool Showing() const { return mActive; }
    // Seconds left on the countdown.
    float Remaining() const;

private:
    void Finish(bool watchedToEnd);
    void BuildOverlay();
    static void Post(const char* method, const std::string& tag);

    bool mActive = false;
    bool mShowSent = false;
    bool mCloseRequested = false;
    Kind mKind = Kind::Interstitial;
    std::string mTag;
    double mStart = 0;
    float mSeconds = 5;
    float mCloseAfter = -1;
    eng::Handle<eng::SceneObject> mOverlay;
    eng::Handle<eng::Text> mCountdown;
};

}  // namespace crumble::desktop
