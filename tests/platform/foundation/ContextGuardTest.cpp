/*
 * Checks that callbacks tied to a QObject fall silent once it is destroyed, both when called
 * directly and when queued for the main thread. A null context means the callback is tied to
 * nothing and runs regardless.
 */
#include "platform/foundation/ContextGuard.h"
#include "platform/foundation/MainThread.h"

#include "tests/support/Wait.h"

#include <QObject>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

TEST(ContextGuard, TiedCallbacksRunOnlyWhileTheirContextLives) {
    auto context = std::make_unique<QObject>();
    QStringList seen;
    const std::function<void(const QString&, int)> tied = tiedToContext(
        context.get(), [&](const QString& text, int n) { seen << text + QString::number(n); });
    const std::function<void(const QString&, int)> untied =
        tiedToContext(nullptr, [&](const QString& text, int n) { seen << "untied" + text; });
    tied("a", 1);
    untied("a", 1);
    context.reset();
    tied("b", 2);
    untied("b", 2);
    EXPECT_EQ(seen, QStringList({"a1", "untieda", "untiedb"}));

    const std::function<void()> empty;
    QObject alive;
    // Calling an empty std::function directly throws std::bad_function_call; the wrapper has to
    // absorb that.
    tiedToContext(&alive, empty)(); // an absent block stays one that does nothing
}

TEST(MainThread, PostRunsLaterOnTheMainThreadUnlessItsContextIsGone) {
    EXPECT_TRUE(MainThread::isCurrent());
    auto context = std::make_unique<QObject>();
    QStringList ran;
    MainThread::post(context.get(), [&] { ran << "tied"; });
    MainThread::post(nullptr, [&] { ran << "untied"; });
    // Posting from the main thread still queues, which leaves time to destroy the context before
    // delivery.
    EXPECT_TRUE(ran.isEmpty());
    context.reset();
    ASSERT_TRUE(waitFor([&] { return !ran.isEmpty(); }));
    // Gives a wrongly kept "tied" call time to show up.
    spinEventLoop(20);
    EXPECT_EQ(ran, QStringList({"untied"}));

    bool workerWasMain = true;
    QThread* ranOn = nullptr;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        workerWasMain = MainThread::isCurrent();
        MainThread::post(nullptr, [&] { ranOn = QThread::currentThread(); });
    }));
    worker->start();
    // wait() blocks without running the event loop, so the posted block cannot run until waitFor
    // below.
    worker->wait();
    EXPECT_FALSE(workerWasMain);
    ASSERT_TRUE(waitFor([&] { return ranOn != nullptr; }));
    EXPECT_EQ(ranOn, QThread::currentThread());
}
