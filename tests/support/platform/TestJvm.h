#pragma once
// The embedded JVM of this suite: started once per process with the Java test double on the class path
// and -Xcheck:jni, the natives of com.android.client.Tavo bound to the bridge, and shut down when the
// process exits (before libjvm's own statics go).
#include <gtest/gtest.h>

#include <string>

#include "engine/platform/jni/JniHelper.h"

namespace gdtest {

// Starts the JVM on the first call; true when it runs.
bool startTestJvm();

// Calls of the Java test double (com.android.client.Tavo in the test jar).
namespace tavo {
void reset();
std::string takeCalls();               // the recorded calls since the last take, one per line
void setAnswer(const std::string& key, const std::string& value);
void setThrows(const std::string& method, bool doThrow);
void fire(const std::string& script);  // natives fired from a Java thread; returns when it has ended
void fireConcurrently(const std::string& script, int threads);
void fireInBackground(const std::string& script, int threads);  // returns at once
void awaitBackground();
void collectGarbage();
// The store's side of purchases: a finished purchase with a new order id (fired as pro; kept until the
// game confirms it), every unconfirmed one delivered again, and the unconfirmed ids ("a,b").
std::string completePurchase(int payId, int status);
void redeliver();
std::string unconfirmedOrders();
}  // namespace tavo

// A test that runs against the JVM: the bridge, the main-thread queue and the double start clean, and
// the JVM must have printed nothing (no -Xcheck:jni warning) by the end of the test.
class JvmTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Runs what the natives posted, as the next tick of the director would.
    size_t tick();
    JNIEnv* env_ = nullptr;
};

}  // namespace gdtest
