package com.android.client;

/** A platform SDK class without any of the SDK's methods, for testing the missing-method defaults. */
public final class TavoBare {
    private TavoBare() {}
}
