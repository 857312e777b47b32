#include "platform/foundation/LocalizedString.h"

#include "tests/support/QtPrinters.h"

#include <QFile>
#include <QHash>

#include <gtest/gtest.h>

namespace {

// Keys the screens, the player and the status view look up (the alerts' keys are checked with
// the error handler).
const char* const keys[] = {
    // the status view
    "content_does_not_exist",
    // tabs, titles, home, details, live, player
    "home",
    "a_z",
    "live",
    "settings",
    "program",
    "most_watched",
    "latest",
    "season %@",
    "episode %@:%@",
    "published %@ at %@",
    "available_to %@ at %@",
    "showing_on",
    "watch_live",
    "loading",
    "unavailable",
    "subtitles",
    // terms, login form, account and settings menu
    "refresh",
    "accept",
    "terms_title",
    "login_title",
    "login_message",
    "username",
    "password",
    "login_button",
    "close_button",
    "signup_message %@",
    "login_successful",
    "ok_button",
    "logout_title",
    "logout_message",
    "account",
    "help",
    "contacts",
};

// The table as written: every key with its raw value, in file order, duplicates kept.
QList<QPair<QString, QString>> tableEntries() {
    QFile file(QStringLiteral(":/strings/en.strings"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<QPair<QString, QString>> entries;
    for (const QString& raw : QString::fromUtf8(file.readAll()).split(u'\n')) {
        const QString line = raw.trimmed();
        const qsizetype eq = line.indexOf(u'=');
        if (line.startsWith(u'#') || eq <= 0)
            continue;
        entries.append({line.left(eq).trimmed(), line.mid(eq + 1).trimmed()});
    }
    return entries;
}

} // namespace

TEST(Strings, EveryKeyAskedForHasAText) {
    QHash<QString, QString> table;
    for (const auto& [key, value] : tableEntries())
        table.insert(key, value);
    for (const char* key : keys) {
        EXPECT_TRUE(table.contains(QString::fromUtf8(key))) << key << " is missing";
        EXPECT_FALSE(LocalizedString(QString::fromUtf8(key)).isEmpty()) << key;
    }
}

TEST(Strings, NoKeyIsWrittenTwice) {
    QHash<QString, int> seen;
    for (const auto& entry : tableEntries())
        EXPECT_EQ(seen[entry.first]++, 0) << qPrintable(entry.first) << " is written twice";
}

// A format key's text fills as many values as the key names, or a value would be lost or
// show as "(null)".
TEST(Strings, FormatTextsTakeAsManyValuesAsTheirKeys) {
    const QString placeholder = QStringLiteral("%@");
    for (const auto& [key, value] : tableEntries()) {
        if (key == QStringLiteral("logout_message")) {
            EXPECT_EQ(value.count(placeholder), 1) << qPrintable(key);
            continue;
        }
        EXPECT_EQ(value.count(placeholder), key.count(placeholder)) << qPrintable(key);
    }
}

TEST(Strings, TheEpisodeTextKeepsItsLeadingSpaceAfterTheSeasonText) {
    const QString season = formatString(LocalizedString(QStringLiteral("season %@")), {"2"});
    const QString episode =
        formatString(LocalizedString(QStringLiteral("episode %@:%@")), {"3", "10"});
    EXPECT_EQ(season + episode, QStringLiteral("Season 2 · Episode 3/10"));
}
