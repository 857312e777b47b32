/*
 * Checks that JSON keys land in the right properties of five record types. Each table row holds a
 * one-object JSON text and a reader that maps it through the record's own objectMapping(), calls
 * one getter and renders the result as text, so one string comparison serves strings, numbers,
 * booleans and dates. The table is then read a second time against each record's
 * attributesDictionary(), so a key declared there without a row fails the run. The last test
 * covers entity names, the flag for missing attributes, and the request paths that the response
 * descriptors accept.
 */
#include "core/model/QVRChannel.h"
#include "core/model/QVREPG.h"
#include "core/model/QVREpisode.h"
#include "core/model/QVRSeason.h"
#include "core/model/QVRSeries.h"
#include "platform/foundation/Describe.h"

#include <QSet>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs the JSON through the record's mapping and expects no error and exactly one object. The
// checks are EXPECT and not ASSERT because googletest's ASSERT macros need a function that returns
// void. Each check prints the JSON, which is what identifies the row when a mapping fails.
template <typename Record> std::shared_ptr<Record> mapRecord(const char* json) {
    Error error;
    const auto objects = Record::objectMapping()->mapJSON(json, QString(), &error);
    EXPECT_FALSE(error) << json;
    EXPECT_TRUE(objects && objects->size() == 1) << json;
    return std::dynamic_pointer_cast<Record>(objects->first());
}

// The show() overloads turn a getter's result into the text a row expects, and the getter's return
// type picks the overload. A null string becomes "nil" while an empty one stays empty, so the two
// remain distinct.
QString show(const QString& text) {
    return text.isNull() ? QStringLiteral("nil") : text;
}
// An empty optional shows as "nil", so a missing number can't be mistaken for 0.
QString show(const std::optional<qint64>& value) {
    return value ? describe(value) : QStringLiteral("nil");
}
QString show(const std::optional<double>& value) {
    return value ? describe(value) : QStringLiteral("nil");
}
// The condition asks whether a value is present, not whether it is true: a stored false goes
// through describe() and shows as "0", as the row with rerun "false" expects, and "nil" is left
// for an empty optional.
QString show(const std::optional<bool>& value) {
    return value ? describe(value) : QStringLiteral("nil");
}
// Converting to UTC makes the result independent of the offset in the input and of the machine's
// time zone: 10:20:30.5+01:00 shows as 09:20:30.500Z. Milliseconds are printed even when zero, so
// expected texts must end in .000Z for whole seconds.
QString show(const QDateTime& date) {
    return date.isValid() ? date.toUTC().toString(Qt::ISODateWithMs) : QStringLiteral("nil");
}

using Reader = std::function<QString(const char* json)>;

// Builds a row's reader. Record has to be named by the caller, while Getter is deduced from the
// member pointer, which std::invoke calls on the mapped object. The JSON is mapped afresh on each
// call, so no state passes between rows. The temporary shared_ptr lives until the end of the
// return statement, which keeps the record alive while show() works on the getter's result.
template <typename Record, typename Getter> Reader property(Getter getter) {
    return
        [getter](const char* json) { return show(std::invoke(getter, *mapRecord<Record>(json))); };
}

// One expectation: this JSON, mapped to this record, gives this text for one property. Several
// rows may share a key, for instance to feed the same property a string and a number.
struct Row {
    // Must equal the record's entityName(), because the coverage test matches rows to records by
    // this text.
    const char* record;
    const char* key; // the key path the row covers, or "" for none of the map
    const char* json;
    // Being a std::function, it hides the record and getter types, so rows for all five records
    // fit in one list.
    Reader read;
    // UTF-8 text in the form show() produces; "nil" stands for a null string, an empty optional or
    // an invalid date.
    const char* expected;
};

// The table is a function-local static, so it is built on the first call and then shared by the
// tests that read it. To cover a new key, add a row with its key path. Rows with an empty key
// check something else, such as a property name that is not itself a JSON key, or another date
// form, and don't count towards coverage.
const QList<Row>& rows() {
    // Some inputs are picked for their size or type. 4294967297 is 2^32 + 1 and would shrink to 1
    // in 32 bits; 9007199254740993 is 2^53 + 1, which a double can't hold exactly. Numbers may
    // arrive as text ("4" for numberOfSeasons) and text as numbers (7 for channelID). Dates also
    // come as seconds since 1970: 1709634030 is 2024-03-05T10:20:30Z. An unknown date form, or a
    // plain string where an object is expected, gives "nil".
    static const QList<Row> table = {
        // QVRChannel: 7 keys; four differ from their property.
        {"QVRChannel", "channelID", R"({"channelID": "7"})",
         property<QVRChannel>(&QVRChannel::channelID), "7"},
        {"QVRChannel", "channelID", R"({"channelID": 7})",
         property<QVRChannel>(&QVRChannel::channelID), "7"},
        {"QVRChannel", "channelLogo", R"({"channelLogo": "http://h/l.png"})",
         property<QVRChannel>(&QVRChannel::channelLogoURL), "http://h/l.png"},
        {"QVRChannel", "", R"({"channelLogoURL": "http://h/l.png"})",
         property<QVRChannel>(&QVRChannel::channelLogoURL), "nil"},
        {"QVRChannel", "liveStreamUrl", R"({"liveStreamUrl": "http://h/a.mpd"})",
         property<QVRChannel>(&QVRChannel::liveStreamURL), "http://h/a.mpd"},
        {"QVRChannel", "liveStreamUrlPremium", R"({"liveStreamUrlPremium": "http://h/p.mpd"})",
         property<QVRChannel>(&QVRChannel::liveStreamUrlPremium), "http://h/p.mpd"},
        {"QVRChannel", "channelUrl", R"({"channelUrl": "http://h/c"})",
         property<QVRChannel>(&QVRChannel::channelURL), "http://h/c"},
        {"QVRChannel", "channelDescription", R"({"channelDescription": "News"})",
         property<QVRChannel>(&QVRChannel::channelDescription), "News"},
        {"QVRChannel", "sortOrder", R"({"sortOrder": 3})",
         property<QVRChannel>(&QVRChannel::channelSortOrder), "3"},
        {"QVRChannel", "", R"({"channelSortOrder": 3})",
         property<QVRChannel>(&QVRChannel::channelSortOrder), "nil"},

        // QVREPG: 10 key paths into "channel", "episode", "series" and "program".
        {"QVREPG", "channel.id", R"({"channel": {"id": "2"}})",
         property<QVREPG>(&QVREPG::channelID), "2"},
        {"QVREPG", "episode.pictureUrl", R"({"episode": {"pictureUrl": "http://h/e.png"}})",
         property<QVREPG>(&QVREPG::episodeImageURL), "http://h/e.png"},
        {"QVREPG", "series.title",
         R"({"series": {"title": "Nordlys"}, "episode": {"title": "Ep 1"}})",
         property<QVREPG>(&QVREPG::episodeTitle), "Nordlys"},
        {"QVREPG", "", R"({"program": {"title": "Nyheter"}})",
         property<QVREPG>(&QVREPG::episodeTitle), "nil"},
        {"QVREPG", "episode.id", R"({"episode": {"id": 123456}})",
         property<QVREPG>(&QVREPG::episodeID), "123456"},
        {"QVREPG", "rerun", R"({"rerun": true})", property<QVREPG>(&QVREPG::rerun), "1"},
        {"QVREPG", "rerun", R"({"rerun": "false"})", property<QVREPG>(&QVREPG::rerun), "0"},
        {"QVREPG", "startTime", R"({"startTime": "2024-03-05T10:00:00Z"})",
         property<QVREPG>(&QVREPG::startTime), "2024-03-05T10:00:00.000Z"},
        {"QVREPG", "stopTime", R"({"stopTime": 1700000000})", property<QVREPG>(&QVREPG::stopTime),
         "2023-11-14T22:13:20.000Z"},
        {"QVREPG", "program.title", R"({"program": {"title": "Nyheter"}})",
         property<QVREPG>(&QVREPG::programTitle), "Nyheter"},
        {"QVREPG", "program.pictureUrl", R"({"program": {"pictureUrl": "http://h/p.png"}})",
         property<QVREPG>(&QVREPG::programImageUrl), "http://h/p.png"},
        {"QVREPG", "channel.logoUrl", R"({"channel": {"logoUrl": "http://h/c.png"}})",
         property<QVREPG>(&QVREPG::channelLogoURL), "http://h/c.png"},
        {"QVREPG", "", R"({"channel": "2"})", property<QVREPG>(&QVREPG::channelID), "nil"},
        {"QVREPG", "", R"({"channelID": "2"})", property<QVREPG>(&QVREPG::channelID), "nil"},

        // QVRSeries: 10 keys; the image and logo go to ...URL properties.
        {"QVRSeries", "channelID", R"({"channelID": "3"})",
         property<QVRSeries>(&QVRSeries::channelID), "3"},
        {"QVRSeries", "externalReferenceID", R"({"externalReferenceID": "EXT-9"})",
         property<QVRSeries>(&QVRSeries::externalReferenceID), "EXT-9"},
        {"QVRSeries", "numberOfSeasons", R"({"numberOfSeasons": "4"})",
         property<QVRSeries>(&QVRSeries::numberOfSeasons), "4"},
        {"QVRSeries", "seriesDescription", R"({"seriesDescription": "Long"})",
         property<QVRSeries>(&QVRSeries::seriesDescription), "Long"},
        {"QVRSeries", "seriesID", R"({"seriesID": 4294967297})",
         property<QVRSeries>(&QVRSeries::seriesID), "4294967297"},
        {"QVRSeries", "seriesImage", R"({"seriesImage": "http://h/s.png"})",
         property<QVRSeries>(&QVRSeries::seriesImageURL), "http://h/s.png"},
        {"QVRSeries", "", R"({"seriesImageURL": "http://h/s.png"})",
         property<QVRSeries>(&QVRSeries::seriesImageURL), "nil"},
        {"QVRSeries", "seriesLogo", R"({"seriesLogo": "http://h/l.png"})",
         property<QVRSeries>(&QVRSeries::seriesLogoURL), "http://h/l.png"},
        {"QVRSeries", "seriesShortDescription", R"({"seriesShortDescription": "Short"})",
         property<QVRSeries>(&QVRSeries::seriesShortDescription), "Short"},
        {"QVRSeries", "seriesShortTitle", R"({"seriesShortTitle": "N"})",
         property<QVRSeries>(&QVRSeries::seriesShortTitle), "N"},
        {"QVRSeries", "seriesTitle", R"({"seriesTitle": "Østkanten"})",
         property<QVRSeries>(&QVRSeries::seriesTitle), "Østkanten"},
        {"QVRSeries", "", R"({"mostSeenIndex": 1, "mostRecentIndex": 2})",
         property<QVRSeries>(&QVRSeries::mostSeenIndex), "nil"},

        // QVRSeason: 7 keys; three renamed.
        {"QVRSeason", "numberOfEpisodes", R"({"numberOfEpisodes": 12})",
         property<QVRSeason>(&QVRSeason::episodesInSeason), "12"},
        {"QVRSeason", "seasonDescription", R"({"seasonDescription": "About"})",
         property<QVRSeason>(&QVRSeason::seasonDescription), "About"},
        {"QVRSeason", "seasonID", R"({"seasonID": "100012"})",
         property<QVRSeason>(&QVRSeason::seasonID), "100012"},
        {"QVRSeason", "seasonImage", R"({"seasonImage": "http://h/x.png"})",
         property<QVRSeason>(&QVRSeason::seasonImageURL), "http://h/x.png"},
        {"QVRSeason", "seasonTitle", R"({"seasonTitle": "Sesong 2"})",
         property<QVRSeason>(&QVRSeason::seasonName), "Sesong 2"},
        {"QVRSeason", "", R"({"seasonName": "Sesong 2"})",
         property<QVRSeason>(&QVRSeason::seasonName), "nil"},
        {"QVRSeason", "seasonNumber", R"({"seasonNumber": 2})",
         property<QVRSeason>(&QVRSeason::seasonNumber), "2"},
        {"QVRSeason", "seriesID", R"({"seriesID": 1000})",
         property<QVRSeason>(&QVRSeason::seriesID), "1000"},
        {"QVRSeason", "", R"({"seasonShortDescription": "x"})",
         property<QVRSeason>(&QVRSeason::seasonShortDescription), "nil"},

        // QVREpisode: 26 keys; seven renamed.
        {"QVREpisode", "episodeDescription", R"({"episodeDescription": "D"})",
         property<QVREpisode>(&QVREpisode::episodeDescription), "D"},
        {"QVREpisode", "episodeID", R"({"episodeID": 9007199254740993})",
         property<QVREpisode>(&QVREpisode::episodeID), "9007199254740993"},
        {"QVREpisode", "seriesID", R"({"seriesID": 1000})",
         property<QVREpisode>(&QVREpisode::seriesID), "1000"},
        {"QVREpisode", "episodeImagePoster", R"({"episodeImagePoster": "http://h/p.png"})",
         property<QVREpisode>(&QVREpisode::episodeImagePosterURL), "http://h/p.png"},
        {"QVREpisode", "episodeImagePromo", R"({"episodeImagePromo": "http://h/q.png"})",
         property<QVREpisode>(&QVREpisode::episodeImagePromoURL), "http://h/q.png"},
        {"QVREpisode", "episodeTitle", R"({"episodeTitle": "Pilot"})",
         property<QVREpisode>(&QVREpisode::episodeName), "Pilot"},
        {"QVREpisode", "", R"({"episodeName": "Pilot"})",
         property<QVREpisode>(&QVREpisode::episodeName), "nil"},
        {"QVREpisode", "episodeNumber", R"({"episodeNumber": 3})",
         property<QVREpisode>(&QVREpisode::episodeNumber), "3"},
        {"QVREpisode", "seasonNumber", R"({"seasonNumber": 2})",
         property<QVREpisode>(&QVREpisode::seasonNumber), "2"},
        {"QVREpisode", "numberOfEpisodesInSeason", R"({"numberOfEpisodesInSeason": 10})",
         property<QVREpisode>(&QVREpisode::numberOfEpisodesInSeason), "10"},
        {"QVREpisode", "episodeShortDescription", R"({"episodeShortDescription": "S"})",
         property<QVREpisode>(&QVREpisode::episodeShortDescription), "S"},
        {"QVREpisode", "episodeShortTitle", R"({"episodeShortTitle": "P"})",
         property<QVREpisode>(&QVREpisode::episodeShortName), "P"},
        {"QVREpisode", "externalReferenceID", R"({"externalReferenceID": "X1"})",
         property<QVREpisode>(&QVREpisode::externalReferenceID), "X1"},
        {"QVREpisode", "channelID", R"({"channelID": "1"})",
         property<QVREpisode>(&QVREpisode::channelID), "1"},
        {"QVREpisode", "geoBlocking", R"({"geoBlocking": "NO"})",
         property<QVREpisode>(&QVREpisode::geoBlocking), "NO"},
        {"QVREpisode", "hasSubtitles", R"({"hasSubtitles": 1})",
         property<QVREpisode>(&QVREpisode::hasSubtitles), "1"},
        {"QVREpisode", "lastBroadcast", R"({"lastBroadcast": "2023-12-24"})",
         property<QVREpisode>(&QVREpisode::lastBroadcast), "2023-12-24T00:00:00.000Z"},
        {"QVREpisode", "parentalRating", R"({"parentalRating": 12})",
         property<QVREpisode>(&QVREpisode::parentalRating), "12"},
        {"QVREpisode", "publishStart", R"({"publishStart": "2024-03-05T10:20:30Z"})",
         property<QVREpisode>(&QVREpisode::publishStart), "2024-03-05T10:20:30.000Z"},
        {"QVREpisode", "publishStop", R"({"publishStop": "03/05/2030"})",
         property<QVREpisode>(&QVREpisode::publishStop), "2030-03-05T00:00:00.000Z"},
        {"QVREpisode", "seasonID", R"({"seasonID": 100012})",
         property<QVREpisode>(&QVREpisode::seasonID), "100012"},
        {"QVREpisode", "spokenLanguage", R"({"spokenLanguage": "no"})",
         property<QVREpisode>(&QVREpisode::spokenLanguage), "no"},
        {"QVREpisode", "subtitlesLanguage", R"({"subtitlesLanguage": "nb"})",
         property<QVREpisode>(&QVREpisode::subtitlesLanguage), "nb"},
        {"QVREpisode", "videoAspectRate", R"({"videoAspectRate": "16:9"})",
         property<QVREpisode>(&QVREpisode::videoAspectRatio), "16:9"},
        {"QVREpisode", "videoDuration", R"({"videoDuration": "1800.5"})",
         property<QVREpisode>(&QVREpisode::videoDuration), "1800.5"},
        {"QVREpisode", "videoStreamLinkPremium", R"({"videoStreamLinkPremium": "http://h/p.mpd"})",
         property<QVREpisode>(&QVREpisode::videoStreamPremiumURL), "http://h/p.mpd"},
        {"QVREpisode", "videoStreamLink", R"({"videoStreamLink": "http://h/v.mpd"})",
         property<QVREpisode>(&QVREpisode::videoStreamURL), "http://h/v.mpd"},
        {"QVREpisode", "", R"({"videoStreamURL": "http://h/v.mpd"})",
         property<QVREpisode>(&QVREpisode::videoStreamURL), "nil"},
        {"QVREpisode", "", R"({"videoAspectRatio": "16:9"})",
         property<QVREpisode>(&QVREpisode::videoAspectRatio), "nil"},

        // Every date form, in the order the conversion tries them, on one date property.
        {"QVREpisode", "", R"({"publishStart": "2024-03-05"})",
         property<QVREpisode>(&QVREpisode::publishStart), "2024-03-05T00:00:00.000Z"},
        {"QVREpisode", "", R"({"publishStart": "2024-03-05T23:59:59Z"})",
         property<QVREpisode>(&QVREpisode::publishStart), "2024-03-05T23:59:59.000Z"},
        {"QVREpisode", "", R"({"publishStart": "12/31/2024"})",
         property<QVREpisode>(&QVREpisode::publishStart), "2024-12-31T00:00:00.000Z"},
        {"QVREpisode", "", R"({"publishStart": "2024-03-05T10:20:30.5+01:00"})",
         property<QVREpisode>(&QVREpisode::publishStart), "2024-03-05T09:20:30.500Z"},
        {"QVREpisode", "", R"({"publishStart": "1709634030"})",
         property<QVREpisode>(&QVREpisode::publishStart), "2024-03-05T10:20:30.000Z"},
        {"QVREpisode", "", R"({"publishStart": 1709634030})",
         property<QVREpisode>(&QVREpisode::publishStart), "2024-03-05T10:20:30.000Z"},
        {"QVREpisode", "", R"({"publishStart": "5 March 2024"})",
         property<QVREpisode>(&QVREpisode::publishStart), "nil"},
        {"QVREpisode", "", R"({"publishStart": {"date": "2024-03-05"}})",
         property<QVREpisode>(&QVREpisode::publishStart), "nil"},
    };
    return table;
}

} // namespace

// Since mapRecord() also expects no error, the rows that end in "nil" prove that unusable input is
// dropped quietly and does not fail the mapping. EXPECT lets the loop go on, so one run reports
// all the rows that differ.
TEST(RecordMapping, EveryKeyOfEveryRecord) {
    // The expected text is decoded as UTF-8 because titles such as "Østkanten" go beyond ASCII.
    for (const Row& row : rows())
        EXPECT_EQ(row.read(row.json), QString::fromUtf8(row.expected))
            << row.record << " " << row.json;
}

// Guards the table itself: a key path in a record's dictionary needs at least one row that names
// it. The check runs in that direction alone, so a row key that the dictionary lacks is not
// reported here.
TEST(RecordMapping, TableCoversEachDeclaredKey) {
    const QList<QPair<QString, QMap<QString, QString>>> declared = {
        {QVRChannel::entityName(), QVRChannel::attributesDictionary()},
        {QVREPG::entityName(), QVREPG::attributesDictionary()},
        {QVRSeries::entityName(), QVRSeries::attributesDictionary()},
        {QVRSeason::entityName(), QVRSeason::attributesDictionary()},
        {QVREpisode::entityName(), QVREpisode::attributesDictionary()},
    };
    // Fixed counts, so adding or removing a key in a dictionary means changing the number here
    // too. QMap::value() returns 0 for a name that isn't listed, so a record left out of this map
    // fails as soon as its dictionary has a key.
    const QMap<QString, int> sizes = {
        {"QVRChannel", 7}, {"QVREPG", 10}, {"QVRSeries", 10}, {"QVRSeason", 7}, {"QVREpisode", 26}};
    for (const auto& [entity, dictionary] : declared) {
        EXPECT_EQ(dictionary.size(), sizes.value(entity)) << qPrintable(entity);
        // A set, because several rows may cover one key: the two channelID rows of QVRChannel
        // count once.
        QSet<QString> covered;
        for (const Row& row : rows()) {
            // The test on the first character skips rows whose key is the empty string.
            if (entity == QLatin1String(row.record) && *row.key)
                covered.insert(QString::fromUtf8(row.key));
        }
        for (const QString& key : dictionary.keys())
            EXPECT_TRUE(covered.contains(key)) << qPrintable(entity) << " " << qPrintable(key);
    }
}

// Checks what the record classes say about themselves without an instance: name, mapping flag and
// response descriptors.
TEST(RecordMapping, ClassSide) {
    // The names are spelled out here because the table repeats them as plain text; a renamed
    // entity would no longer match its rows.
    EXPECT_EQ(QVRChannel::entityName(), "QVRChannel");
    EXPECT_EQ(QVREPG::entityName(), "QVREPG");
    EXPECT_EQ(QVRSeries::entityName(), "QVRSeries");
    EXPECT_EQ(QVRSeason::entityName(), "QVRSeason");
    EXPECT_EQ(QVREpisode::entityName(), "QVREpisode");

    // Only the guide entry resets missing attributes to nil.
    EXPECT_TRUE(QVREPG::objectMapping()->assignsDefaultValueForMissingAttributes());
    EXPECT_FALSE(QVRChannel::objectMapping()->assignsDefaultValueForMissingAttributes());
    EXPECT_FALSE(QVREpisode::objectMapping()->assignsDefaultValueForMissingAttributes());

    struct Case {
        QList<ResponseDescriptor> descriptors;
        const char* path;
        // Whether at least one of the descriptors is expected to accept the path.
        bool matched;
    };
    // QVRChannel takes the bare list path but no id after it, while QVRSeries and QVREpisode take
    // both forms. "season/42" must not match the series descriptors. Guide paths are just a
    // number, and a negative one such as "-5" has to match as well.
    const Case cases[] = {
        {QVRChannel::responseDescriptors(), "channel", true},
        {QVRChannel::responseDescriptors(), "channel/1", false},
        {QVRSeries::responseDescriptors(), "series", true},
        {QVRSeries::responseDescriptors(), "series/42", true},
        {QVRSeries::responseDescriptors(), "season/42", false},
        {QVRSeason::responseDescriptors(), "season/42", true},
        {QVREpisode::responseDescriptors(), "episode", true},
        {QVREpisode::responseDescriptors(), "episode/4294967297", true},
        {QVREPG::responseDescriptors(), "1700000000", true},
        {QVREPG::responseDescriptors(), "-5", true},
    };
    for (const Case& c : cases) {
        // Gathers the result over all descriptors of the record, so one match is enough and their
        // order doesn't matter.
        bool matched = false;
        for (const ResponseDescriptor& d : c.descriptors) {
            // isNull() is stricter than isEmpty(): a key path set to an empty string would fail
            // here.
            EXPECT_TRUE(d.keyPath().isNull());
            // A single descriptor has to pass all three probes; two that each handle one method
            // would not add up to a match. 200 and 299 are the ends of the success range, tried
            // with POST and GET, and 404 must be refused so that an error answer isn't mapped to
            // records.
            matched = matched || (d.matches("POST", c.path, 200) && d.matches("GET", c.path, 299) &&
                                  !d.matches("GET", c.path, 404));
        }
        EXPECT_EQ(matched, c.matched) << c.path;
    }
}
