/*
 * Registers observers with a name and sender filter, posts notifications and compares the recorded
 * calls with the expected ones. Delivery is immediate on the main thread, while a post from a
 * worker waits for the main event loop. The remaining tests cover lifetimes: observers removed or
 * destroyed before or during delivery, and a center that goes away before its observer. Some use
 * the shared default center, others a local one.
 */
#include "platform/foundation/NotificationCenter.h"

#include "tests/support/Wait.h"

#include <QObject>
#include <QThread>

#include <gtest/gtest.h>

namespace {

struct NotificationCenterTest : ::testing::Test {
    // The default center outlives the test, so both observers are taken out while the locals their
    // callbacks captured are about to go.
    void TearDown() override {
        center.removeObserver(&a);
        center.removeObserver(&b);
    }
    NotificationCenter& center = NotificationCenter::defaultCenter();
    QObject a;
    QObject b;
    int senderOne = 0;
    int senderTwo = 0;
};

} // namespace

TEST_F(NotificationCenterTest, MatchesByNameAndObject) {
    QStringList seen;
    center.addObserver(&a, "Changed", &senderOne, [&](const Notification& n) {
        seen << "a:" + n.name + ":" + n.userInfo.value("k").toString();
    });
    center.addObserver(&b, "Changed", nullptr, [&](const Notification&) { seen << "b"; });
    // A null name matches any name, here limited to posts from senderTwo.
    center.addObserver(&b, QString(), &senderTwo,
                       [&](const Notification& n) { seen << "b-any:" + n.name; });

    center.post("Changed", &senderOne, {{"k", "v"}});
    center.post("Changed", &senderTwo);
    center.post("Other", &senderTwo);
    center.post("Other", &senderOne);
    // The first post reaches a and b. The second comes from senderTwo, so it skips a but matches
    // both of b's registrations. "Other" from senderTwo matches only the nameless one, and from
    // senderOne it matches nothing.
    EXPECT_EQ(seen, QStringList({"a:Changed:v", "b", "b", "b-any:Changed", "b-any:Other"}));

    seen.clear();
    // Removes just the registration for "Changed"; b's nameless one stays and still gets the next
    // post.
    center.removeObserver(&b, "Changed", nullptr);
    center.post("Changed", &senderTwo);
    EXPECT_EQ(seen, QStringList({"b-any:Changed"}));

    seen.clear();
    center.removeObserver(&b);
    EXPECT_FALSE(center.hasObserver(&b));
    center.post("Changed", &senderTwo);
    EXPECT_TRUE(seen.isEmpty());
}

TEST_F(NotificationCenterTest, AnObserverRemovedDuringDeliveryIsNotCalled) {
    int calls = 0;
    center.addObserver(&a, "Go", nullptr, [&](const Notification&) {
        ++calls;
        // a was added first and is called first, so b is removed while the same post is still
        // being delivered. The count stays at 1 only if the center checks again before each call.
        center.removeObserver(&b);
    });
    center.addObserver(&b, "Go", nullptr, [&](const Notification&) { ++calls; });
    center.post("Go");
    EXPECT_EQ(calls, 1);
}

TEST_F(NotificationCenterTest, PostsFromAnotherThreadArriveOnTheMainThread) {
    QThread* deliveredOn = nullptr;
    center.addObserver(&a, "FromWorker", nullptr,
                       [&](const Notification&) { deliveredOn = QThread::currentThread(); });
    std::unique_ptr<QThread> worker(QThread::create([&] { center.post("FromWorker"); }));
    worker->start();
    worker->wait();
    // The worker has finished, but the main event loop has not run since, so nothing may have been
    // delivered yet.
    EXPECT_EQ(deliveredOn, nullptr);
    ASSERT_TRUE(waitFor([&] { return deliveredOn != nullptr; }));
    EXPECT_EQ(deliveredOn, QThread::currentThread());
}

TEST(NotificationCenterObservers, ADestroyedObserverIsRemovedAndNeverCalled) {
    NotificationCenter center;
    QStringList seen;
    auto gone = std::make_unique<QObject>();
    QObject stays;
    // Kept only as a key for hasObserver after the object is gone; it must not be dereferenced.
    const QObject* goneAddress = gone.get();
    center.addObserver(gone.get(), "Changed", nullptr,
                       [&](const Notification&) { seen << "gone"; });
    center.addObserver(gone.get(), QString(), nullptr,
                       [&](const Notification&) { seen << "gone"; });
    center.addObserver(&stays, "Changed", nullptr, [&](const Notification&) { seen << "stays"; });
    gone.reset();
    EXPECT_FALSE(center.hasObserver(goneAddress));
    EXPECT_TRUE(center.hasObserver(&stays));
    center.post("Changed");
    EXPECT_EQ(seen, QStringList({"stays"}));
}

TEST(NotificationCenterObservers, AnObserverDestroyedDuringDeliveryIsNotCalled) {
    NotificationCenter center;
    auto later = std::make_unique<QObject>();
    QObject first;
    QStringList seen;
    center.addObserver(&first, "Go", nullptr, [&](const Notification&) {
        seen << "first";
        // Destroys the second observer in the middle of the first post. On the second post the
        // pointer is already null and reset() does nothing.
        later.reset();
    });
    center.addObserver(later.get(), "Go", nullptr, [&](const Notification&) { seen << "later"; });
    center.post("Go");
    center.post("Go");
    EXPECT_EQ(seen, QStringList({"first", "first"}));
}

TEST(NotificationCenterObservers, AnObserverOutlivingItsCenterIsSafe) {
    // Declared outside the inner scope so that the center is destroyed first and the observer at
    // the end of the test.
    QObject observer;
    {
        NotificationCenter center;
        center.addObserver(&observer, "Go", nullptr, [](const Notification&) {});
    }
    // Destroying the observer now must not reach the center that is gone.
}
