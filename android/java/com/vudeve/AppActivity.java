package com.vudeve;

/**
 * The app's activity: the game binds this class by name at start-up, and it is the one place
 * where the phone's SDK glue meets the bridge. It installs the {@link UBridge.Services} that
 * carry the bridge's calls out, and it turns SDK callbacks into the game's messages, one
 * method per message, so no caller spells a message name by hand.
 *
 * <p>This file holds the part that needs no Android SDK, so it compiles and is tested on a
 * desktop JVM. The phone's module compiles it with {@code extends org.libsdl.app.SDLActivity}
 * and the lifecycle overrides of docs/android.md (native libraries, the back key, focus).
 */
public class AppActivity {
    /** The native libraries the activity loads, in order: the game's library is "main". */
    public static final String[] LIBRARIES = {"SDL2", "main"};

    /** Makes {@code services} carry out the bridge's calls from now on. */
    public static void installServices(UBridge.Services services) {
        UBridge.setServices(services);
    }

    // ---- ad outcomes; the tag is the one the game asked with ----
    public static void adShown(String tag) { UBridge.SendToGame("callback_didShowAdWithTag", tag); }
    public static void adHidden(String tag) { UBridge.SendToGame("callback_didHideAdWithTag", tag); }
    public static void adRewarded(String tag) { UBridge.SendToGame("callback_didCompleteAdWithTag", tag); }
    public static void adNotRewarded(String tag) { UBridge.SendToGame("callback_didFailToCompleteAdWithTag", tag); }
    public static void adClicked(String tag) { UBridge.SendToGame("callback_didClickAdWithTag", tag); }
    public static void bannerClicked(String tag) { UBridge.SendToGame("callback_bannerWasClicked", tag); }

    // ---- other outcomes ----
    public static void shareResult(String result) { UBridge.SendToGame("callback_fbShareResult", result); }
    public static void loginSucceeded(String userId) { UBridge.SendToGame("callback_completeFacebookLogin", userId); }
    public static void loginFailed() { UBridge.SendToGame("callback_failedFacebookLogin", ""); }
    public static void shortcutInstalled() { UBridge.SendToGame("callback_didInstallShortcut", ""); }
    public static void notificationPermission(boolean allowed) {
        UBridge.SendToGame("callback_registerNotificationResult", allowed ? "1" : "0");
    }
    /** The app was opened from one of its reminders. */
    public static void launchedFromNotification() {
        UBridge.SendToGame("callback_registerNotification_launch", "");
    }
}
