package com.glimmerdeep.jni;

/** A small class for checking the native bridge: a static call that calls a native back. */
public final class JniProbe {
    private JniProbe() {}

    /** Implemented by the native side: receives the text and the number of a call. */
    static native void reply(String text, int number);

    /** Calls reply(text + "!", number * 2) on the calling thread and returns number + 1. */
    public static int ping(String text, int number) {
        reply(text + "!", number * 2);
        return number + 1;
    }

    /** Gives the text back as it came. */
    public static String echo(String text) {
        return text;
    }

    /** How many live threads carry this name (native threads attached to the VM included). */
    public static int threadsNamed(String name) {
        int n = 0;
        for (Thread t : Thread.getAllStackTraces().keySet()) {
            if (t.getName().equals(name)) ++n;
        }
        return n;
    }

    /** Throws, for callers that check exception handling. */
    public static int fail(String why) {
        throw new IllegalStateException(why);
    }
}
