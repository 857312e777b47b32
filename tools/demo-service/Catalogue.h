#pragma once

#include <QColor>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The demo catalogue: channels, series, seasons and episodes made from a fixed seed, so that every
// run with the same size serves the same records, and a programme guide for any day, made the
// same way from the channel and the day. Records render as the service's JSON; every picture URL
// is absolute under "<base>/images/" and ends in ".png".
class Catalogue {
public:
    struct Channel {
        QString id;
        QString name;
        QString description;
        int sortOrder = 0;
    };
    struct Series {
        qint64 id = 0;
        QString title;
        QString description;
        QString channelID;
        qint64 views = 0;
        qint64 latestPublish = 0; // seconds since 1970 of its newest episode
        int firstSeason = 0;      // index into seasons()
        int seasonCount = 0;
    };
    struct Season {
        qint64 id = 0;
        int series = 0; // index into series()
        int number = 0;
        int firstEpisode = 0; // index into episodes()
        int episodeCount = 0;
    };
    struct Episode {
        qint64 id = 0;
        int season = 0; // index into seasons()
        int number = 0;
        qint64 publishStart = 0;
        qint64 publishStop = 0;
        qint64 lastBroadcast = 0;
        qint64 views = 0;
        int duration = 0; // seconds
        int titleWord = 0;
        quint8 rating = 0;
        bool subtitles = false;
        bool english = false;
    };
    // One programme of the guide; episode -1 for a programme outside the catalogue.
    struct GuideEntry {
        int channel = 0;
        qint64 start = 0;
        qint64 stop = 0;
        int episode = -1;
        int program = 0; // index into programTitles() when not an episode
        bool rerun = false;
    };

    static constexpr quint32 defaultSeed = 20240305;

    explicit Catalogue(int seriesCount, quint32 seed = defaultSeed);

    const QList<Channel>& channels() const { return m_channels; }
    const QList<Series>& series() const { return m_series; }
    const QList<Season>& seasons() const { return m_seasons; }
    const QList<Episode>& episodes() const { return m_episodes; }
    static const QStringList& programTitles();

    std::optional<int> seriesIndex(qint64 id) const;
    std::optional<int> seasonIndex(qint64 id) const;
    std::optional<int> episodeIndex(qint64 id) const;
    std::optional<int> channelIndex(const QString& id) const;

    // The records a list filter selects, in the service's order; nullopt for a filter that the
    // list does not know (or a value it cannot read). A filter that needs a value gets one.
    std::optional<QList<int>> seriesList(const QString& filter, const QString& value) const;
    std::optional<QList<int>> seasonList(const QString& filter, const QString& value) const;
    std::optional<QList<int>> episodeList(const QString& filter, const QString& value) const;

    // Entries of the given channels (indexes; all when empty) that overlap [start, stop).
    QList<GuideEntry> guide(qint64 start, qint64 stop, const QList<int>& channels) const;

    QJsonObject channelJSON(int index, const QString& base) const;
    QJsonObject seriesJSON(int index, const QString& base) const;
    QJsonObject seasonJSON(int index, const QString& base) const;
    QJsonObject episodeJSON(int index, const QString& base) const;
    QJsonObject guideJSON(const GuideEntry& entry, const QString& base) const;

    QString episodeTitle(int index) const;
    QString seasonTitle(int index) const;
    // The title drawn on a picture ("series", "season", "episode", "channel", "program"), or
    // nullopt for one that does not exist.
    std::optional<QString> pictureTitle(const QString& kind, const QString& id) const;

private:
    void makeChannels();
    void makeSeries(int count, quint32 seed);
    void makeOrders();
    QList<GuideEntry> guideOfDay(int channel, qint64 day) const;

    quint32 m_seed;
    QList<Channel> m_channels;
    QList<Series> m_series;
    QList<Season> m_seasons;
    QList<Episode> m_episodes;
    QHash<qint64, int> m_seriesByID;
    QHash<qint64, int> m_seasonByID;
    QHash<qint64, int> m_episodeByID;
    QList<QList<int>> m_seriesOfChannel;
    QList<int> m_seriesMostSeen;
    QList<int> m_seriesMostRecent;
    QList<int> m_episodesMostSeen;
    QList<int> m_episodesMostRecent;
};
