package com.android.client;

import java.util.ArrayList;
import java.util.HashMap;
import java.util.HashSet;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;
import java.util.Set;

/**
 * Test double of the platform SDK class. Every static call is recorded with its arguments
 * ({@code name(arg, ...)}, texts in double quotes, a null text as {@code null}); results come from the
 * answers a test sets; any method can be told to throw; and the natives can be fired from a Java thread.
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

    // ---- what the test sets and reads ----
    private static final List<String> calls = new ArrayList<>();
    private static final Map<String, String> answers = new HashMap<>();
    private static final Set<String> throwing = new HashSet<>();

    // The store's side of purchases: order ids it made and that the game has not confirmed yet.
    private static final Map<String, Integer> unconfirmed = new LinkedHashMap<>();
    private static int orderCount = 0;

    /** Forgets the recorded calls, the answers, the throw requests and the store's orders. */
    public static synchronized void reset() {
        calls.clear();
        answers.clear();
        throwing.clear();
        unconfirmed.clear();
        orderCount = 0;
    }

    /**
     * The store finishes a purchase: it makes a new order id, keeps a successful one until the game
     * confirms it, and fires {@code pro} from a Java thread. Returns the order id.
     */
    public static String completePurchase(int payId, int status) throws InterruptedException {
        String id;
        synchronized (Tavo.class) {
            id = "order-" + (++orderCount);
            if (status == 0) unconfirmed.put(id, payId);
        }
        fire("pro\t" + payId + "\t" + status + "\t" + id);
        return id;
    }

    /** The store delivers every purchase that the game has not confirmed again (as at a start). */
    public static void redeliver() throws InterruptedException {
        StringBuilder script = new StringBuilder();
        synchronized (Tavo.class) {
            for (Map.Entry<String, Integer> e : unconfirmed.entrySet())
                script.append("pro\t").append(e.getValue()).append("\t0\t").append(e.getKey()).append('\n');
        }
        if (script.length() > 0) fire(script.toString());
    }

    /** The order ids the game has not confirmed, oldest first, joined by commas. */
    public static synchronized String unconfirmedOrders() {
        return String.join(",", unconfirmed.keySet());
    }

    /** The calls recorded since the last take, one per line, oldest first. */
    public static synchronized String takeCalls() {
        String all = String.join("\n", calls);
        calls.clear();
        return all;
    }

    /**
     * The answer of a method: {@code key} is the method name, or the name, a colon and the first argument
     * ("getConfig:2") for an answer to that argument only. Parsed by the method's result type; for text
     * results the marker "<null>" answers null.
     */
    public static synchronized void setAnswer(String key, String value) {
        answers.put(key, value);
    }

    /** Makes the method throw an IllegalStateException from now on (or stop throwing). */
    public static synchronized void setThrows(String method, boolean doThrow) {
        if (doThrow) throwing.add(method);
        else throwing.remove(method);
    }

    /** Runs a full garbage collection, so released Java strings are gone. */
    public static void collectGarbage() {
        System.gc();
        System.runFinalization();
    }

    public static synchronized void record(String name, Object... args) {
        StringBuilder b = new StringBuilder(name).append('(');
        for (int i = 0; i < args.length; ++i) {
            if (i > 0) b.append(", ");
            Object a = args[i];
            if (a instanceof String) b.append('"').append(a).append('"');
            else b.append(a);
        }
        calls.add(b.append(')').toString());
    }

    private static void enter(String name, Object... args) {
        record(name, args);
        boolean doThrow;
        synchronized (Tavo.class) {
            doThrow = throwing.contains(name);
        }
        if (doThrow) throw new IllegalStateException("Tavo." + name + " fails on request");
    }

    private static synchronized String answer(String name, Object firstArg) {
        if (firstArg != null && answers.containsKey(name + ":" + firstArg)) return answers.get(name + ":" + firstArg);
        return answers.get(name);
    }

    private static String text(String name, Object firstArg) {
        String a = answer(name, firstArg);
        if (a == null) return "";
        return a.equals("<null>") ? null : a;
    }

    private static boolean flag(String name, Object firstArg) {
        return Boolean.parseBoolean(answer(name, firstArg));
    }

    private static int number(String name, Object firstArg) {
        String a = answer(name, firstArg);
        return a == null ? 0 : Integer.parseInt(a);
    }

    private static double real(String name, Object firstArg) {
        String a = answer(name, firstArg);
        return a == null ? 0.0 : Double.parseDouble(a);
    }

    // ---- the static methods the game calls ----
    public static String getConfig(int key) {
        enter("getConfig", key);
        return text("getConfig", key);
    }

    public static String getExtraData() {
        enter("getExtraData");
        return text("getExtraData", null);
    }

    public static String getPaymentDatas() {
        enter("getPaymentDatas");
        return text("getPaymentDatas", null);
    }

    public static boolean getRemoteConfigBoolean(String key) {
        enter("getRemoteConfigBoolean", key);
        return flag("getRemoteConfigBoolean", key);
    }

    public static int getRemoteConfigInt(String key) {
        enter("getRemoteConfigInt", key);
        return number("getRemoteConfigInt", key);
    }

    public static double getRemoteConfigDouble(String key) {
        enter("getRemoteConfigDouble", key);
        return real("getRemoteConfigDouble", key);
    }

    public static String getRemoteConfigString(String key) {
        enter("getRemoteConfigString", key);
        return text("getRemoteConfigString", key);
    }

    public static void trackEvent(String event, String value) {
        enter("trackEvent", event, value);
    }

    public static void logFinishTutorial(String name) {
        enter("logFinishTutorial", name);
    }

    public static void logFinishLevel(String name) {
        enter("logFinishLevel", name);
    }

    public static void pushLocalMessage(String key, String title, String text, int delaySeconds, int a, boolean b,
                                        String c, String d) {
        enter("pushLocalMessage", key, title, text, delaySeconds, a, b, c, d);
    }

    public static void showBanner(int position) {
        enter("showBanner", position);
    }

    public static void closeBanner() {
        enter("closeBanner");
    }

    public static boolean showNativeBanner(String tag, int x, int y, int w, int h, String config) {
        enter("showNativeBanner", tag, x, y, w, h, config);
        return flag("showNativeBanner", tag);
    }

    public static void closeNativeBanner(String tag) {
        enter("closeNativeBanner", tag);
    }

    public static void showFullAd(String tag) {
        enter("showFullAd", tag);
    }

    public static void showRewardAd(String tag, int id) {
        enter("showRewardAd", tag, id);
    }

    public static boolean hasRewardAd(String tag) {
        enter("hasRewardAd", tag);
        return flag("hasRewardAd", tag);
    }

    public static boolean hasPimbraBannerAd() {
        enter("hasPimbraBannerAd");
        return flag("hasPimbraBannerAd", null);
    }

    public static void showPimbraBannerAd(int x, int y, int w, int h, String config) {
        enter("showPimbraBannerAd", x, y, w, h, config);
    }

    public static void closePimbraBannerAd() {
        enter("closePimbraBannerAd");
    }

    public static boolean hasPimbraIconAd() {
        enter("hasPimbraIconAd");
        return flag("hasPimbraIconAd", null);
    }

    public static void showPimbraIconAd(int x, int y, int w, int h, String config) {
        enter("showPimbraIconAd", x, y, w, h, config);
    }

    public static void closePimbraIconAd() {
        enter("closePimbraIconAd");
    }

    public static void pay(int payId) {
        enter("pay", payId);
    }

    public static void confirmPurchase(String orderId) {
        enter("confirmPurchase", orderId);
        synchronized (Tavo.class) {
            unconfirmed.remove(orderId);
        }
    }

    public static void login() {
        enter("login");
    }

    public static void logout() {
        enter("logout");
    }

    public static void rate() {
        enter("rate");
    }

    public static void onQuit() {
        enter("onQuit");
    }

    public static boolean hasNotch() {
        enter("hasNotch");
        return flag("hasNotch", null);
    }

    /** For the main activity's double, which records into the same list. */
    public static void enterFromActivity(String name, Object... args) {
        enter(name, args);
    }

    // ---- firing natives from a Java thread ----

    /**
     * Fires natives from a new Java thread and waits for it to end. One native per line, its name and its
     * arguments separated by tabs, in the Java order; booleans as true/false; "<null>" passes a null text.
     */
    public static void fire(String script) throws InterruptedException {
        Throwable[] failure = new Throwable[1];
        Thread t = new Thread(() -> {
            try {
                run(script);
            } catch (Throwable e) {
                failure[0] = e;
            }
        }, "sdk-callbacks");
        t.start();
        t.join();
        if (failure[0] != null) throw new IllegalArgumentException("fire failed: " + failure[0], failure[0]);
    }

    /** Fires the same script from several Java threads at once and waits for all of them. */
    public static void fireConcurrently(String script, int threads) throws InterruptedException {
        List<Thread> all = new ArrayList<>();
        for (int i = 0; i < threads; ++i) {
            Thread t = new Thread(() -> run(script), "sdk-callbacks-" + i);
            all.add(t);
            t.start();
        }
        for (Thread t : all) t.join();
    }

    private static final List<Thread> background = new ArrayList<>();

    /** Starts firing the script from several Java threads and returns at once; see awaitBackground. */
    public static synchronized void fireInBackground(String script, int threads) {
        for (int i = 0; i < threads; ++i) {
            Thread t = new Thread(() -> run(script), "sdk-background-" + i);
            background.add(t);
            t.start();
        }
    }

    /** Waits for the threads of fireInBackground to end. */
    public static void awaitBackground() throws InterruptedException {
        List<Thread> all;
        synchronized (Tavo.class) {
            all = new ArrayList<>(background);
            background.clear();
        }
        for (Thread t : all) t.join();
    }

    private static String s(String v) {
        return v.equals("<null>") ? null : v;
    }

    private static int i(String v) {
        return Integer.parseInt(v);
    }

    private static boolean z(String v) {
        if (!v.equals("true") && !v.equals("false")) throw new IllegalArgumentException("not a boolean: " + v);
        return v.equals("true");
    }

    private static void run(String script) {
        for (String line : script.split("\n")) {
            if (line.isEmpty()) continue;
            String[] f = line.split("\t", -1);
            switch (f[0]) {
                case "networkstatus": networkstatus(z(f[1])); break;
                case "adloaded": adloaded(i(f[1])); break;
                case "pimbraeiconclicked": pimbraeiconclicked(s(f[1]), s(f[2])); break;
                case "gr": gr(i(f[1]), z(f[2])); break;
                case "pr": pr(i(f[1]), i(f[2])); break;
                case "pro": pro(i(f[1]), i(f[2]), s(f[3])); break;
                case "rr": rr(z(f[1]), i(f[2])); break;
                case "sns": sns(i(f[1]), z(f[2]), i(f[3])); break;
                case "lb": lb(z(f[1]), z(f[2]), s(f[3]), s(f[4])); break;
                case "sr": sr(i(f[1]), z(f[2]), s(f[3])); break;
                case "url": url(i(f[1]), z(f[2]), s(f[3])); break;
                case "aws": aws(i(f[1]), s(f[2])); break;
                case "awc": awc(i(f[1]), s(f[2])); break;
                case "awd": awd(i(f[1]), s(f[2])); break;
                case "lar": lar(s(f[1]), z(f[2])); break;
                case "pe": pe(s(f[1])); break;
                case "ps": ps(s(f[1])); break;
                case "nd": nd(s(f[1])); break;
                case "hal": hal(); break;
                case "pv": pv(); break;
                default: throw new IllegalArgumentException("no native " + f[0]);
            }
        }
    }
}
