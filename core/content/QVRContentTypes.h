#pragma once

// Codes that the record classes pass to the content manager. Plain integers: a filter code
// outside its set counts as none.
enum QVRContentType : int {
    QVRContentTypeSeries = 0,
    QVRContentTypeSeason = 1,
    QVRContentTypeEpisode = 2,
};

enum QVRSeriesFilter : int {
    QVRSeriesFilterNone = 0,
    QVRSeriesFilterMostSeen = 1,
    QVRSeriesFilterMostRecent = 2,
    QVRSeriesFilterChannel = 3,
};

enum QVRSeasonFilter : int {
    QVRSeasonFilterNone = 0,
    QVRSeasonFilterSeries = 1,
};

enum QVREpisodeFilter : int {
    QVREpisodeFilterNone = 0,
    QVREpisodeFilterMostSeen = 1,
    QVREpisodeFilterMostRecent = 2,
    QVREpisodeFilterChannel = 3,
    QVREpisodeFilterSeries = 4,
    QVREpisodeFilterSeason = 5,
};
