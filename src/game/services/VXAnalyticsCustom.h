#pragma once
// A catalogue of standard analytics entry points. None of them reports anything in this
// game: they exist so that callers name their events in one vocabulary, and the one the
// result panel calls (LevelComplete) can be routed to a backend later in one place.

#include <string>

#include "game/services/VXApplication.h"

namespace crumble::VX {

class VXAnalyticsCustom {
public:
    static void AllLevelsComplete() {}
    static void ContentUnlocked(const AnalyticsMap& /*eventParams*/) {}
    static void ContentUnlocked(const std::string& /*contentName*/, int /*contentNumber*/) {}
    static void HighScoreUnlocked(const AnalyticsMap& /*eventParams*/) {}
    static void HighScoreUnlocked(const AnyValue& /*level*/, const AnyValue& /*score*/) {}
    static void HintUsage(const AnalyticsMap& /*eventParams*/) {}
    static void HintUsage(const AnyValue& /*level*/, const AnyValue& /*score*/,
                          int /*numLevelAttempts*/) {}
    static void InterstitalVideoClicked(const std::string& /*placement*/,
                                        const AnyValue& /*level*/) {}
    static void InterstitalVideoClicked(const AnalyticsMap& /*eventParams*/) {}
    static void InterstitialEnd(const AnalyticsMap& /*eventParams*/) {}
    static void InterstitialEnd(const std::string& /*placement*/, const AnyValue& /*level*/) {}
    static void InterstitialFailedToDisplay(const std::string& /*placement*/,
                                            const AnyValue& /*level*/) {}
    static void InterstitialFailedToDisplay(const AnalyticsMap& /*eventParams*/) {}
    static void InterstitialShowRequest(const AnalyticsMap& /*eventParams*/) {}
    static void InterstitialShowRequest(const std::string& /*placement*/,
                                        const AnyValue& /*level*/) {}
    static void InterstitialStart(const AnalyticsMap& /*eventParams*/) {}
    static void InterstitialStart(const std::string& /*placement*/, const AnyValue& /*level*/) {}
    static void LevelComplete(const AnalyticsMap& /*eventParams*/) {}
    static void LevelComplete(const AnyValue& /*level*/, const AnyValue& /*score*/) {}
    static void LevelFailed(const AnalyticsMap& /*eventParams*/) {}
    static void LevelFailed(const AnyValue& /*level*/, const AnyValue& /*score*/) {}
    static void LevelRestart(const AnalyticsMap& /*eventParams*/) {}
    static void LevelRestart(const AnyValue& /*level*/, const AnyValue& /*score*/) {}
    static void LevelSkipped(const AnalyticsMap& /*eventParams*/) {}
    static void LevelSkipped(const AnyValue& /*level*/, const AnyValue& /*score*/) {}
    static void LevelStarted(const AnyValue& /*level*/, const AnyValue& /*score*/) {}
    static void LevelStarted(const AnalyticsMap& /*eventParams*/) {}
    static void RewardVideoClicked(const AnalyticsMap& /*eventParams*/) {}
    static void RewardVideoClicked(const std::string& /*placement*/, const AnyValue& /*level*/) {}
    static void RewardVideoEnd(const std::string& /*placement*/, const AnyValue& /*level*/) {}
    static void RewardVideoEnd(const AnalyticsMap& /*eventParams*/) {}
    static void RewardVideoFailedToDisplay(const std::string& /*placement*/,
                                           const AnyValue& /*level*/) {}
    static void RewardVideoFailedToDisplay(const AnalyticsMap& /*eventParams*/) {}
    static void RewardVideoRewardReceived(const std::string& /*placement*/,
                                          const AnyValue& /*level*/) {}
    static void RewardVideoRewardReceived(const AnalyticsMap& /*eventParams*/) {}
    static void RewardVideoShowRequest(const std::string& /*placement*/,
                                       const AnyValue& /*level*/) {}
    static void RewardVideoShowRequest(const AnalyticsMap& /*eventParams*/) {}
    static void RewardVideoStart(const std::string& /*placement*/, const AnyValue& /*level*/) {}
    static void RewardVideoStart(const AnalyticsMap& /*eventParams*/) {}
    static void RoundComplete(const AnalyticsMap& /*eventParams*/) {}
    static void RoundComplete(const AnyValue& /*round*/, int /*wins*/, int /*loses*/) {}
    static void RoundStarted(const AnalyticsMap& /*eventParams*/) {}
    static void RoundStarted(const AnyValue& /*round*/, int /*wins*/, int /*loses*/) {}
    static void TrackSessions(int /*sessionCount*/, int /*level*/,
                              const std::string& /*testGroup*/) {}
    static void TutorialComplete(const AnalyticsMap& /*eventParams*/) {}
    static void TutorialComplete(const AnyValue& /*step*/) {}
    static void UpgradePurchase(const AnalyticsMap& /*eventParams*/) {}
    static void UpgradePurchase(const std::string& /*upgrade*/, int /*upgradeLevel*/,
                                int /*cost*/) {}
    static void AnalyticsCustom(const std::string& /*eventName*/,
                                const AnalyticsMap& /*parameters*/) {}
    static void AnalyticsCustom(const std::string& /*eventName*/) {}
};

}  // namespace crumble::VX
