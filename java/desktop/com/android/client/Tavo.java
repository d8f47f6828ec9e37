package com.android.client;

import java.io.FileInputStream;
import java.io.IOException;
import java.io.InputStreamReader;
import java.io.Reader;
import java.nio.charset.StandardCharsets;
import java.util.Properties;
import java.util.concurrent.Executors;
import java.util.concurrent.ScheduledExecutorService;
import java.util.concurrent.TimeUnit;

/**
 * The desktop stand-in of the platform SDK: a friendly store and ad network. Configuration and remote
 * values come from a properties file (the system property "glimmerdeep.sdk.config" names it); every
 * purchase succeeds and every rewarded video finishes after a short delay; events, notifications and
 * ad requests are logged to standard output with the prefix "[sdk]".
 */
public final class Tavo {
    private Tavo() {}

    // ---- natives, implemented by the game's library ----
    public static native void networkstatus(boolean connected);
    public static native void adloaded(int kind);
    public static native void pimbraeiconclicked(String a, String b);
    public static native void gr(int id, boolean ok);
    public static native void pr(int payId, int status);
    public static native void rr(boolean ok, int id);
    public static native void sns(int a, boolean ok, int b);
    public static native void lb(boolean a, boolean b, String c, String d);
    public static native void sr(int id, boolean ok, String data);
    public static native void url(int id, boolean ok, String data);
    public static native void aws(int kind, String tag);
    public static native void awc(int kind, String tag);
    public static native void awd(int kind, String tag);
    public static native void lar(String tag, boolean ok);
    public static native void pe(String data);
    public static native void ps(String data);
    public static native void nd(String data);
    public static native void hal();
    public static native void pv();

    /** Ad kinds passed to the shown and closed callbacks. */
    private static final int AD_INTERSTITIAL = 1;
    private static final int AD_REWARDED = 2;

    private static final Properties settings = load();
    private static final ScheduledExecutorService later = Executors.newSingleThreadScheduledExecutor(r -> {
        Thread t = new Thread(r, "desktop-sdk");
        t.setDaemon(true);
        return t;
    });

    private static Properties load() {
        Properties p = new Properties();
        String path = System.getProperty("glimmerdeep.sdk.config");
        if (path == null || path.isEmpty()) {
            log("no configuration file given; every value is empty");
            return p;
        }
        try (Reader in = new InputStreamReader(new FileInputStream(path), StandardCharsets.UTF_8)) {
            p.load(in);
            log("configuration from " + path);
        } catch (IOException | IllegalArgumentException e) {
            log("cannot read " + path + ": " + e.getMessage());
        }
        return p;
    }

    private static void log(String line) {
        System.out.println("[sdk] " + line);
        System.out.flush();
    }

    private static String value(String key, String fallback) {
        return settings.getProperty(key, fallback);
    }

    private static long delayMs(String key, long fallback) {
        try {
            return Long.parseLong(value(key, Long.toString(fallback)).trim());
        } catch (NumberFormatException e) {
            return fallback;
        }
    }

    private static void after(String delayKey, long fallbackMs, Runnable r) {
        later.schedule(r, delayMs(delayKey, fallbackMs), TimeUnit.MILLISECONDS);
    }

    /** Desktop only: cancels the delayed results and waits for a running one to end. */
    public static void shutdown() {
        later.shutdownNow();
        try {
            later.awaitTermination(2, TimeUnit.SECONDS);
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
        }
    }

    // ---- configuration ----
    public static String getConfig(int key) {
        return value("config." + key, "");
    }

    public static String getExtraData() {
        return value("extraData", "{}");
    }

    public static String getPaymentDatas() {
        return value("paymentDatas", "{}");
    }

    public static boolean getRemoteConfigBoolean(String key) {
        return Boolean.parseBoolean(value("remote." + key, "false").trim());
    }

    public static int getRemoteConfigInt(String key) {
        try {
            return Integer.parseInt(value("remote." + key, "0").trim());
        } catch (NumberFormatException e) {
            return 0;
        }
    }

    public static double getRemoteConfigDouble(String key) {
        try {
            return Double.parseDouble(value("remote." + key, "0").trim());
        } catch (NumberFormatException e) {
            return 0.0;
        }
    }

    public static String getRemoteConfigString(String key) {
        return value("remote." + key, "");
    }

    public static boolean hasNotch() {
        return Boolean.parseBoolean(value("hasNotch", "false").trim());
    }

    // ---- analytics and notifications ----
    public static void trackEvent(String event, String value) {
        log("event " + event + " (" + value + ")");
    }

    public static void logFinishTutorial(String name) {
        log("milestone " + name);
    }

    public static void logFinishLevel(String name) {
        log("milestone " + name);
    }

    public static void pushLocalMessage(String key, String title, String text, int delaySeconds, int a, boolean b,
                                        String c, String d) {
        log("notification \"" + key + "\" in " + delaySeconds + " s: " + title + " / " + text);
    }

    // ---- ads ----
    public static void showBanner(int position) {
        log("banner shown at position " + position);
    }

    public static void closeBanner() {
        log("banner closed");
    }

    public static boolean showNativeBanner(String tag, int x, int y, int w, int h, String config) {
        log("native banner " + tag + " at " + x + "," + y + " " + w + "x" + h);
        return true;
    }

    public static void closeNativeBanner(String tag) {
        log("native banner " + tag + " closed");
    }

    public static void showFullAd(String tag) {
        log("interstitial " + tag);
        aws(AD_INTERSTITIAL, tag);
        after("adDelayMs", 1000, () -> awd(AD_INTERSTITIAL, tag));
    }

    public static void showRewardAd(String tag, int id) {
        log("rewarded video " + tag + " (" + id + ") plays");
        aws(AD_REWARDED, tag);
        after("rewardDelayMs", 1500, () -> {
            log("rewarded video " + tag + " (" + id + ") finished");
            rr(true, id);
            awd(AD_REWARDED, tag);
        });
    }

    public static boolean hasRewardAd(String tag) {
        return true;
    }

    public static boolean hasPimbraBannerAd() {
        return false;
    }

    public static void showPimbraBannerAd(int x, int y, int w, int h, String config) {
        log("house banner at " + x + "," + y + " " + w + "x" + h + " (" + config + ")");
    }

    public static void closePimbraBannerAd() {
        log("house banner closed");
    }

    public static boolean hasPimbraIconAd() {
        return false;
    }

    public static void showPimbraIconAd(int x, int y, int w, int h, String config) {
        log("house icon at " + x + "," + y + " " + w + "x" + h + " (" + config + ")");
    }

    public static void closePimbraIconAd() {
        log("house icon closed");
    }

    // ---- store and account ----
    public static void pay(int payId) {
        log("purchase " + payId + " started");
        after("purchaseDelayMs", 1500, () -> {
            log("purchase " + payId + " succeeded");
            pr(payId, 0);
        });
    }

    public static void login() {
        log("sign-in started");
        after("loginDelayMs", 500, () -> {
            log("signed in");
            sns(0, true, 0);
        });
    }

    public static void logout() {
        log("signed out");
    }

    public static void rate() {
        log("store page opened for rating");
    }

    public static void onQuit() {
        log("quit requested");
    }
}
