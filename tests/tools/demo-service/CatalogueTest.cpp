/*
 * Checks the generated catalogue directly, with no service running: equal arguments must give
 * equal content, and sizes, ids, titles and guide times must keep the rules that its users depend
 * on. The route tests need the first property most, because they compare a service's replies with
 * a catalogue they build themselves.
 */
#include "tools/demo-service/Catalogue.h"

#include <QJsonDocument>
#include <QSet>

#include <gtest/gtest.h>

TEST(Catalogue, SameSeedSameCatalogue) {
    const Catalogue a(150);
    const Catalogue b(150);
    ASSERT_EQ(a.episodes().size(), b.episodes().size());
    for (int i = 0; i < a.series().size(); ++i)
        EXPECT_EQ(a.seriesJSON(i, "http://h"), b.seriesJSON(i, "http://h"));
    // Steps of 97 take a sample from the whole list without rendering every episode twice.
    for (int i = 0; i < a.episodes().size(); i += 97)
        EXPECT_EQ(a.episodeJSON(i, "http://h"), b.episodeJSON(i, "http://h"));
    const auto guideA = a.guide(1700000000, 1700086400, {});
    const auto guideB = b.guide(1700000000, 1700086400, {});
    ASSERT_EQ(guideA.size(), guideB.size());
    for (int i = 0; i < guideA.size(); ++i)
        EXPECT_EQ(a.guideJSON(guideA.at(i), "h"), b.guideJSON(guideB.at(i), "h"));

    // A different seed has to change the content; without this check a catalogue that ignored its
    // seed would pass everything above.
    const Catalogue other(150, Catalogue::defaultSeed + 1);
    EXPECT_NE(other.seriesJSON(0, "h"), a.seriesJSON(0, "h"));
}

TEST(Catalogue, ShapeOfTheDefaultCatalogue) {
    const Catalogue catalogue(150);
    EXPECT_EQ(catalogue.series().size(), 150);
    EXPECT_EQ(catalogue.channels().size(), 6);

    QSet<QString> titles;
    QSet<QChar> firsts;
    for (const Catalogue::Series& series : catalogue.series()) {
        titles.insert(series.title);
        // Reading the first character requires that no title is empty.
        firsts.insert(series.title.at(0));
        EXPECT_GE(series.seasonCount, 1);
        EXPECT_LE(series.seasonCount, 8);
        EXPECT_TRUE(catalogue.channelIndex(series.channelID)) << qPrintable(series.channelID);
    }
    EXPECT_EQ(titles.size(), 150); // every title its own
    // At least one title must begin with each letter from A to Z, and with each of the other
    // characters listed below, small letters and digits included.
    for (char16_t c = u'A'; c <= u'Z'; ++c)
        EXPECT_TRUE(firsts.contains(QChar(c))) << char(c);
    for (char16_t c : {u'Æ', u'Ø', u'Å', u'1', u'0', u'e', u'i'})
        EXPECT_TRUE(firsts.contains(QChar(c)));

    QSet<qint64> episodeIDs;
    for (const Catalogue::Season& season : catalogue.seasons()) {
        EXPECT_GE(season.episodeCount, 6);
        EXPECT_LE(season.episodeCount, 20);
    }
    for (int i = 0; i < catalogue.episodes().size(); ++i) {
        const Catalogue::Episode& e = catalogue.episodes().at(i);
        episodeIDs.insert(e.id);
        EXPECT_LT(e.publishStart, e.publishStop);
    }
    // A set drops repeats, so equal sizes mean that no two episodes share an id.
    EXPECT_EQ(episodeIDs.size(), catalogue.episodes().size());
}

// Titles must stay unique well beyond the default size, here with 2000 series.
TEST(Catalogue, LargerCatalogueKeepsTitlesApart) {
    const Catalogue catalogue(2000);
    EXPECT_EQ(catalogue.series().size(), 2000);
    QSet<QString> titles;
    for (const Catalogue::Series& series : catalogue.series())
        titles.insert(series.title);
    EXPECT_EQ(titles.size(), 2000);
}

TEST(Catalogue, GuideCoversEveryDayWithoutGaps) {
    const Catalogue catalogue(150);
    // Around an arbitrary moment, and across a day boundary and before 1970.
    for (qint64 start : {qint64(1700000000), qint64(1700006400), qint64(-90000)}) {
        for (int channel = 0; channel < catalogue.channels().size(); ++channel) {
            // Asks for one day on one channel. The second start, 1700006400, is exactly 19676 days
            // after 1970, so it falls on midnight UTC. The third, -90000, lies on day -2, but C++
            // division would round -90000 / 86400 to -1, so negative times need rounding down.
            const auto entries = catalogue.guide(start, start + 86400, {channel});
            ASSERT_FALSE(entries.isEmpty());
            // Entries aren't cut to the window: the first may begin before it and the last may end
            // after it, but together they must cover all of it.
            EXPECT_LE(entries.first().start, start);
            EXPECT_GT(entries.first().stop, start);
            EXPECT_GE(entries.last().stop, start + 86400);
            // Each stop must equal the next start, which rules out overlaps as well as gaps.
            for (int i = 1; i < entries.size(); ++i)
                EXPECT_EQ(entries.at(i - 1).stop, entries.at(i).start);
            for (const auto& entry : entries)
                EXPECT_EQ(entry.channel, channel);
        }
    }
}
