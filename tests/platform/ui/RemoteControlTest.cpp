/*
 * Sends remote control commands to the shared center as media keys, by direct delivery and as
 * D-Bus calls, and checks which subtype reaches the responder. The fixture's handler appends
 * subtypes to a list that the tests compare. For a command to arrive, a responder must be
 * registered and the center must be receiving. The tests with a desktop client skip without a
 * session bus and use a second connection, as another program would.
 */
#include "platform/ui/MPRISService.h"
#include "platform/ui/RemoteControlCenter.h"

#include "tests/support/QtPrinters.h"
#include "tests/support/Wait.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusReply>
#include <QKeyEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A key as the keyboard sends it (QTest knows no media keys).
void press(QWidget& widget, int key) {
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &up);
}

class RemoteControlTest : public testing::Test {
protected:
    // The center is shared and outlives the test, while the handler from listen() holds a pointer
    // to this fixture. Both must be undone before the fixture is destroyed.
    void TearDown() override {
        center.endReceivingRemoteControlEvents();
        center.resignFirstResponder(&responder);
    }
    void listen() {
        center.becomeFirstResponder(&responder, [this](const RemoteControlEvent& event) {
            EXPECT_EQ(event.type, UIEventTypeRemoteControl);
            subtypes << event.subtype;
        });
    }

    RemoteControlCenter& center = RemoteControlCenter::sharedCenter();
    QObject responder;
    QList<int> subtypes;
};

// A second connection to the session bus, as the desktop's media controls would call from.
class DesktopClient {
public:
    DesktopClient()
        : m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                              QStringLiteral("desktop-media-controls"))) {}
    // Qt keeps connections by name. Without this, a later client asking for the same name would be
    // handed the old connection.
    ~DesktopClient() {
        QDBusConnection::disconnectFromBus(QStringLiteral("desktop-media-controls"));
    }
    bool isConnected() const { return m_bus.isConnected(); }
    // Returns without waiting and keeps the reply for waitForAnswer(). Another call replaces it,
    // so wait for each answer before the next call.
    void call(const QString& service, const QString& method) {
        QDBusMessage message =
            QDBusMessage::createMethodCall(service, MPRISService::objectPath,
                                           QStringLiteral("org.mpris.MediaPlayer2.Player"), method);
        m_pending = m_bus.asyncCall(message);
    }
    // False on an error reply as well as after five seconds without an answer.
    bool waitForAnswer() {
        return waitFor([&] { return m_pending.isFinished(); }, 5000) && !m_pending.isError();
    }
    QVariant property(const QString& service, const QString& interface, const QString& name) {
        // Asynchronous: the player answers from this very thread.
        QDBusMessage get = QDBusMessage::createMethodCall(
            service, MPRISService::objectPath, QStringLiteral("org.freedesktop.DBus.Properties"),
            QStringLiteral("Get"));
        get << interface << name;
        QDBusPendingCall call = m_bus.asyncCall(get);
        if (!waitFor([&] { return call.isFinished(); }, 5000))
            return {};
        // Get wraps the value in a D-Bus variant, hence the two steps to unwrap it. An error reply
        // gives an invalid QVariant, just as a timeout does.
        return QDBusReply<QDBusVariant>(call).value().variant();
    }
    QDBusConnection& bus() { return m_bus; }

private:
    QDBusConnection m_bus;
    // QDBusPendingCall has no default constructor, so the member starts as an error until call()
    // replaces it.
    QDBusPendingCall m_pending = QDBusPendingCall::fromError(QDBusError());
};

} // namespace

TEST_F(RemoteControlTest, MediaKeysReachTheFirstResponderWhileReceiving) {
    QWidget widget;
    widget.show();
    listen();
    press(widget, Qt::Key_MediaTogglePlayPause);
    EXPECT_TRUE(subtypes.isEmpty()) << "not receiving yet";

    center.beginReceivingRemoteControlEvents();
    const struct {
        Qt::Key key;
        int subtype;
    } keys[] = {
        {Qt::Key_MediaTogglePlayPause, UIEventSubtypeRemoteControlTogglePlayPause},
        {Qt::Key_MediaPlay, UIEventSubtypeRemoteControlTogglePlayPause},
        {Qt::Key_MediaPause, UIEventSubtypeRemoteControlPause},
        {Qt::Key_MediaStop, UIEventSubtypeRemoteControlStop},
        {Qt::Key_MediaNext, UIEventSubtypeRemoteControlNextTrack},
        {Qt::Key_MediaPrevious, UIEventSubtypeRemoteControlPreviousTrack},
    };
    // Exactly one entry is expected, so the release that press() also sends must not count as a
    // second command. The play key toggles, while the bus method Play has a subtype of its own.
    for (const auto& entry : keys) {
        subtypes.clear();
        press(widget, entry.key);
        EXPECT_EQ(subtypes, QList<int>({entry.subtype})) << entry.key;
    }
    subtypes.clear();
    press(widget, Qt::Key_Space);
    EXPECT_TRUE(subtypes.isEmpty());

    center.endReceivingRemoteControlEvents();
    press(widget, Qt::Key_MediaTogglePlayPause);
    EXPECT_TRUE(subtypes.isEmpty());
}

TEST_F(RemoteControlTest, OnlyTheLatestLivingResponderHearsThem) {
    center.beginReceivingRemoteControlEvents();
    listen();
    int earlier = 0;
    {
        QObject other;
        center.becomeFirstResponder(&other, [&](const RemoteControlEvent&) { ++earlier; });
        EXPECT_TRUE(center.deliver({UIEventTypeRemoteControl, UIEventSubtypeRemoteControlPlay}));
        // Since other has taken over, this resignation changes nothing. When other is destroyed at
        // the end of the block, the center does not fall back to the earlier responder, and
        // deliver() returns false.
        center.resignFirstResponder(&responder);
        EXPECT_EQ(center.firstResponder(), &other) << "only the first responder resigns itself";
    }
    EXPECT_FALSE(center.deliver({UIEventTypeRemoteControl, UIEventSubtypeRemoteControlPlay}));
    EXPECT_EQ(earlier, 1);
    EXPECT_TRUE(subtypes.isEmpty());
}

TEST_F(RemoteControlTest, TheDesktopsMediaControlsCallThePlayerOnTheSessionBus) {
    DesktopClient desktop;
    if (!desktop.isConnected())
        GTEST_SKIP() << "no session bus (scripts/test-session.sh gives one)";
    listen();
    center.beginReceivingRemoteControlEvents();
    const QString service = center.mprisServiceName();
    ASSERT_TRUE(service.startsWith(MPRISService::baseServiceName)) << service.toStdString();
    // This call blocks, which works because the bus daemon answers it. The player answers from
    // this thread and could not reply to a blocking call.
    EXPECT_TRUE(desktop.bus().interface()->isServiceRegistered(service).value());
    EXPECT_EQ(desktop.property(service, "org.mpris.MediaPlayer2", "Identity").toString(), "QVR");
    EXPECT_EQ(desktop.property(service, "org.mpris.MediaPlayer2.Player", "CanPause").toBool(),
              true);

    const struct {
        const char* method;
        int subtype;
    } calls[] = {
        {"PlayPause", UIEventSubtypeRemoteControlTogglePlayPause},
        {"Play", UIEventSubtypeRemoteControlPlay},
        {"Pause", UIEventSubtypeRemoteControlPause},
        {"Stop", UIEventSubtypeRemoteControlStop},
        {"Next", UIEventSubtypeRemoteControlNextTrack},
        {"Previous", UIEventSubtypeRemoteControlPreviousTrack},
    };
    for (const auto& entry : calls) {
        subtypes.clear();
        desktop.call(service, entry.method);
        // The player handles the call while this wait runs, so subtypes can be read right
        // afterwards.
        ASSERT_TRUE(desktop.waitForAnswer()) << entry.method;
        EXPECT_EQ(subtypes, QList<int>({entry.subtype})) << entry.method;
    }

    center.setPlaybackStatus("Playing");
    EXPECT_EQ(
        desktop.property(service, "org.mpris.MediaPlayer2.Player", "PlaybackStatus").toString(),
        "Playing");

    // Gone from the bus once the application stops receiving.
    center.endReceivingRemoteControlEvents();
    EXPECT_TRUE(center.mprisServiceName().isEmpty());
    EXPECT_FALSE(desktop.bus().interface()->isServiceRegistered(service).value());
}

TEST_F(RemoteControlTest, ASecondPlayerOnTheBusTakesANameOfItsOwn) {
    DesktopClient desktop;
    if (!desktop.isConnected())
        GTEST_SKIP() << "no session bus (scripts/test-session.sh gives one)";
    // Another process of the same kind already plays.
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> taken =
        desktop.bus().interface()->registerService(MPRISService::baseServiceName,
                                                   QDBusConnectionInterface::DontQueueService);
    // With DontQueueService the name is either granted now or refused. Unless it is granted, the
    // expectation below does not apply.
    if (!taken.isValid() || taken.value() != QDBusConnectionInterface::ServiceRegistered)
        GTEST_SKIP() << "the base name is held by another test";
    MPRISService service([](int) {});
    ASSERT_TRUE(service.registerOn(QDBusConnection::sessionBus()));
    // With process id 4242 the name would end in .instance4242, so two players in different
    // processes do not collide.
    EXPECT_EQ(service.serviceName(),
              MPRISService::baseServiceName +
                  QStringLiteral(".instance%1").arg(QCoreApplication::applicationPid()));
    desktop.bus().interface()->unregisterService(MPRISService::baseServiceName);
}

TEST(MPRISService, WithoutABusNothingIsRegistered) {
    MPRISService service([](int) {});
    // A QDBusConnection made from a name that was never connected is a disconnected one, so there
    // is no bus to register on and the name stays empty.
    EXPECT_FALSE(service.registerOn(QDBusConnection(QStringLiteral("no-such-bus"))));
    EXPECT_TRUE(service.serviceName().isEmpty());
}
