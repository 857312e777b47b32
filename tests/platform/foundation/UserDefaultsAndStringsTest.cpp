/*
 * Checks the settings store, the text helpers and the build settings against fixed expected
 * values. The store and the environment belong to the whole process, so the store tests call
 * resetForTesting between writing and reading, and the environment test unsets its variable. The
 * store keeps its values in defaults.ini in the configuration folder; build settings come from an
 * ini file named by a flag, the environment or a default.
 */
#include "platform/foundation/BuildSettings.h"
#include "platform/foundation/Describe.h"
#include "platform/foundation/LocalizedString.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/UserDefaults.h"

#include "tests/support/FileMode.h"
#include "tests/support/QtPrinters.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(UserDefaults, ValuesPersistAcrossReopening) {
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    defaults.setObject(QStringLiteral("someone@example.com"), "user_account_name");
    defaults.setObject(true, "user_accepted_termsconditions");
    ASSERT_TRUE(defaults.synchronize());
    // Without the reset the reads below could be answered from memory; with it they depend on what
    // synchronize wrote.
    defaults.resetForTesting();
    EXPECT_EQ(defaults.stringForKey("user_account_name"), "someone@example.com");
    EXPECT_TRUE(defaults.boolForKey("user_accepted_termsconditions"));
    defaults.removeObjectForKey("user_account_name");
    defaults.synchronize();
    defaults.resetForTesting();
    EXPECT_TRUE(defaults.stringForKey("user_account_name").isNull());
    EXPECT_FALSE(defaults.objectForKey("user_account_name").isValid());
}

TEST(UserDefaults, TheFileAndTheFoldersAreTheOwnersOnly) {
    // Umask 022 turns an ordinary 0666 file into 0644 and a 0777 folder into 0755, so 0600 and
    // 0700 have to come from modes the code asks for itself.
    const ScopedUmask permissive(022);
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    defaults.resetForTesting();
    defaults.setObject(QStringLiteral("someone@example.com"), "user_account_name");
    ASSERT_TRUE(defaults.synchronize());
    const QString config = Paths::configDir();
    const QString file = config + QStringLiteral("/defaults.ini");
    EXPECT_EQ(fileMode(config), 0700);
    EXPECT_EQ(fileMode(file), 0600);
    EXPECT_EQ(fileMode(Paths::dataDir()), 0700);

    // Left open to others by an earlier version: closed at the next use.
    setFileMode(config, 0755);
    setFileMode(file, 0644);
    setFileMode(Paths::dataDir(), 0755);
    // Both paths below were worked out earlier and nothing goes through the store before the
    // checks, so the reset itself has to tighten the config folder and the file.
    defaults.resetForTesting();
    EXPECT_EQ(fileMode(config), 0700);
    EXPECT_EQ(fileMode(file), 0600);
    EXPECT_EQ(fileMode(Paths::dataDir()), 0700);
    defaults.setObject(QStringLiteral("other@example.com"), "user_account_name");
    ASSERT_TRUE(defaults.synchronize());
    EXPECT_EQ(fileMode(file), 0600);
    defaults.resetForTesting();
    EXPECT_EQ(defaults.stringForKey("user_account_name"), "other@example.com");
}

TEST(LocalizedString, KnownKeysMissingKeysAndFormats) {
    EXPECT_EQ(LocalizedString("retry"), "Retry");
    EXPECT_EQ(LocalizedString("no_such_key_anywhere"), "no_such_key_anywhere");
    EXPECT_EQ(formatString("episode %@:%@", {"3", "10"}), "episode 3:10");
    EXPECT_EQ(formatString("%@ and %@", {"one"}), "one and (null)");
    EXPECT_EQ(formatString("no fields", {"x"}), "no fields");
}

TEST(Describe, NilAndValues) {
    EXPECT_EQ(describe(std::optional<qint64>()), "(null)");
    EXPECT_EQ(describe(std::optional<qint64>(7)), "7");
    // This is above the unsigned 32-bit limit of 4294967295, so a narrowed number would show here.
    EXPECT_EQ(describe(std::optional<qint64>(5000000000LL)), "5000000000");
    EXPECT_EQ(describe(std::optional<double>(1.5)), "1.5");
    EXPECT_EQ(describe(std::optional<double>(3.0)), "3");
    // A null string and an empty one are told apart: the null one gives the placeholder.
    EXPECT_EQ(describe(QString()), "(null)");
    EXPECT_EQ(describe(QStringLiteral("")), "");
}

TEST(BuildSettings, ReadsTheDemoFileAndResolvesCertificatePaths) {
    const BuildSettings demo =
        BuildSettings::fromFile(QStringLiteral(QVR_SOURCE_DIR "/config/demo.ini"));
    EXPECT_TRUE(demo.serviceHost.startsWith("http://127.0.0.1:"));
    EXPECT_EQ(demo.catalogueClientToken.size(), 56);
    // Forty bytes need 14 groups of four base64 characters, hence the 56 above.
    EXPECT_EQ(QByteArray::fromBase64(demo.catalogueClientToken.toLatin1()).size(), 40);
    EXPECT_EQ(demo.accountTokenTest.size(), 64);
    EXPECT_EQ(demo.accountTokenProduction.size(), 64);
    EXPECT_EQ(demo.crashReporterKey.size(), 40);
    EXPECT_FALSE(demo.adManifestURL.isEmpty());

    QTemporaryDir dir;
    const QString path = dir.filePath("s.ini");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(
        "[service]\nhost=https://svc.example\n[tls]\ncaCertificates=ca.pem, /abs/other.pem\n");
    file.close();
    const BuildSettings s = BuildSettings::fromFile(path);
    EXPECT_EQ(s.serviceHost, "https://svc.example");
    // A relative certificate is taken from the folder of the settings file, an absolute one stays,
    // and the space after the comma goes.
    EXPECT_EQ(s.extraCACertificates, QStringList({dir.filePath("ca.pem"), "/abs/other.pem"}));
}

TEST(BuildSettings, LocatesTheFileByFlagThenEnvironment) {
    qputenv("QVR_SETTINGS", "/from/environment.ini");
    EXPECT_EQ(BuildSettings::locate({"qvr", "--settings", "/from/flag.ini"}), "/from/flag.ini");
    EXPECT_EQ(BuildSettings::locate({"qvr"}), "/from/environment.ini");
    // Unset before the last check: while the variable is there, the default is not reached.
    qunsetenv("QVR_SETTINGS");
    EXPECT_TRUE(BuildSettings::locate({"qvr"}).endsWith("config/demo.ini"));
}
