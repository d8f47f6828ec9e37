package com.glimmerdeep.app;

import com.android.client.Tavo;

/** Test double of the application's main activity: records PostEmail with the SDK double's calls. */
public final class MainActivity {
    private MainActivity() {}

    public static void PostEmail(String address, String subject) {
        Tavo.enterFromActivity("PostEmail", address, subject);
    }
}
