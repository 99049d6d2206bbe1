package com.vudeve;

/**
 * The game's door to the phone: every static method here is called by the game over JNI, by
 * name and JNI signature, on the game's main thread. Each one hands the call to the
 * {@link Services} the activity installed and returns at once; outcomes (an ad shown or
 * closed, a share result, the notification permission) come back later through
 * {@link #SendMessage}. Keep names and parameter types exactly as they are: the game looks
 * them up by signature, and a changed type is a missing method to it.
 */
public final class UBridge {
    /** What carries the calls out: the activity's SDK glue on the phone, a recorder in tests. */
    public interface Services {
        /**
         * Runs the bridge method {@code method} with its arguments (Boolean, Integer, Long,
         * Float, String or null, in the method's order) and returns its answer (Boolean,
         * Integer or String for the methods that have one; ignored for void methods).
         */
        Object call(String method, Object[] args);
    }

    /** The object that the game's messages go to. */
    public static final String ROOT_OBJECT = "__vxapplication__";

    private static volatile Services sServices;

    private UBridge() {}

    /** Installs the services the calls go to (null: every call answers its default). */
    public static void setServices(Services services) {
        sServices = services;
    }

    /**
     * Sends the game one message: {@code method} on the scene object {@code object}, with one
     * string. Safe from any thread; the game runs it on its main thread at its next frame, in
     * the order sent.
     */
    public static void SendMessage(String object, String method, String arg) {
        nativeSendMessage(object, method, arg);
    }

    /** {@link #SendMessage} to the game's root object, where every callback of the bridge goes. */
    public static void SendToGame(String method, String arg) {
        nativeSendMessage(ROOT_OBJECT, method, arg);
    }

    private static native void nativeSendMessage(String object, String method, String arg);

    private static Object call(String method, Object... args) {
        Services s = sServices;
        return s == null ? null : s.call(method, args);
    }

    private static boolean callBoolean(String method, Object... args) {
        Object r = call(method, args);
        return r instanceof Boolean && (Boolean) r;
    }

    private static int callInt(String method, int fallback, Object... args) {
        Object r = call(method, args);
        return r instanceof Integer ? (Integer) r : fallback;
    }

    private static String callString(String method, Object... args) {
        Object r = call(method, args);
        return r instanceof String ? (String) r : null;
    }

    // ---- ads ----
    public static void ShowBanner(boolean isTop, String tag) { call("ShowBanner", isTop, tag); }
    public static void HideBanner() { call("HideBanner"); }
    public static boolean IsInterstitialAdAvailableForTag(String tag) { return callBoolean("IsInterstitialAdAvailableForTag", tag); }
    public static void ShowInterstitialAdForTag(String tag) { call("ShowInterstitialAdForTag", tag); }
    public static boolean IsStaticInterstitialAdAvailableForTag(String tag) { return callBoolean("IsStaticInterstitialAdAvailableForTag", tag); }
    public static void ShowStaticInterstitialAdForTag(String tag) { call("ShowStaticInterstitialAdForTag", tag); }
    public static boolean IsIncentivizedAdAvailableForTag(String tag) { return callBoolean("IsIncentivizedAdAvailableForTag", tag); }
    public static void ShowIncentivizedAdForTag(String tag) { call("ShowIncentivizedAdForTag", tag); }
    public static void ShowGifAds(int x, int y, int rotate, float scale) { call("ShowGifAds", x, y, rotate, scale); }
    public static void HideGifAds() { call("HideGifAds"); }

    // ---- pages, sharing, device ----
    public static void SendEmail(String subject, String recipients, String emailBody) { call("SendEmail", subject, recipients, emailBody); }
    public static void QuitApp() { call("QuitApp"); }
    public static void RateByUrl() { call("RateByUrl"); }
    public static void TapticImpact(int type) { call("TapticImpact", type); }
    public static void Share(String imagePath) { call("Share", imagePath); }
    public static void FBShareImage(String hashTag, String imagePath) { call("FBShareImage", hashTag, imagePath); }
    public static void FBShareText(String text, String hashTag) { call("FBShareText", text, hashTag); }
    public static boolean IsNeedShowMoreGame() { return callBoolean("IsNeedShowMoreGame"); }
    public static void MoreGameClick() { call("MoreGameClick"); }
    public static boolean IsNeedShowPrivacy() { return callBoolean("IsNeedShowPrivacy"); }
    public static boolean IsNeedShowFeedBack() { return callBoolean("IsNeedShowFeedBack"); }
    public static void ShowPrivacy(int privacyType) { call("ShowPrivacy", privacyType); }
    public static int GetAndroidSDKVersion() { return callInt("GetAndroidSDKVersion", -1); }
    public static String GetChannel() { return callString("GetChannel"); }
    public static String GetUDID() { return callString("GetUDID"); }

    // ---- analytics ----
    public static void AnalyticsCustom(String eventName, String params) { call("AnalyticsCustom", eventName, params); }
    public static void AnalyticsCustomSingleParam(String eventName, String param) { call("AnalyticsCustomSingleParam", eventName, param); }
    public static void UmengLevelStart(String level) { call("UmengLevelStart", level); }
    public static void UmengLevelFail(String level) { call("UmengLevelFail", level); }
    public static void UmengLevelFail(String level, int score) { call("UmengLevelFail", level, score); }
    public static void UmengLevelFinish(String level) { call("UmengLevelFinish", level); }
    public static void UmengLevelFinish(String level, int score) { call("UmengLevelFinish", level, score); }
    public static void UmengSetUserLevel(int levelNo) { call("UmengSetUserLevel", levelNo); }
    public static void ReYunTrackEvent(String eventName) { call("ReYunTrackEvent", eventName); }

    // ---- reminders ----
    public static void RegisterLocalNotification() { call("RegisterLocalNotification"); }
    public static void AddLocalNotification(String notifiText, float waitSecond) { call("AddLocalNotification", notifiText, waitSecond); }
    public static void ClearAllLocalNotifications() { call("ClearAllLocalNotifications"); }

    // ---- leaderboard and log-in ----
    public static void Login() { call("Login"); }
    public static boolean IsLeaderboardSupported() { return callBoolean("IsLeaderboardSupported"); }
    public static void ReportScoreToLeaderboard(long score, String boardId) { call("ReportScoreToLeaderboard", score, boardId); }
    public static void ShowLeaderboard() { call("ShowLeaderboard"); }
    public static void ShowAchievement() { call("ShowAchievement"); }
    public static void ReportAchievement(long score, String boardId) { call("ReportAchievement", score, boardId); }
}
