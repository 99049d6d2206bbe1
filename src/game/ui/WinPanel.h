#pragma once
// The result panel: lights the earned stars, and offers next and retry; both reload the
// level scene through the loading screen. Showing a score reports the level result to
// analytics and pays the stars' coins (through GameManager, once per result); next first
// shows the paced level-end interstitial.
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

namespace eng {
class Button;
class Image;
class Text;
}  // namespace eng

namespace crumble {

class WinPanel : public eng::Component {
    ENG_COMPONENT(WinPanel)
public:
    // Seconds from the result until its coins reach the counter.
    static constexpr float COINS_LAND_AFTER = 1.6f;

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

    void Reflect(eng::FieldVisitor& v) override;
    void DumpState(nlohmann::json& out) const override;

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    void OpenResult();
    void PayStars(int score);
    void LightStars(int score);
    // What a shown score means: the heading, the win kept, the haptic.
    void Conclude(int score);
    void PopIn();
    bool mLeaving = false;
    int mResult = 0;  // GameManager's id of this panel's result; 0 until shown
    int mReports = 0;
    bool mFelt = false;       // the result's haptic has played
    std::string mSceneTitle;  // the heading as the scene set it (in the player's language)
    bool mTitleKept = false;
};

}  // namespace crumble
