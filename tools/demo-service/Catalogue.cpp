/*
 * Builds a whole demo catalogue in memory from a size and a seed, then answers lookups, list
 * filters and guide queries from it and renders records as JSON. Construction runs in a set order:
 * channels, then series with their seasons and episodes, then the sorted index lists. Records
 * refer to one another by position in flat lists, and the seasons of a series and the episodes of
 * a season lie side by side, so a selection is often just a range of indexes. The guide is not
 * stored but computed again per channel and day from the same seed. After construction the public
 * methods only read.
 */
#include "tools/demo-service/Catalogue.h"

#include <QDateTime>
#include <QRandomGenerator>

#include <algorithm>
#include <array>
#include <numeric>

namespace {

// Titles over the whole alphabet, with digits, small letters and the Norwegian letters; larger
// catalogues repeat them with a number ("Nordlys 2").
const QStringList& seriesTitles() {
    // The list's length and order feed the shuffle in makeSeries, so adding, removing or moving a
    // title changes the generated catalogue for a given seed.
    static const QStringList titles = {
        "Arctic Light",
        "Along the Fjord",
        "Autumn Harbour",
        "Blue Hour",
        "Border Town",
        "Bergen Nights",
        "Coastal Kitchen",
        "City of Bridges",
        "Cold Case North",
        "Deep Forest",
        "Dagen derpå",
        "Driftwood",
        "Echoes",
        "Eastern Shore",
        "Evening Tide",
        "Fjordliv",
        "Frost",
        "Family Table",
        "Glacier Road",
        "Grenseland",
        "Green Valley",
        "Harbour Lights",
        "Høstløv",
        "Hidden Islands",
        "Iskald",
        "Island Doctors",
        "Inside the Studio",
        "Jordbær",
        "Journey North",
        "Jazz at Midnight",
        "Kystvakt",
        "Kitchen Duel",
        "Kongens by",
        "Lighthouse Keepers",
        "Lofoten Stories",
        "Late Talk",
        "Midnight Sun",
        "Mountain Rescue",
        "Morgenkaffe",
        "Nordlys",
        "Night Shift",
        "North Sea Divers",
        "Open Water",
        "Old Town",
        "Oslo Beat",
        "Polar Station",
        "Porch Stories",
        "Paper Boats",
        "Quiet Village",
        "Quiz Night",
        "Reindeer Road",
        "River Bend",
        "Rainy Days",
        "Salt Water",
        "Storm Warning",
        "Summer Songs",
        "Tidewater",
        "Tromsø Tales",
        "Train North",
        "Under the Ice",
        "Uptown",
        "Ukjent land",
        "Vikingtid",
        "Valley of Wolves",
        "Vinterhage",
        "Westerly",
        "Wild Coast",
        "Winter Garden",
        "X-Ray Science",
        "Xylofon",
        "Young Sailors",
        "Yellow House",
        "Zero Gravity",
        "Zoo Keepers",
        "Ærlig talt",
        "Ære og ansvar",
        "Østkanten",
        "Øyeblikket",
        "Ørnereir",
        "Åpen post",
        "Årstidene",
        "Åsgårdsreia",
        "24 Hours North",
        "7 Days at Sea",
        "100 Years of Radio",
        "1814",
        "0-visjonen",
        "3 Sisters",
        "eXtra",
        "iFokus",
        "nattsending",
        "dokumentar",
        "tidsreisen",
    };
    return titles;
}

// Episode::titleWord is an index into this list. Its length bounds a random draw, so a longer or
// shorter list gives episodes other words.
const QStringList& episodeWords() {
    static const QStringList words = {
        "The Storm",   "First Light", "Homecoming",     "The Crossing", "Low Tide",
        "Old Friends", "The Letter",  "Northbound",     "Night Watch",  "The Island",
        "Thaw",        "The Harvest", "Second Chances", "The Bridge",   "Snowfall",
        "Open Doors",  "The Signal",  "Last Ferry",     "Lanterns",     "The Return",
        "Deep Water",  "Midsummer",   "The Long Road",  "Quiet Hours",
    };
    return words;
}

// Identifiers read as channel codes: the screens show a channel's identifier as its label.
const QList<std::array<const char*, 3>>& channelFacts() {
    // The order here sets both sortOrder and the channel index. That index picks a series' channel
    // and goes into the guide's seed, so reordering the rows changes both.
    static const QList<std::array<const char*, 3>> facts = {
        {"QVR1", "QVR 1", "The main channel: drama, documentaries and the evening news."},
        {"QVR2", "QVR 2", "Culture, debate and films."},
        {"NYHETER", "QVR Nyheter", "News around the clock."},
        {"SPORT", "QVR Sport", "Live sport and highlights."},
        {"BARN", "QVR Barn", "Programmes for children."},
        {"KULTUR", "QVR Kultur", "Concerts, theatre and the arts."},
    };
    return facts;
}

constexpr qint64 kDay = 86400;
constexpr qint64 kReference = 1609459200; // 2021-01-01T00:00:00Z
// Episode::rating indexes this array. The draw in makeSeries uses the literal bound 6, which has
// to match the number of entries.
const QString kRatings[] = {"A", "6", "9", "12", "15", "18"};

// Rounds towards minus infinity where C++ division rounds towards zero, so that times before 1970
// fall on the right day. For -1 and 86400 the quotient is 0 with remainder -1; the signs differ,
// so 1 is taken off and the day is -1. An exact division such as -86400 by 86400 stays -1.
qint64 floorDiv(qint64 a, qint64 b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// Formatting in UTC keeps the output independent of the host's time zone: kReference gives
// "2021-01-01T00:00:00Z".
QString isoTime(qint64 seconds) {
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC).toString(Qt::ISODate);
}

QString isoDay(qint64 seconds) {
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC).toString(QStringLiteral("yyyy-MM-dd"));
}

QString picture(const QString& base, const QString& kind, const QString& name) {
    // One arg call with three values fills the placeholders in a single pass, so a percent
    // sequence inside the base URL is not taken for a placeholder.
    return QStringLiteral("%1/images/%2/%3.png").arg(base, kind, name);
}

// Empty text, text that is not a whole number and a number beyond 64 bits give nullopt. The list
// filters use this to tell an unreadable value from an identifier that merely matches nothing.
std::optional<qint64> identifierFrom(const QString& text) {
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// Stable orders: the larger figure first, ties by identifier.
template <typename Item, typename Key> QList<int> orderBy(const QList<Item>& items, Key key) {
    QList<int> order(items.size());
    std::iota(order.begin(), order.end(), 0);
    // The indexes start in ascending order and the sort is stable, so equal keys keep record
    // order. That is also identifier order, because makeSeries hands out rising identifiers.
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return key(items.at(a)) > key(items.at(b)); });
    return order;
}

// Gives first, first + 1 and so on, count values in all; range(4, 3) is 4, 5, 6. A count of zero
// gives an empty list.
QList<int> range(int first, int count) {
    QList<int> indexes(count);
    std::iota(indexes.begin(), indexes.end(), first);
    return indexes;
}

} // namespace

// The seed is kept because guideOfDay needs it on later calls. A negative count is treated as
// zero: the channels then still exist, and their guide consists of programmes outside the
// catalogue.
Catalogue::Catalogue(int seriesCount, quint32 seed)
    : m_seed(seed) {
    makeChannels();
    makeSeries(std::max(seriesCount, 0), seed);
    makeOrders();
}

// Positions in this list are used as picture names by guideJSON and read back by pictureTitle, so
// the order is part of the picture URLs.
const QStringList& Catalogue::programTitles() {
    static const QStringList titles = {"Nyheter",       "Været",     "Sport i dag", "Morgenstudio",
                                       "Kveldsmagasin", "Barnetime", "Konsert",     "Debatt"};
    return titles;
}

// Has to run before makeSeries, which draws a channel index from the size of m_channels and
// appends to m_seriesOfChannel.
void Catalogue::makeChannels() {
    int order = 1;
    for (const auto& [id, name, description] : channelFacts()) {
        m_channels.append({QString::fromUtf8(id), QString::fromUtf8(name),
                           QString::fromUtf8(description), order++});
    }
    // One empty list per channel, at the same index as in m_channels.
    m_seriesOfChannel.resize(m_channels.size());
}

// A single generator supplies the draws one after another, so an added, removed or moved draw
// changes the records that follow it. The count does not influence the draws: with the same seed,
// a smaller catalogue equals the first series of a larger one.
void Catalogue::makeSeries(int count, quint32 seed) {
    QRandomGenerator random(seed);
    const QStringList& titles = seriesTitles();
    // A fixed shuffle, so that identifiers do not follow the alphabet.
    QList<int> titleOrder = range(0, int(titles.size()));
    // Walks from the end and swaps each place with a random one at or before it. The bound is i +
    // 1 so that a title may also stay where it is.
    for (qsizetype i = titleOrder.size() - 1; i > 0; --i)
        std::swap(titleOrder[i], titleOrder[random.bounded(int(i) + 1)]);

    for (int i = 0; i < count; ++i) {
        Series series;
        series.id = 1000 + i;
        // Number of full passes through the titles so far. With 93 titles, series 0 to 92 carry
        // the plain title; series 93 is in round 1 and repeats the title of series 0 with " 2"
        // added.
        const int round = i / int(titles.size());
        const QString base = titles.at(titleOrder.at(i % titles.size()));
        series.title = round == 0 ? base : QStringLiteral("%1 %2").arg(base).arg(round + 1);
        const int channel = int(random.bounded(m_channels.size()));
        series.channelID = m_channels.at(channel).id;
        series.description = QStringLiteral("%1 is a demo series on %2, made up for the local "
                                            "service.")
                                 .arg(series.title, m_channels.at(channel).name);
        // Taken before the loop below appends, so it is the position that the first season of this
        // series will get.
        series.firstSeason = int(m_seasons.size());
        series.seasonCount = 1 + int(random.bounded(8));
        const qint64 seriesStart =
            kReference + qint64(random.bounded(1600)) * kDay + qint64(random.bounded(24)) * 3600;
        // The series itself is appended only after its seasons, when its totals are known, so its
        // future position is noted here for them.
        const int seriesIndex = int(m_series.size());
        for (int s = 1; s <= series.seasonCount; ++s) {
            Season season;
            // Identifiers nest by decimal digits: series 1000, season 2, episode 5 give 1000,
            // 10002 and 1000205. They stay unique because a series has at most 8 seasons, which
            // fit one digit, and a season at most 20 episodes, which fit two.
            season.id = series.id * 10 + s;
            season.series = seriesIndex;
            season.number = s;
            season.firstEpisode = int(m_episodes.size());
            // Between 6 and 20 episodes. The count is never zero, which guideOfDay relies on when
            // it draws an episode of the season.
            season.episodeCount = 6 + int(random.bounded(15));
            for (int e = 1; e <= season.episodeCount; ++e) {
                Episode episode;
                episode.id = season.id * 100 + e;
                // The season is appended after its episodes, so the current size is the index it
                // will have.
                episode.season = int(m_seasons.size());
                episode.number = e;
                // Seasons start 120 days apart and episodes follow weekly: season 2, episode 3
                // comes 120 + 14 = 134 days after the series start. A season of 20 episodes runs
                // to day 133, past the start of the next one, so record order is not publication
                // order.
                episode.publishStart =
                    seriesStart + qint64(s - 1) * 120 * kDay + qint64(e - 1) * 7 * kDay;
                // Available for 2 to 8 years of 365 days.
                episode.publishStop =
                    episode.publishStart + qint64(2 + random.bounded(7)) * 365 * kDay;
                episode.lastBroadcast = episode.publishStart - qint64(1 + random.bounded(3)) * kDay;
                episode.views = random.bounded(1000000);
                // Whole minutes from 20 to 60, stored in seconds, so 1200 to 3600.
                episode.duration = 60 * (20 + int(random.bounded(41)));
                episode.titleWord = int(random.bounded(episodeWords().size()));
                episode.rating = quint8(random.bounded(6));
                episode.subtitles = random.bounded(4) != 0;
                episode.english = random.bounded(5) == 0;
                // The series' totals are gathered while its episodes are made; makeOrders later
                // sorts the series by them.
                series.views += episode.views;
                series.latestPublish = std::max(series.latestPublish, episode.publishStart);
                // The map entry must be made before the append, while the size still equals the
                // new episode's index. The season and series entries below follow the same rule.
                m_episodeByID.insert(episode.id, int(m_episodes.size()));
                m_episodes.append(episode);
            }
            m_seasonByID.insert(season.id, int(m_seasons.size()));
            m_seasons.append(season);
        }
        m_seriesByID.insert(series.id, seriesIndex);
        m_seriesOfChannel[channel].append(seriesIndex);
        m_series.append(series);
    }
}

// Sorts once so that the "most_seen" and "most_recent" filters can return a ready list. The lists
// hold indexes, so they would be out of date if records were added or reordered afterwards.
void Catalogue::makeOrders() {
    m_seriesMostSeen = orderBy(m_series, [](const Series& s) { return s.views; });
    m_seriesMostRecent = orderBy(m_series, [](const Series& s) { return s.latestPublish; });
    m_episodesMostSeen = orderBy(m_episodes, [](const Episode& e) { return e.views; });
    m_episodesMostRecent = orderBy(m_episodes, [](const Episode& e) { return e.publishStart; });
}

// Turns a public identifier into a position in the record list; the season and episode versions do
// the same with their own maps. An unknown identifier gives nullopt, which callers must check
// before indexing.
std::optional<int> Catalogue::seriesIndex(qint64 id) const {
    const auto it = m_seriesByID.constFind(id);
    return it == m_seriesByID.constEnd() ? std::nullopt : std::optional<int>(*it);
}

std::optional<int> Catalogue::seasonIndex(qint64 id) const {
    const auto it = m_seasonByID.constFind(id);
    return it == m_seasonByID.constEnd() ? std::nullopt : std::optional<int>(*it);
}

std::optional<int> Catalogue::episodeIndex(qint64 id) const {
    const auto it = m_episodeByID.constFind(id);
    return it == m_episodeByID.constEnd() ? std::nullopt : std::optional<int>(*it);
}

// Compares the identifiers one by one, with case: "SPORT" is found, "sport" is not.
std::optional<int> Catalogue::channelIndex(const QString& id) const {
    for (int i = 0; i < m_channels.size(); ++i) {
        if (m_channels.at(i).id == id)
            return i;
    }
    return std::nullopt;
}

// Separates two kinds of failure: an unknown filter, or "channel" with a null value, gives
// nullopt, while a channel that does not exist gives an empty list. Without a filter the series
// come in identifier order.
std::optional<QList<int>> Catalogue::seriesList(const QString& filter, const QString& value) const {
    if (filter.isEmpty())
        return range(0, int(m_series.size()));
    if (filter == QLatin1String("most_seen"))
        return m_seriesMostSeen;
    if (filter == QLatin1String("most_recent"))
        return m_seriesMostRecent;
    if (filter == QLatin1String("channel") && !value.isNull()) {
        const std::optional<int> channel = channelIndex(value);
        return channel ? m_seriesOfChannel.at(*channel) : QList<int>();
    }
    return std::nullopt;
}

std::optional<QList<int>> Catalogue::seasonList(const QString& filter, const QString& value) const {
    if (filter.isEmpty())
        return range(0, int(m_seasons.size()));
    if (filter != QLatin1String("series_id"))
        return std::nullopt;
    // A value that is not a number gives nullopt, whereas a number with no such series gives an
    // empty list.
    const std::optional<qint64> id = identifierFrom(value);
    if (!id)
        return std::nullopt;
    const std::optional<int> series = seriesIndex(*id);
    if (!series)
        return QList<int>();
    // The seasons of a series were appended together, so they form one unbroken range.
    return range(m_series.at(*series).firstSeason, m_series.at(*series).seasonCount);
}

std::optional<QList<int>> Catalogue::episodeList(const QString& filter,
                                                 const QString& value) const {
    if (filter.isEmpty())
        return range(0, int(m_episodes.size()));
    if (filter == QLatin1String("most_seen"))
        return m_episodesMostSeen;
    if (filter == QLatin1String("most_recent"))
        return m_episodesMostRecent;
    // Handled before the value is read as a number, since channel identifiers are text. An episode
    // does not store its channel, so each one is traced through its season to its series; an
    // unknown channel matches nothing and gives an empty list.
    if (filter == QLatin1String("channel")) {
        if (value.isNull())
            return std::nullopt;
        QList<int> selected;
        for (int i = 0; i < m_episodes.size(); ++i) {
            if (m_series.at(m_seasons.at(m_episodes.at(i).season).series).channelID == value)
                selected.append(i);
        }
        return selected;
    }
    const std::optional<qint64> id = identifierFrom(value);
    if (filter == QLatin1String("series_id") && id) {
        const std::optional<int> series = seriesIndex(*id);
        if (!series)
            return QList<int>();
        const Series& s = m_series.at(*series);
        // The range reaches from the first episode of the first season to the last episode of the
        // last. If the seasons have 6, 10 and 8 episodes starting at index 40, the last season
        // starts at 56 and the count is 56 + 8 - 40 = 24. A series has at least one season, so
        // this index exists.
        const Season& last = m_seasons.at(s.firstSeason + s.seasonCount - 1);
        const int first = m_seasons.at(s.firstSeason).firstEpisode;
        return range(first, last.firstEpisode + last.episodeCount - first);
    }
    if (filter == QLatin1String("season_id") && id) {
        const std::optional<int> season = seasonIndex(*id);
        if (!season)
            return QList<int>();
        return range(m_seasons.at(*season).firstEpisode, m_seasons.at(*season).episodeCount);
    }
    // Reached by an unknown filter and by an identifier filter whose value is not a number.
    return std::nullopt;
}

// Fills one UTC day of one channel with programmes back to back, without gaps. The result depends
// only on the catalogue, the channel and the day and not on the window asked for, so overlapping
// queries agree on the programmes they share.
QList<Catalogue::GuideEntry> Catalogue::guideOfDay(int channel, qint64 day) const {
    // The day goes in as its lower and upper 32 bits, so that no part of it is lost, also for
    // negative days.
    const std::array<quint32, 4> seeds = {m_seed, quint32(channel), quint32(day),
                                          quint32(quint64(day) >> 32)};
    QRandomGenerator random(seeds.data(), seeds.data() + seeds.size());
    // Programme lengths in seconds, from 15 to 90 minutes. The draw below uses the literal bound
    // 5, the number of entries.
    static const qint64 lengths[] = {900, 1800, 2700, 3600, 5400};
    const QList<int>& ofChannel = m_seriesOfChannel.at(channel);
    QList<GuideEntry> entries;
    const qint64 end = (day + 1) * kDay;
    for (qint64 t = day * kDay; t < end;) {
        GuideEntry entry;
        entry.channel = channel;
        entry.start = t;
        // The last programme is cut at midnight so that the next day can be made on its own. One
        // starting 900 seconds before midnight with a drawn length of 3600 lasts 900. The lengths
        // and the day are multiples of 900, so no programme is shorter than that.
        entry.stop = std::min(end, t + lengths[random.bounded(5)]);
        entry.rerun = random.bounded(3) == 0;
        // Three in four programmes are catalogue episodes if the channel has series. The empty
        // test comes first because the draw of a series below needs a range above zero.
        if (!ofChannel.isEmpty() && random.bounded(4) != 0) {
            const Series& series = m_series.at(ofChannel.at(random.bounded(ofChannel.size())));
            const Season& season =
                m_seasons.at(series.firstSeason + random.bounded(series.seasonCount));
            entry.episode = season.firstEpisode + int(random.bounded(season.episodeCount));
        } else {
            // entry.episode keeps its default of -1, by which guideJSON recognises a programme
            // outside the catalogue.
            entry.program = int(random.bounded(programTitles().size()));
        }
        entries.append(entry);
        t = entry.stop;
    }
    return entries;
}

// Entries come grouped by channel, in the order given, and by time within a channel. The channels
// must be valid indexes; one listed twice yields its entries twice.
QList<Catalogue::GuideEntry> Catalogue::guide(qint64 start, qint64 stop,
                                              const QList<int>& channels) const {
    QList<GuideEntry> entries;
    if (stop <= start)
        return entries;
    const QList<int> wanted = channels.isEmpty() ? range(0, int(m_channels.size())) : channels;
    for (int channel : wanted) {
        // The stop is exclusive, hence stop - 1: a window from 86400 to 172800 covers day 1 only
        // and does not make day 2 for nothing.
        for (qint64 day = floorDiv(start, kDay); day <= floorDiv(stop - 1, kDay); ++day) {
            for (const GuideEntry& entry : guideOfDay(channel, day)) {
                // Whole days are made, so programmes outside the window are dropped here. One that
                // is running at the start or the stop is kept with its full times.
                if (entry.stop > start && entry.start < stop)
                    entries.append(entry);
            }
        }
    }
    return entries;
}

QString Catalogue::seasonTitle(int index) const {
    return QStringLiteral("Sesong %1").arg(m_seasons.at(index).number);
}

// Number and word together, such as "3. Homecoming".
QString Catalogue::episodeTitle(int index) const {
    const Episode& e = m_episodes.at(index);
    return QStringLiteral("%1. %2").arg(e.number).arg(episodeWords().at(e.titleWord));
}

// Like the other record renderers, takes an index that must exist, for example one from
// channelIndex, and a base URL to which paths starting with "/" are added.
QJsonObject Catalogue::channelJSON(int index, const QString& base) const {
    const Channel& c = m_channels.at(index);
    const QString live = QStringLiteral("%1/media/live/%2/manifest.mpd").arg(base, c.id);
    return {{"channelID", c.id},
            {"channelLogo", picture(base, "channel", c.id)},
            {"liveStreamUrl", live},
            {"liveStreamUrlPremium", live},
            {"channelUrl", QStringLiteral("%1/channels/%2").arg(base, c.id)},
            {"channelDescription", c.description},
            {"sortOrder", c.sortOrder}};
}

// The short title is simply the first 12 characters, so "Along the Fjord" becomes "Along the Fj".
QJsonObject Catalogue::seriesJSON(int index, const QString& base) const {
    const Series& s = m_series.at(index);
    const QString id = QString::number(s.id);
    return {{"seriesID", s.id},
            {"seriesTitle", s.title},
            {"seriesShortTitle", s.title.left(12)},
            {"seriesDescription", s.description},
            {"seriesShortDescription", QStringLiteral("%1 seasons").arg(s.seasonCount)},
            {"seriesImage", picture(base, "series", id)},
            {"seriesLogo", picture(base, "series", id + "-logo")},
            {"numberOfSeasons", s.seasonCount},
            {"channelID", s.channelID},
            {"externalReferenceID", QStringLiteral("EXT-S%1").arg(s.id)}};
}

QJsonObject Catalogue::seasonJSON(int index, const QString& base) const {
    const Season& s = m_seasons.at(index);
    const Series& series = m_series.at(s.series);
    return {
        {"seasonID", s.id},
        {"seriesID", series.id},
        {"seasonNumber", s.number},
        {"seasonTitle", seasonTitle(index)},
        {"seasonDescription", QStringLiteral("Season %1 of %2.").arg(s.number).arg(series.title)},
        {"seasonImage", picture(base, "season", QString::number(s.id))},
        {"numberOfEpisodes", s.episodeCount}};
}

// Season and series data are not stored in the episode but reached through its season index and
// that season's series index. The spoken language and "geoBlocking" both follow from the english
// flag, and the subtitle language is empty when there are no subtitles.
QJsonObject Catalogue::episodeJSON(int index, const QString& base) const {
    const Episode& e = m_episodes.at(index);
    const Season& season = m_seasons.at(e.season);
    const Series& series = m_series.at(season.series);
    const QString id = QString::number(e.id);
    // Used for both the ordinary and the premium link.
    const QString stream = QStringLiteral("%1/media/episode/manifest.mpd?id=%2").arg(base, id);
    const QString title = episodeTitle(index);
    return {{"episodeID", e.id},
            {"seriesID", series.id},
            {"seasonID", season.id},
            {"episodeNumber", e.number},
            {"seasonNumber", season.number},
            {"numberOfEpisodesInSeason", season.episodeCount},
            {"episodeTitle", title},
            {"episodeShortTitle", episodeWords().at(e.titleWord)},
            {"episodeDescription", QStringLiteral("%1, season %2, episode %3: %4.")
                                       .arg(series.title)
                                       .arg(season.number)
                                       .arg(e.number)
                                       .arg(episodeWords().at(e.titleWord))},
            {"episodeShortDescription", series.title},
            {"episodeImagePoster", picture(base, "episode", id + "-poster")},
            {"episodeImagePromo", picture(base, "episode", id + "-promo")},
            {"externalReferenceID", QStringLiteral("EXT-E%1").arg(e.id)},
            {"channelID", series.channelID},
            {"geoBlocking", e.english ? "NONE" : "NO"},
            {"hasSubtitles", e.subtitles},
            {"lastBroadcast", isoDay(e.lastBroadcast)},
            {"parentalRating", kRatings[e.rating]},
            {"publishStart", isoTime(e.publishStart)},
            {"publishStop", isoTime(e.publishStop)},
            {"spokenLanguage", e.english ? "en" : "no"},
            {"subtitlesLanguage", e.subtitles ? "nb" : ""},
            {"videoAspectRate", "16:9"},
            {"videoDuration", e.duration},
            {"videoStreamLink", stream},
            {"videoStreamLinkPremium", stream}};
}

// Writes one of two shapes. Both have "program" with a title and a picture, but "episode" and
// "series" are present only for a catalogue episode. Identifiers are strings here, while the
// record renderers write numeric ones as numbers.
QJsonObject Catalogue::guideJSON(const GuideEntry& entry, const QString& base) const {
    const Channel& channel = m_channels.at(entry.channel);
    QJsonObject json{{"startTime", isoTime(entry.start)},
                     {"stopTime", isoTime(entry.stop)},
                     {"rerun", entry.rerun},
                     {"channel", QJsonObject{{"id", channel.id},
                                             {"logoUrl", picture(base, "channel", channel.id)}}}};
    if (entry.episode < 0) {
        json.insert(
            "program",
            QJsonObject{{"title", programTitles().at(entry.program)},
                        {"pictureUrl", picture(base, "program", QString::number(entry.program))}});
        return json;
    }
    const Episode& e = m_episodes.at(entry.episode);
    const Series& series = m_series.at(m_seasons.at(e.season).series);
    const QString seriesImage = picture(base, "series", QString::number(series.id));
    json.insert("episode", QJsonObject{{"id", QString::number(e.id)},
                                       {"title", episodeTitle(entry.episode)},
                                       {"pictureUrl", picture(base, "episode",
                                                              QString::number(e.id) + "-promo")}});
    json.insert("series", QJsonObject{{"id", QString::number(series.id)}, {"title", series.title}});
    // For an episode, "program" repeats the series' title and picture, so a client that reads only
    // "program" still has something to show.
    json.insert("program", QJsonObject{{"title", series.title}, {"pictureUrl", seriesImage}});
    return json;
}

// The reverse of the picture URLs: finds the text for a kind and a name. Channels come first
// because their names are text; an unknown kind ends in nullopt like an unknown record.
std::optional<QString> Catalogue::pictureTitle(const QString& kind, const QString& name) const {
    if (kind == QLatin1String("channel")) {
        if (const auto index = channelIndex(name))
            return m_channels.at(*index).name;
        return std::nullopt;
    }
    // The other records are known by number.
    bool ok = false;
    // The whole name must be a number. "1000205" can match an episode, but "1000205-promo" gives
    // nullopt, so a suffix has to be removed before the call.
    const qint64 id = name.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    if (kind == QLatin1String("series")) {
        if (const auto index = seriesIndex(id))
            return m_series.at(*index).title;
    } else if (kind == QLatin1String("season")) {
        // Two lines, the series title above the season, because "Sesong 2" alone would not tell
        // which series is meant.
        if (const auto index = seasonIndex(id))
            return m_series.at(m_seasons.at(*index).series).title + u'\n' + seasonTitle(*index);
    } else if (kind == QLatin1String("episode")) {
        if (const auto index = episodeIndex(id))
            return episodeTitle(*index);
    } else if (kind == QLatin1String("program")) {
        // The range is checked on the 64-bit value before narrowing to int, so a huge number
        // cannot wrap round to a valid index.
        if (id >= 0 && id < programTitles().size())
            return programTitles().at(int(id));
    }
    return std::nullopt;
}
