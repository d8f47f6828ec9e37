package com.android.client;

import java.io.FileInputStream;
import java.io.IOException;
import java.io.InputStreamReader;
import java.io.Reader;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.nio.file.StandardCopyOption;
import java.util.ArrayList;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;
import java.util.Properties;
import java.util.concurrent.Executors;
import java.util.concurrent.ScheduledExecutorService;
import java.util.concurrent.TimeUnit;

/**
 * The desktop stand-in of the platform SDK: a friendly store and ad network. Configuration and remote
 * values come from a properties file (the system property "glimmerdeep.sdk.config" names it); every
 * purchase succeeds and every rewarded video finishes after a short delay; events, notifications and
 * ad requests are logged to standard output with the prefix "[sdk]".
 *
 * Purchases behave as a real store's: each one gets an order id and is delivered (through {@code pro})
 * again until the game confirms it ({@code confirmPurchase}): after "redeliverMs" while the game runs
 * (at most "redeliverTimes" times), and at the next start. The unconfirmed orders are kept in the file
 * that the system property "glimmerdeep.sdk.orders" names (none: they last for this run only).
 */
public final class Tavo {
    private Tavo() {}

    // ---- natives, implemented by the game's library ----
    public static native void networkstatus(boolean connected);
    public static native void adloaded(int kind);
    public static native void pimbraeiconclicked(String a, String b);
    public static native void gr(int id, boolean ok);
    public static native void pr(int payId, int status);
    public static native void pro(int payId, int status, String orderId);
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

    // Orders the game has not confirmed yet: order id -> pay id, oldest first.
    private static final Map<String, Integer> unconfirmed = new LinkedHashMap<>();
    private static final String ordersPath = System.getProperty("glimmerdeep.sdk.orders", "");
    private static long orderCount = 0;

    private static final java.util.concurrent.atomic.AtomicBoolean contacted =
        new java.util.concurrent.atomic.AtomicBoolean(false);

    static {
        loadOrders();
    }

    // The store delivers the purchases the game has not confirmed when the game first calls it (the
    // natives are bound by then; the game holds what comes before it is ready).
    private static void contact() {
        if (contacted.compareAndSet(false, true)) deliverUnconfirmed();
    }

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
        contact();
        return value("config." + key, "");
    }

    public static String getExtraData() {
        contact();
        return value("extraData", "{}");
    }

    public static String getPaymentDatas() {
        contact();
        return value("paymentDatas", "{}");
    }

    public static boolean getRemoteConfigBoolean(String key) {
        contact();
        return Boolean.parseBoolean(value("remote." + key, "false").trim());
    }

    public static int getRemoteConfigInt(String key) {
        contact();
        try {
            return Integer.parseInt(value("remote." + key, "0").trim());
        } catch (NumberFormatException e) {
            return 0;
        }
    }

    public static double getRemoteConfigDouble(String key) {
        contact();
        try {
            return Double.parseDouble(value("remote." + key, "0").trim());
        } catch (NumberFormatException e) {
            return 0.0;
        }
    }

    public static String getRemoteConfigString(String key) {
        contact();
        return value("remote." + key, "");
    }

    public static boolean hasNotch() {
        contact();
        return Boolean.parseBoolean(value("hasNotch", "false").trim());
    }

    // ---- analytics and notifications ----
    public static void trackEvent(String event, String value) {
        contact();
        log("event " + event + " (" + value + ")");
    }

    public static void logFinishTutorial(String name) {
        contact();
        log("milestone " + name);
    }

    public static void logFinishLevel(String name) {
        contact();
        log("milestone " + name);
    }

    public static void pushLocalMessage(String key, String title, String text, int delaySeconds, int a, boolean b,
                                        String c, String d) {
        contact();
        log("notification \"" + key + "\" in " + delaySeconds + " s: " + title + " / " + text);
    }

    // ---- ads ----
    public static void showBanner(int position) {
        contact();
        log("banner shown at position " + position);
    }

    public static void closeBanner() {
        contact();
        log("banner closed");
    }

    public static boolean showNativeBanner(String tag, int x, int y, int w, int h, String config) {
        contact();
        log("native banner " + tag + " at " + x + "," + y + " " + w + "x" + h);
        return true;
    }

    public static void closeNativeBanner(String tag) {
        contact();
        log("native banner " + tag + " closed");
    }

    public static void showFullAd(String tag) {
        contact();
        log("interstitial " + tag);
        aws(AD_INTERSTITIAL, tag);
        after("adDelayMs", 1000, () -> awd(AD_INTERSTITIAL, tag));
    }

    public static void showRewardAd(String tag, int id) {
        contact();
        log("rewarded video " + tag + " (" + id + ") plays");
        aws(AD_REWARDED, tag);
        after("rewardDelayMs", 1500, () -> {
            log("rewarded video " + tag + " (" + id + ") finished");
            rr(true, id);
            awd(AD_REWARDED, tag);
        });
    }

    public static boolean hasRewardAd(String tag) {
        contact();
        return true;
    }

    public static boolean hasPimbraBannerAd() {
        contact();
        return false;
    }

    public static void showPimbraBannerAd(int x, int y, int w, int h, String config) {
        contact();
        log("house banner at " + x + "," + y + " " + w + "x" + h + " (" + config + ")");
    }

    public static void closePimbraBannerAd() {
        contact();
        log("house banner closed");
    }

    public static boolean hasPimbraIconAd() {
        contact();
        return false;
    }

    public static void showPimbraIconAd(int x, int y, int w, int h, String config) {
        contact();
        log("house icon at " + x + "," + y + " " + w + "x" + h + " (" + config + ")");
    }

    public static void closePimbraIconAd() {
        contact();
        log("house icon closed");
    }

    // ---- store and account ----
    public static void pay(int payId) {
        contact();
        log("purchase " + payId + " started");
        after("purchaseDelayMs", 1500, () -> {
            String orderId;
            synchronized (Tavo.class) {
                orderId = "desktop-" + System.currentTimeMillis() + "-" + (++orderCount);
                unconfirmed.put(orderId, payId);
                saveOrders();
            }
            log("purchase " + payId + " succeeded (order " + orderId + ")");
            pro(payId, 0, orderId);
            redeliverLater(orderId, payId, 1);
        });
    }

    public static void confirmPurchase(String orderId) {
        contact();
        synchronized (Tavo.class) {
            if (unconfirmed.remove(orderId) == null) {
                log("confirmation of unknown order " + orderId);
                return;
            }
            saveOrders();
        }
        log("order " + orderId + " confirmed");
    }

    private static synchronized boolean isUnconfirmed(String orderId) {
        return unconfirmed.containsKey(orderId);
    }

    private static void redeliverLater(String orderId, int payId, int attempt) {
        if (attempt > delayMs("redeliverTimes", 3)) return;
        after("redeliverMs", 10000, () -> {
            if (!isUnconfirmed(orderId)) return;
            log("purchase " + payId + " delivered again (order " + orderId + ", not confirmed)");
            pro(payId, 0, orderId);
            redeliverLater(orderId, payId, attempt + 1);
        });
    }

    private static void deliverUnconfirmed() {
        List<Map.Entry<String, Integer>> all;
        synchronized (Tavo.class) {
            all = new ArrayList<>(unconfirmed.entrySet());
        }
        for (Map.Entry<String, Integer> e : all) {
            log("purchase " + e.getValue() + " delivered again at start (order " + e.getKey() + ", not confirmed)");
            pro(e.getValue(), 0, e.getKey());
        }
    }

    // One line per order: the order id, a tab, the pay id. Lines that do not read are skipped.
    private static synchronized void loadOrders() {
        if (ordersPath.isEmpty()) return;
        Path p = Paths.get(ordersPath);
        if (!Files.exists(p)) return;
        try {
            for (String line : Files.readAllLines(p, StandardCharsets.UTF_8)) {
                String[] f = line.split("\t", -1);
                if (f.length != 2 || f[0].isEmpty()) continue;
                try {
                    unconfirmed.put(f[0], Integer.parseInt(f[1].trim()));
                } catch (NumberFormatException e) {
                    log("orders file: unreadable line skipped");
                }
            }
        } catch (IOException e) {
            log("cannot read " + ordersPath + ": " + e.getMessage());
        }
    }

    // Written whole to a temporary file and moved over the old one.
    private static synchronized void saveOrders() {
        if (ordersPath.isEmpty()) return;
        StringBuilder b = new StringBuilder();
        for (Map.Entry<String, Integer> e : unconfirmed.entrySet())
            b.append(e.getKey()).append('\t').append(e.getValue()).append('\n');
        Path p = Paths.get(ordersPath);
        Path tmp = Paths.get(ordersPath + ".tmp");
        try {
            Files.write(tmp, b.toString().getBytes(StandardCharsets.UTF_8));
            Files.move(tmp, p, StandardCopyOption.REPLACE_EXISTING, StandardCopyOption.ATOMIC_MOVE);
        } catch (IOException e) {
            log("cannot write " + ordersPath + ": " + e.getMessage());
        }
    }

    public static void login() {
        contact();
        log("sign-in started");
        after("loginDelayMs", 500, () -> {
            log("signed in");
            sns(0, true, 0);
        });
    }

    public static void logout() {
        contact();
        log("signed out");
    }

    public static void rate() {
        contact();
        log("store page opened for rating");
    }

    public static void onQuit() {
        contact();
        log("quit requested");
    }
}
