/*
 * Drives find, add, update and remove against a real keyring, then against a process that has no
 * usable session bus. The keyring tests share a fixture that stops them when no keyring can be
 * reached, and they go through the Keyring helpers, which hand back a status for each call. The
 * bus is chosen by the environment of a process, so each no-bus case is a pair: an ordinary test
 * starts a disabled KeychainChild test in a child process and reports its result and output.
 */
#include "platform/security/Keychain.h"

#include "tests/support/ChildProcess.h"
#include "tests/support/Keyring.h"
#include "tests/support/ManualTimeSource.h"
#include "tests/support/Wait.h"

#include <QLocalServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace {

class KeychainOnSecretService : public ::testing::Test {
protected:
    void SetUp() override {
        const QString reason = Keyring::unavailableReason();
        // A fatal failure in SetUp keeps the test body from running, so a machine without a
        // keyring shows up as a failure with its reason, not as a skipped test.
        ASSERT_TRUE(reason.isEmpty()) << reason.toStdString();
        keychain.setTimeoutInterval(20);
    }

    Keychain keychain{Keychain::defaultKeychain().service()};
};

} // namespace

// Walks one account through its whole life. The status and the stored item are checked separately,
// so an operation that reports the right status but leaves the wrong data still fails.
TEST_F(KeychainOnSecretService, StatusesOfEachOperation) {
    const QString account = Keyring::uniqueAccount(QStringLiteral("statuses"));
    enum class Op { Find, Add, Update, Delete };
    struct Step {
        Op op;
        QByteArray data;
        KeychainStatus expected;
        QByteArray foundAfter; // what a find gives afterwards; empty: no item
    };
    // The order matters, since each row starts from the item the row before it left. Adding
    // "second" over "first" reports a duplicate and keeps "first", while the update after it
    // replaces the data. The last rows leave no item behind.
    const Step steps[] = {
        {Op::Find, {}, errSecItemNotFound, {}},
        {Op::Update, "first", errSecItemNotFound, {}},
        {Op::Delete, {}, errSecItemNotFound, {}},
        {Op::Add, "first", errSecSuccess, "first"},
        {Op::Find, {}, errSecSuccess, "first"},
        {Op::Add, "second", errSecDuplicateItem, "first"},
        {Op::Update, "second", errSecSuccess, "second"},
        {Op::Delete, {}, errSecSuccess, {}},
        {Op::Find, {}, errSecItemNotFound, {}},
    };
    int index = 0;
    for (const Step& step : steps) {
        // Failures name the row counted from 0, so trace 5 is the duplicate add.
        SCOPED_TRACE(index++);
        switch (step.op) {
        case Op::Find:
            EXPECT_EQ(Keyring::find(keychain, account).status, step.expected);
            break;
        case Op::Add:
            EXPECT_EQ(Keyring::add(keychain, account, step.data), step.expected);
            break;
        case Op::Update:
            EXPECT_EQ(Keyring::update(keychain, account, step.data), step.expected);
            break;
        case Op::Delete:
            EXPECT_EQ(Keyring::remove(keychain, account), step.expected);
            break;
        }
        const Keyring::Found found = Keyring::find(keychain, account);
        // Empty data stands for "no item", so a row cannot describe an item that holds empty data.
        if (step.foundAfter.isEmpty()) {
            EXPECT_EQ(found.status, errSecItemNotFound);
        } else {
            EXPECT_EQ(found.status, errSecSuccess);
            // Comparing inside EXPECT_TRUE keeps the stored bytes out of the failure message.
            EXPECT_TRUE(found.data == step.foundAfter);
        }
    }
}

TEST_F(KeychainOnSecretService, ItemIsTheKeyringsOwnUnderTheServiceAndAccount) {
    const QString account = Keyring::uniqueAccount(QStringLiteral("desktop-tool"));
    // The two umlauts take two bytes each in UTF-8: 20 characters become 22 bytes.
    const QByteArray secret = QStringLiteral("pässwörd with spaces").toUtf8();
    ASSERT_EQ(Keyring::add(keychain, account, secret), errSecSuccess);

    // The desktop's own tool finds the same text, so it is the Secret Service that keeps it.
    const std::optional<QByteArray> seen =
        Keyring::lookupWithSecretTool(keychain.service(), account);
    ASSERT_TRUE(seen.has_value());
    EXPECT_TRUE(*seen == secret);
    EXPECT_EQ(Keyring::countWithSecretTool(keychain.service(), account), 1);

    // An update has to replace the item; a second one under the same attributes would raise the
    // count to 2.
    ASSERT_EQ(Keyring::update(keychain, account, "other"), errSecSuccess);
    EXPECT_EQ(Keyring::countWithSecretTool(keychain.service(), account), 1);

    // The account is the same and only the service differs, so a hit here would mean that the
    // service is not part of the key.
    Keychain otherService(QStringLiteral("qvr-tests-other-service"));
    otherService.setTimeoutInterval(20);
    EXPECT_EQ(Keyring::find(otherService, account).status, errSecItemNotFound);

    EXPECT_EQ(Keyring::remove(keychain, account), errSecSuccess);
}

TEST_F(KeychainOnSecretService, BytesThatAreNotTextComeBackUnchanged) {
    const QString account = Keyring::uniqueAccount(QStringLiteral("binary"));
    // The explicit length carries the zero byte at index 2, where a plain C string would end. The
    // 14 bytes are four raw ones, nine characters and the closing zero of the literal.
    const QByteArray bytes("\xff\xfe\x00\x01 not text", 14);
    ASSERT_EQ(Keyring::add(keychain, account, bytes), errSecSuccess);
    const Keyring::Found found = Keyring::find(keychain, account);
    EXPECT_EQ(found.status, errSecSuccess);
    EXPECT_TRUE(found.data == bytes);
    EXPECT_EQ(Keyring::remove(keychain, account), errSecSuccess);
}

// Only add treats an empty account as a bad parameter; the others answer as for any account
// without an item.
TEST_F(KeychainOnSecretService, EmptyAccountHasNoItem) {
    EXPECT_EQ(Keyring::find(keychain, QString()).status, errSecItemNotFound);
    EXPECT_EQ(Keyring::add(keychain, QString(), "x"), errSecParam);
    EXPECT_EQ(Keyring::update(keychain, QString(), "x"), errSecItemNotFound);
    EXPECT_EQ(Keyring::remove(keychain, QString()), errSecItemNotFound);
}

TEST_F(KeychainOnSecretService, CompletionNeverRunsInsideTheCall) {
    for (const QString& account : {QString(), Keyring::uniqueAccount(QStringLiteral("async"))}) {
        bool called = false;
        keychain.findGenericPassword(account,
                                     [&](KeychainStatus, const QByteArray&) { called = true; });
        EXPECT_FALSE(called);
        // The completion writes to called by reference, so it has to run before the variable goes
        // out of scope.
        EXPECT_TRUE(waitFor([&] { return called; }, 25000));
    }
}

// Without any session bus the keyring cannot be reached: every operation reports so, at once
// rather than at the time limit (the manual clock never lets the limit pass).
TEST(KeychainWithoutSecretService, EveryOperationFailsAsNotAvailable) {
    // The DISABLED_ prefix keeps the child test out of ordinary runs. It is found by its full
    // name, so renaming it means changing this string too.
    const ChildProcess::Result child = ChildProcess::runTest(
        QStringLiteral("KeychainChild.DISABLED_NoSessionBus"), ChildProcess::withoutSessionBus());
    EXPECT_TRUE(child.passed()) << child.output.toStdString();
}

TEST(KeychainChild, DISABLED_NoSessionBus) {
    // Run directly with disabled tests enabled, this would meet whatever session bus the machine
    // has.
    ASSERT_TRUE(ChildProcess::isChild());
    ManualTimeSource clock;
    const Keychain& keychain = Keychain::defaultKeychain();
    const QString account = Keyring::uniqueAccount(QStringLiteral("no-bus"));
    EXPECT_EQ(Keyring::find(keychain, account).status, errSecNotAvailable);
    EXPECT_EQ(Keyring::add(keychain, account, "x"), errSecNotAvailable);
    EXPECT_EQ(Keyring::update(keychain, account, "x"), errSecNotAvailable);
    EXPECT_EQ(Keyring::remove(keychain, account), errSecNotAvailable);
}

// A bus that accepts the connection and never answers: the time limit ends the operation.
TEST(KeychainWithoutSecretService, SilentBusEndsAtTheTimeLimit) {
    QTemporaryDir dir;
    // Nothing reads from or writes to the connections this server takes, so a client connects and
    // then waits for a reply that does not come.
    QLocalServer silent;
    ASSERT_TRUE(silent.listen(dir.filePath(QStringLiteral("silent-bus"))));
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                       QStringLiteral("unix:path=") + silent.fullServerName());
    const ChildProcess::Result child =
        ChildProcess::runTest(QStringLiteral("KeychainChild.DISABLED_SilentBus"), environment);
    EXPECT_TRUE(child.passed()) << child.output.toStdString();
}

TEST(KeychainChild, DISABLED_SilentBus) {
    ASSERT_TRUE(ChildProcess::isChild());
    ManualTimeSource clock;
    const Keychain& keychain = Keychain::defaultKeychain();
    int calls = 0;
    // Starts as success, so the value checked below can only have come from the completion.
    KeychainStatus status = errSecSuccess;
    keychain.findGenericPassword(Keyring::uniqueAccount(QStringLiteral("silent")),
                                 [&](KeychainStatus s, const QByteArray&) {
                                     ++calls;
                                     status = s;
                                 });
    // Real time passes here while the manual clock stands still, so a completion now would not be
    // due to the time limit.
    spinEventLoop(300);
    EXPECT_EQ(calls, 0);
    clock.advance(keychain.timeoutInterval());
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(status, errSecNotAvailable);
    // A second full interval, followed by a turn of the event loop, would bring out a timer or a
    // late reply that completes the operation again.
    clock.advance(keychain.timeoutInterval());
    spinEventLoop(100);
    EXPECT_EQ(calls, 1);
}
