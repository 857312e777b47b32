/*
 * Makes the asynchronous keychain calls blocking for tests: each wrapper starts an operation,
 * waits until its completion has stored a result, and returns that. The last two functions look at
 * the same keyring through the secret-tool program instead, so what the keychain wrote can be
 * checked without going through it.
 */
#include "tests/support/Keyring.h"

#include "tests/support/Wait.h"

#include <QProcess>
#include <QUuid>

namespace Keyring {

namespace {

// Longer than the keychain's own time limit, so the keychain is what gives up.
int waitLimitMs(const Keychain& keychain) {
    // A time limit of 15 seconds gives 20000 ms.
    return int(keychain.timeoutInterval() * 1000) + 5000;
}

template <typename Operation>
KeychainStatus waitForStatus(const Keychain& keychain, Operation operation) {
    std::optional<KeychainStatus> status;
    operation([&](KeychainStatus s) { status = s; });
    waitFor([&] { return status.has_value(); }, waitLimitMs(keychain));
    // Without a completion in time the status is errSecNotAvailable, so a caller sees a failure
    // and not a hang.
    return status.value_or(errSecNotAvailable);
}

struct SecretTool {
    bool ran = false;
    QByteArray output;
};

// The flag stays false when the program cannot start, runs over 15 seconds or crashes. A nonzero
// exit code still counts as having run.
SecretTool secretTool(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral("secret-tool"), arguments);
    SecretTool result;
    if (!process.waitForStarted(5000))
        return result;
    if (!process.waitForFinished(15000)) {
        process.kill();
        // Lets the killed process end before the QProcess is destroyed.
        process.waitForFinished(5000);
        return result;
    }
    result.ran = process.exitStatus() == QProcess::NormalExit;
    result.output = process.readAllStandardOutput();
    return result;
}

} // namespace

QString uniqueAccount(const QString& prefix) {
    // The random part keeps tests apart from each other and from entries left by earlier runs.
    return QStringLiteral("%1-%2@example.com")
        .arg(prefix, QUuid::createUuid().toString(QUuid::WithoutBraces));
}

// Looks up an account that nobody has stored. Only "not found" shows that the service answered
// properly, and it gives an empty string; any other status, success included, becomes the reason.
QString unavailableReason() {
    Keychain probe(Keychain::defaultKeychain().service());
    probe.setTimeoutInterval(15);
    const Found found = find(probe, uniqueAccount(QStringLiteral("probe")));
    if (found.status == errSecItemNotFound)
        return {};
    return QStringLiteral("the Secret Service did not answer as expected (status %1); run the "
                          "tests through scripts/test-session.sh, which starts a private keyring")
        .arg(found.status);
}

Found find(const Keychain& keychain, const QString& account) {
    std::optional<Found> found;
    keychain.findGenericPassword(account, [&](KeychainStatus status, const QByteArray& data) {
        found = Found{status, data};
    });
    waitFor([&] { return found.has_value(); }, waitLimitMs(keychain));
    return found.value_or(Found{});
}

KeychainStatus add(const Keychain& keychain, const QString& account, const QByteArray& data) {
    return waitForStatus(keychain, [&](Keychain::Completion done) {
        keychain.addGenericPassword(account, data, std::move(done));
    });
}

KeychainStatus update(const Keychain& keychain, const QString& account, const QByteArray& data) {
    return waitForStatus(keychain, [&](Keychain::Completion done) {
        keychain.updateGenericPassword(account, data, std::move(done));
    });
}

KeychainStatus remove(const Keychain& keychain, const QString& account) {
    return waitForStatus(keychain, [&](Keychain::Completion done) {
        keychain.deleteGenericPassword(account, std::move(done));
    });
}

std::optional<QByteArray> lookupWithSecretTool(const QString& service, const QString& account) {
    const SecretTool tool = secretTool({QStringLiteral("lookup"), QStringLiteral("user"), account,
                                        QStringLiteral("server"), service});
    // An entry with an empty secret is reported like a missing one.
    if (!tool.ran || tool.output.isEmpty())
        return std::nullopt;
    return tool.output;
}

int countWithSecretTool(const QString& service, const QString& account) {
    const SecretTool tool =
        secretTool({QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("user"),
                    account, QStringLiteral("server"), service});
    if (!tool.ran)
        return -1;
    int count = 0;
    for (const QByteArray& line : tool.output.split('\n')) {
        // Each item found is headed by its object path in brackets, so two matches give 2. No
        // match gives 0, while -1 means the tool did not run properly.
        if (line.startsWith("[/"))
            ++count;
    }
    return count;
}

} // namespace Keyring
