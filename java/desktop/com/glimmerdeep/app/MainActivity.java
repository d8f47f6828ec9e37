package com.glimmerdeep.app;

/** The desktop stand-in of the application's main activity. */
public final class MainActivity {
    private MainActivity() {}

    /** There is no mail composer on the desktop: the request is logged. */
    public static void PostEmail(String address, String subject) {
        System.out.println("[sdk] mail composer for " + address + ": " + subject);
        System.out.flush();
    }
}
