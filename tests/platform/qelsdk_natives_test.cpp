// The natives of com.android.client.Tavo, fired by the Java test double from Java threads.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/QelSDK.h"
#include "support/platform/TestJvm.h"

namespace {

// Renders bools as the double's scripts spell them.
std::string b(bool v) { return v ? "true" : "false"; }

// Tests run in three steps: fire() makes Java call the natives, tick() delivers on the main
// thread, and log_ shows what reached the slots. Most of them open the gate, isInit_, first.
class Natives : public gdtest::JvmTest {
protected:
    // Every slot appends "name(args)" to log_, and notes a call off the main thread.
    void installAllSlots() {
        // The slots are static while these lambdas hold the fixture's address, so they must not be
        // called once the test object is gone.
        QelSDK::onNetworkStatusChanged_Globle_ = [this](bool c) { note("network(" + b(c) + ")"); };
        QelSDK::onADLoaded_Globle_ = [this](int k) { note("adLoaded(" + std::to_string(k) + ")"); };
        // The pointers go straight into a std::string, so a slot must never be handed null. A Java
        // null arrives as empty text, as the "lb" and "pe" rows show.
        QelSDK::onPimbraeIconClickedCallback_ = [this](const char* a, const char* c) {
            note(std::string("pimbraeIcon(") + a + ", " + c + ")");
        };
        QelSDK::achieveCallBack_ = [this](int id, bool ok) { note("achieve(" + std::to_string(id) + ", " + b(ok) + ")"); };
        // Status comes first here, although Java passes the pay id first.
        QelSDK::paymentCallback_ = [this](int status, int payId) {
            note("payment(" + std::to_string(status) + ", " + std::to_string(payId) + ")");
        };
        QelSDK::rewardAdCallback_ = [this](bool ok, int id) { note("reward(" + b(ok) + ", " + std::to_string(id) + ")"); };
        QelSDK::snsCallback_ = [this](int a, bool ok, int c) {
            note("sns(" + std::to_string(a) + ", " + b(ok) + ", " + std::to_string(c) + ")");
        };
        QelSDK::leaderBoardCallback_ = [this](bool x, bool y, const char* c, const char* d) {
            note("leaderBoard(" + b(x) + ", " + b(y) + ", " + c + ", " + d + ")");
        };
        QelSDK::serverCallback_ = [this](int id, bool ok, const char* d) {
            note("server(" + std::to_string(id) + ", " + b(ok) + ", " + d + ")");
        };
        QelSDK::cacheCallback_ = [this](int id, bool ok, const char* d) {
            note("cache(" + std::to_string(id) + ", " + b(ok) + ", " + d + ")");
        };
        QelSDK::adshowdCallback_ = [this](int k, const char* t) { note("adShown(" + std::to_string(k) + ", " + t + ")"); };
        QelSDK::adclickedCallback_ = [this](int k, const char* t) {
            note("adClicked(" + std::to_string(k) + ", " + t + ")");
        };
        QelSDK::adclosedCallback_ = [this](int k, const char* t) { note("adClosed(" + std::to_string(k) + ", " + t + ")"); };
        QelSDK::adloadCallback_ = [this](const char* t, bool ok) { note(std::string("adLoad(") + t + ", " + b(ok) + ")"); };
        QelSDK::paymentErrorCallback_ = [this](const char* d) { note(std::string("paymentError(") + d + ")"); };
        QelSDK::receiveBillPricesCallback_ = [this](const char* d) { note(std::string("billPrices(") + d + ")"); };
        QelSDK::receiveNotificationDataCallback_ = [this](const char* d) { note(std::string("notification(") + d + ")"); };
    }

    // log_ has no lock and relies on delivery on one thread. The flag stays set once a call comes
    // from elsewhere, so checking it at the end covers all calls.
    void note(const std::string& line) {
        if (std::this_thread::get_id() != mainThread_) offMainThread_ = true;
        log_.push_back(line);
    }

    std::vector<std::string> log_;
    // Taken when the fixture is built, on the thread that also runs the test body and the ticks.
    std::thread::id mainThread_ = std::this_thread::get_id();
    bool offMainThread_ = false;
};

// One row holds what Java sends, what the slot should see, and what becomes of it under a closed
// gate.
struct NativeCase {
    // Tab-separated: the native's short name, then its arguments in Java order. "<null>" stands
    // for a Java null.
    const char* script;    // one line for the double's fire()
    const char* expected;  // the slot call it gives, or "" for none
    // True for "pr", "rr" and "nd" only; the other rows are dropped under a closed gate.
    bool held;             // kept while the gate is closed
};

// All 19 natives, in the Java order of their parameters.
const NativeCase kAllNatives[] = {
    {"networkstatus\ttrue", "network(true)", false},
    {"adloaded\t3", "adLoaded(3)", false},
    {"pimbraeiconclicked\ticon-7\thttps://example.invalid/x", "pimbraeIcon(icon-7, https://example.invalid/x)", false},
    {"gr\t12\ttrue", "achieve(12, true)", false},
    {"pr\t60\t2", "payment(2, 60)", true},  // Java (pay id, status) -> slot (status, pay id)
    {"rr\tfalse\t7", "reward(false, 7)", true},
    {"sns\t1\ttrue\t9", "sns(1, true, 9)", false},
    {"lb\ttrue\tfalse\tboard\t<null>", "leaderBoard(true, false, board, )", false},
    {"sr\t5\ttrue\t{\"a\":1}", "server(5, true, {\"a\":1})", false},
    {"url\t6\tfalse\tcache/\xE6\xB0\xB4.png", "cache(6, false, cache/\xE6\xB0\xB4.png)", false},
    {"aws\t1\tpasslevel", "adShown(1, passlevel)", false},
    {"awc\t2\tbanner", "adClicked(2, banner)", false},
    {"awd\t1\t\xF0\x9F\x92\x8E", "adClosed(1, \xF0\x9F\x92\x8E)", false},
    {"lar\tfull\ttrue", "adLoad(full, true)", false},
    {"pe\t<null>", "paymentError()", false},
    {"ps\t{\"60\":{\"price\":\"0.99\"}}", "billPrices({\"60\":{\"price\":\"0.99\"}})", false},
    {"nd\t{\"customkey\":\"gift\"}", "notification({\"customkey\":\"gift\"})", true},
    {"hal", "", false},
    {"pv", "", false},
};

// Keeps the table's order, which is why the tests can build their expected log by walking the same
// table.
std::string allNativesScript() {
    std::string s;
    for (const auto& c : kAllNatives) s += std::string(c.script) + "\n";
    return s;
}

TEST_F(Natives, EveryNativeArrivesOnTheMainThreadAtTheNextTickInOrder) {
    installAllSlots();
    QelSDK::isInit_ = true;
    gdtest::tavo::fire(allNativesScript());
    // fire() has returned, so the natives have only queued their work.
    EXPECT_TRUE(log_.empty()) << "nothing runs before the tick";
    tick();
    std::vector<std::string> expected;
    for (const auto& c : kAllNatives) {
        // "hal" and "pv" reach no slot, so their empty text adds nothing to the expected log.
        if (*c.expected) expected.push_back(c.expected);
    }
    EXPECT_EQ(log_, expected);
    EXPECT_FALSE(offMainThread_);
    EXPECT_EQ(tick(), 0u) << "nothing is left for a later tick";
}

TEST_F(Natives, PurchaseResultSwapsPayIdAndStatus) {
    installAllSlots();
    QelSDK::isInit_ = true;
    // The two numbers differ in each pair, so a missed swap would show: Java's (60, 2) must arrive
    // as (2, 60). The last pair checks that negative values pass unchanged.
    gdtest::tavo::fire("pr\t60\t0\npr\t60\t2\npr\t-1\t-5\n");
    tick();
    EXPECT_EQ(log_, (std::vector<std::string>{"payment(0, 60)", "payment(2, 60)", "payment(-5, -1)"}));
}

TEST_F(Natives, StringsOutliveTheJavaStrings) {
    std::string got;
    // Copies the text during the call instead of keeping the pointer.
    QelSDK::serverCallback_ = [&](int, bool, const char* d) { got = d; };
    QelSDK::isInit_ = true;
    std::string big;
    // About 35,000 bytes in all, with a two-byte and a four-byte character in each piece, so cut
    // or wrongly converted text would not match.
    for (int i = 0; i < 2000; ++i) big += "chunk-" + std::to_string(i) + "-\xC3\xA9\xF0\x9F\x92\x8E;";
    gdtest::tavo::fire("sr\t1\ttrue\t" + big + "\n");
    // Must stand between fire() and tick(): delivery then depends on the copy made when the native
    // was called.
    gdtest::tavo::collectGarbage();  // the Java string and its characters are gone by now
    tick();
    EXPECT_EQ(got, big);
}

TEST_F(Natives, ClosedGateDropsAllButPurchaseRewardAndNotificationResults) {
    installAllSlots();
    gdtest::tavo::fire(allNativesScript());
    tick();
    tick();
    EXPECT_TRUE(log_.empty()) << "nothing is delivered while the gate is closed";
    // One each of purchase, reward and notification. Two ticks have passed, so waiting results are
    // neither lost nor doubled by being looked at again.
    EXPECT_EQ(QelSDK::heldResultCount(), 3u);

    QelSDK::isInit_ = true;
    tick();
    std::vector<std::string> expected;
    for (const auto& c : kAllNatives) {
        // The held rows keep their order in the table, which is also their order of arrival.
        if (c.held) expected.push_back(c.expected);
    }
    EXPECT_EQ(log_, expected);
    EXPECT_EQ(QelSDK::heldResultCount(), 0u);
    // The dropped ones stay dropped.
    tick();
    tick();
    // Unchanged after two more ticks, so held results are also removed once delivered.
    EXPECT_EQ(log_, expected);
}

TEST_F(Natives, HeldResultsComeBeforeLaterOnesOnceTheGateOpens) {
    installAllSlots();
    // The notification stands between purchase and reward on purpose: replay must follow arrival
    // and not group by kind.
    gdtest::tavo::fire("pr\t1\t0\nnd\tfirst\nrr\ttrue\t1\n");
    // This tick runs under the closed gate and turns the first batch into held results.
    tick();
    QelSDK::isInit_ = true;
    // The second batch arrives after the gate opens, yet one tick must deliver both batches with
    // the held one in front. "aws" gets through now, for it is dropped only under a closed gate.
    gdtest::tavo::fire("pr\t2\t0\naws\t1\tx\nrr\ttrue\t2\n");
    tick();
    EXPECT_EQ(log_, (std::vector<std::string>{"payment(0, 1)", "notification(first)", "reward(true, 1)",
                                              "payment(0, 2)", "adShown(1, x)", "reward(true, 2)"}));
}

TEST_F(Natives, ResultsWithoutTheirSlotWaitForIt) {
    QelSDK::isInit_ = true;
    std::vector<std::string> log;
    // Unlike the three result kinds, this kind does not wait for its slot, so "lost" must never
    // appear.
    QelSDK::adshowdCallback_ = nullptr;  // an empty slot drops its call
    gdtest::tavo::fire("pr\t1\t0\nrr\ttrue\t4\nnd\tn1\npr\t2\t3\naws\t1\tlost\nnd\tn2\n");
    tick();
    tick();
    // Six were fired and "aws" was dropped, which leaves two purchases, one reward and two
    // notifications.
    EXPECT_EQ(QelSDK::heldResultCount(), 5u);

    // With this slot alone both purchases go out, although a reward and a notification arrived
    // between them. A kind without a slot holds up only itself.
    QelSDK::paymentCallback_ = [&](int s, int id) { log.push_back("pay " + std::to_string(id) + "/" + std::to_string(s)); };
    tick();
    EXPECT_EQ(log, (std::vector<std::string>{"pay 1/0", "pay 2/3"}));

    // A new result of a kind that waits goes behind the waiting ones.
    gdtest::tavo::fire("nd\tn3\n");
    tick();
    QelSDK::receiveNotificationDataCallback_ = [&](const char* d) { log.push_back(std::string("nd ") + d); };
    QelSDK::rewardAdCallback_ = [&](bool ok, int id) { log.push_back("rr " + std::to_string(id) + "/" + b(ok)); };
    // Set after "lost" was dropped; its absence from the final log shows the drop was final.
    QelSDK::adshowdCallback_ = [&](int, const char* t) { log.push_back(std::string("aws ") + t); };
    tick();
    // "n3" comes after "n1" and "n2": it arrived while they still waited and joined the end of
    // their line.
    EXPECT_EQ(log, (std::vector<std::string>{"pay 1/0", "pay 2/3", "rr 4/true", "nd n1", "nd n2", "nd n3"}));
    EXPECT_EQ(QelSDK::heldResultCount(), 0u);
    // A zero shows that no retry remains queued.
    EXPECT_EQ(tick(), 0u) << "nothing keeps ticking once all is delivered";
}

// A slot set by the callback of another kind while its own kind waits: that kind still keeps arrival order,
// whether the three results arrive in one tick or are replayed after waiting for their slots.
TEST_F(Natives, ASlotSetByAnotherKindsCallbackKeepsTheOrderOfItsKind) {
    // Purchase 1 finds no slot and waits, then reward 4 sets that slot, then purchase 2 finds it
    // set. Purchase 2 must still not overtake purchase 1, in both ways of running.
    for (bool replayed : {false, true}) {
        SCOPED_TRACE(replayed ? "replayed" : "arriving");
        // The slots of the first pass refer to that pass's log, which is gone by the second, so
        // they are cleared first.
        QelSDK::resetForTesting();
        QelSDK::isInit_ = true;
        std::vector<std::string> log;
        auto rewardSlot = [&](bool, int id) {
            log.push_back("rr " + std::to_string(id));
            QelSDK::paymentCallback_ = [&](int s, int pay) {
                log.push_back("pay " + std::to_string(pay) + "/" + std::to_string(s));
            };
        };
        // In the "arriving" pass the reward goes out at once; in the other it has to wait like the
        // purchases.
        if (!replayed) QelSDK::rewardAdCallback_ = rewardSlot;
        gdtest::tavo::fire("pr\t1\t0\nrr\ttrue\t4\npr\t2\t3\n");
        tick();
        if (replayed) {
            EXPECT_EQ(QelSDK::heldResultCount(), 3u);
            QelSDK::rewardAdCallback_ = rewardSlot;
            tick();
        }
        // A further tick, since purchases may come one tick later than the reward that set their
        // slot.
        tick();
        EXPECT_EQ(log, (std::vector<std::string>{"rr 4", "pay 1/0", "pay 2/3"}));
        EXPECT_EQ(QelSDK::heldResultCount(), 0u);
    }
}

TEST_F(Natives, OrderHoldsAcrossNativesAndManyThreads) {
    installAllSlots();
    QelSDK::isInit_ = true;
    std::string script;
    std::vector<std::string> expected;
    for (int i = 0; i < 50; ++i) {
        const std::string n = std::to_string(i);
        // Four kinds take turns 50 times, giving 200 calls. Three are sent to different slots than
        // the purchases, so a separate queue for each kind would break the order.
        script += "aws\t" + n + "\tt" + n + "\npr\t" + n + "\t0\nsr\t" + n + "\tfalse\ts" + n + "\nnd\td" + n + "\n";
        expected.insert(expected.end(), {"adShown(" + n + ", t" + n + ")", "payment(0, " + n + ")",
                                         "server(" + n + ", false, s" + n + ")", "notification(d" + n + ")"});
    }
    gdtest::tavo::fire(script);
    tick();
    EXPECT_EQ(log_, expected);

    // Four Java threads at once: every result arrives, each thread's own order kept.
    log_.clear();
    gdtest::tavo::fireConcurrently("pr\t1\t0\npr\t2\t0\npr\t3\t0\n", 4);
    tick();
    ASSERT_EQ(log_.size(), 12u);
    int seen[4] = {0, 0, 0, 0};
    for (const auto& l : log_) {
        // The id is the character before the closing bracket, as in "payment(0, 2)". This works
        // only for one-digit ids.
        int id = l[l.size() - 2] - '0';
        ASSERT_TRUE(id >= 1 && id <= 3) << l;
        // Each smaller id must have been seen more often than this one so far. When the second 2
        // arrives, seen[2] is 1, so at least two 1s must have come. The threads may mix freely
        // beyond that.
        for (int k = 1; k < id; ++k) EXPECT_GT(seen[k], seen[id]) << "a thread's results out of order";
        ++seen[id];
    }
    EXPECT_FALSE(offMainThread_);
}

TEST_F(Natives, NoResultIsLostOrRepeatedWhileTheGateOpens) {
    // Purchases stream in from four Java threads while the main thread ticks, opens the gate half-way
    // and installs the slot later still: every purchase arrives once, each thread's in its order.
    std::vector<int> got;
    std::string script;
    const int perThread = 200;
    for (int i = 1; i <= perThread; ++i) script += "pr\t" + std::to_string(i) + "\t0\n";
    gdtest::tavo::fireInBackground(script, 4);
    // Ends early once all 800 purchases are in; the 2000 rounds only keep a lost one from making
    // the test hang.
    for (int t = 0; t < 2000 && got.size() < 4u * perThread; ++t) {
        // Round 0 ticks with the gate closed, rounds 1 to 3 with it open but no slot, and later
        // ones with both. Purchases arriving in each phase must survive the change to the next.
        if (t == 1) QelSDK::isInit_ = true;
        if (t == 4) QelSDK::paymentCallback_ = [&](int, int payId) { got.push_back(payId); };
        tick();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    gdtest::tavo::awaitBackground();
    // Collects what came in after the loop's last tick, now that the Java threads are done.
    tick();
    tick();
    ASSERT_EQ(got.size(), 4u * perThread);
    // One more than the highest id, because ids start at 1.
    std::vector<int> seen(perThread + 1, 0);
    for (int id : got) {
        ASSERT_TRUE(id >= 1 && id <= perThread);
        // Id 1 has no predecessor. For the others, comparing with the next lower id is enough,
        // since that id was checked against its own.
        if (id > 1) {
            EXPECT_GT(seen[id - 1], seen[id]) << "pay id " << id << " came before its thread's " << id - 1;
        }
        ++seen[id];
    }
    // The total alone could hide one lost purchase behind one repeated; four of each id rules that
    // out.
    for (int id = 1; id <= perThread; ++id) EXPECT_EQ(seen[id], 4) << id;
    EXPECT_EQ(QelSDK::heldResultCount(), 0u);
}

// A purchase with the store's order id reaches the order slot with its id, in order with the plain
// results; without an order slot it reaches the plain slot without the id; an id no store makes (over
// 512 bytes) is dropped with a logged line and the result goes on without it. The game's confirmation
// reaches the SDK's static method.
TEST_F(Natives, PurchaseResultsWithOrderIds) {
    QelSDK::isInit_ = true;
    std::vector<std::string> log;
    QelSDK::paymentCallback_ = [&](int s, int id) { log.push_back("plain " + std::to_string(s) + "," + std::to_string(id)); };
    QelSDK::paymentOrderCallback_ = [&](int s, int id, const std::string& order) {
        log.push_back("order " + std::to_string(s) + "," + std::to_string(id) + "," + order);
    };
    // One byte over the limit, the shortest id that is refused.
    const std::string tooLong(513, 'a');
    // Covers an id containing a comma, a result without an id, a null id and an id that is too
    // long.
    gdtest::tavo::fire("pro\t60\t0\tGPA.1-2,3\npr\t61\t0\npro\t62\t1\t<null>\npro\t63\t0\t" + tooLong + "\n");
    tick();
    // Only the first reaches the order slot. A null or refused id goes to the plain slot even
    // though an order slot is set, so no purchase is lost for want of an id.
    EXPECT_EQ(log, (std::vector<std::string>{"order 0,60,GPA.1-2,3", "plain 0,61", "plain 1,62", "plain 0,63"}));
    log.clear();
    QelSDK::paymentOrderCallback_ = nullptr;
    gdtest::tavo::fire("pro\t64\t0\tx\n");
    tick();
    EXPECT_EQ(log, std::vector<std::string>{"plain 0,64"});
    EXPECT_TRUE(QelSDK::confirmPurchase("GPA.1-2,3"));
    // The id goes back to Java unchanged, comma included.
    EXPECT_EQ(gdtest::tavo::takeCalls(), "confirmPurchase(\"GPA.1-2,3\")");
}

TEST_F(Natives, PaymentAndRewardListenersAreOneShot) {
    QelSDK::isInit_ = true;
    std::vector<std::string> log;
    QelSDK::paymentCallback_ = [&](int s, int id) { log.push_back("slot pr " + std::to_string(s) + "," + std::to_string(id)); };
    QelSDK::rewardAdCallback_ = [&](bool ok, int id) { log.push_back("slot rr " + b(ok) + "," + std::to_string(id)); };
    // Keyed by pay id; the bool is true only for status 0, so 60 with status 0 gives true and 61
    // with status 2 gives false.
    QelSDK::paymentListeners_[60] = [&](bool ok) { log.push_back("listener 60 " + b(ok)); };
    QelSDK::paymentListeners_[61] = [&](bool ok) { log.push_back("listener 61 " + b(ok)); };
    // Takes no arguments, because it is called only when the video succeeded.
    QelSDK::rewardListeners_[7] = [&] { log.push_back("listener 7"); };
    QelSDK::rewardListeners_[8] = [&] { log.push_back("listener 8"); };

    // 60, 7 and 8 come twice, so a listener that stayed behind would be called or visible a second
    // time.
    gdtest::tavo::fire("pr\t60\t0\npr\t61\t2\npr\t60\t0\nrr\tfalse\t7\nrr\ttrue\t7\nrr\ttrue\t8\nrr\ttrue\t8\n");
    tick();
    EXPECT_EQ(log, (std::vector<std::string>{
                       "slot pr 0,60", "listener 60 true",   // after the slot, with status == 0
                       "slot pr 2,61", "listener 61 false",  //
                       "slot pr 0,60",                       // erased after its one call
                       "slot rr false,7",                    // not called on a failed video, but erased
                       "slot rr true,7",                     //
                       "slot rr true,8", "listener 8",       //
                       "slot rr true,8",                     //
                   }));
    EXPECT_TRUE(QelSDK::paymentListeners_.empty());
    // Listener 7 is gone as well, although it was never called: a failed video uses it up.
    EXPECT_TRUE(QelSDK::rewardListeners_.empty());
}

TEST_F(Natives, SlotMayReplaceItselfWhileItRuns) {
    QelSDK::isInit_ = true;
    std::vector<std::string> log;
    // Assigning to the slot destroys the lambda it holds, so whoever calls a slot has to run a
    // copy. Otherwise this code and its captures would vanish while still in use.
    QelSDK::paymentCallback_ = [&](int, int id) {
        log.push_back("first " + std::to_string(id));
        QelSDK::paymentCallback_ = [&](int, int id2) { log.push_back("second " + std::to_string(id2)); };
    };
    QelSDK::adshowdCallback_ = [&](int, const char* t) {
        log.push_back(std::string("shown ") + t);
        // The slot empties itself, so the second "aws" of the same tick finds none and is dropped.
        QelSDK::adshowdCallback_ = nullptr;
    };
    gdtest::tavo::fire("pr\t1\t0\naws\t1\ta\npr\t2\t0\naws\t1\tb\n");
    tick();
    // Purchase 2 already reaches the replacement within the same tick, which shows that the slot
    // is looked up for each result and not once per tick.
    EXPECT_EQ(log, (std::vector<std::string>{"first 1", "shown a", "second 2"}));
}

}  // namespace
