#pragma once
// The result panel: lights the earned stars, and offers next and retry; both reload the
// level scene through the loading screen. Showing a score reports the level result to
// analytics and pays the stars' coins (through GameManager, once per result): they fly from
// the lit stars to the panel's counter. "x2" offers a rewarded video that pays them once
// more; it shows only while a video is ready. Next first shows the paced level-end
// interstitial.
//
// A score of one star or more is a win: the panel cheers, the success haptic plays and the
// win is kept at once (the stored stage moves past the level, so a player who closes the app
// here opens the next level); NEXT then only loads it, and RETRY plays the won level again.
// No star is a loss: the fail heading, the fail haptic; NEXT moves past the level, RETRY
// replays the stage.

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/ui/CoinFlight.h"

namespace eng {
class Button;
class Image;
class Text;
}  // namespace eng

namespace crumble {

class WinPanel : public eng::Component {
    ENG_COMPONENT(WinPanel)
public:
    // Seconds a coin flies before it reaches the counter.
    static constexpr float FLIGHT_SECONDS = 0.75f;
    // Seconds between checks whether a video is ready for "x2" (a call to the phone's side).
    static constexpr float VIDEO_POLL_SECONDS = 1.0f;

    std::vector<eng::Ref<eng::Image>> mStarImageList;  // hidden until earned, list order
    eng::Ref<eng::Button> mNextBtn;
    eng::Ref<eng::Button> mRetryBtn;
    // The heading says how the level went: failTitle (when set) for no star, the scene's
    // heading for a win; until a score is shown it is left blank. The message (ShowSaved)
    // reads failMessage with nobody saved, else savedMessage with {0} the figures saved and
    // {1} all of them, when set. All three are string-table keys ("@result:fail_title"), so
    // the panel speaks the player's language.
    eng::Ref<eng::Text> mTitleText;
    eng::Ref<eng::Text> mMessageText;
    std::string failTitle;
    std::string failMessage;
    std::string savedMessage;
    // The coin flight from the lit stars to the counter (optional).
    eng::Ref<CoinFlight> mCoinFlight;
    // "x2" (optional).
    eng::Ref<eng::Button> mDoubleBtn;

    // Lights `score` stars, shows the panel and reports the result.
    void ShowWithScore(int score);
    // Shows the panel without stars.
    void Show();
    // Lights `score` stars on a shown panel and reports the result.
    void UpdateScore(int score);
    // Words the message for `saved` of `total` figures alive.
    void ShowSaved(int saved, int total);
    // Whether the panel is up (its entrance plays once, however often it is shown).
    bool IsShown() const;

    // Star images lit so far.
    int StarsOn() const;
    // Results reported to analytics by this panel.
    int Reports() const { return mReports; }

    void OnNextClick();
    void OnRetryClick();
    void OnDoubleClick();
    // Seconds from lighting `stars` until their coins have landed.
    static float CoinsLandAfter(int stars);

    void Reflect(eng::FieldVisitor& v) override;
    void DumpState(nlohmann::json& out) const override;

protected:
    void OnCreate() override;
    void OnDestroy() override;
    void OnUpdate() override;

private:
    void OpenResult();
    // Pays the lit stars' coins (what is not paid yet) and sends them flying.
    void PayStars();
    void LightStars(int score);
    // What a shown score means: the heading, the win kept, the haptic.
    void Conclude(int score);
    // Coins fly from the lit stars after `delay` seconds.
    void FlyCoins(float delay);
    // Shows "x2" while its offer is open and (asking the phone when `ask`) a video is ready.
    void RefreshDoubleButton(bool ask);
    void PopIn();
    bool mLeaving = false;
    int mResult = 0;  // GameManager's id of this panel's result; 0 until shown
    int mReports = 0;
    float mNextVideoPoll = 0;  // seconds until "x2" asks whether a video is ready
    bool mFelt = false;        // the result's haptic has played
    std::string mSceneTitle;   // the heading as the scene set it (in the player's language)
    bool mTitleKept = false;
};

}  // namespace crumble
