#pragma once

#include "platform/foundation/Error.h"
#include "platform/media/StreamRepresentation.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUrl>

#include <optional>
#include <vector>

// An MPEG-DASH manifest as far as the player needs it: the first period's adaptation sets, their
// representations and each representation's fragments, times in seconds on the presentation's
// time line (live: those of the live window). Segment information (SegmentTemplate, SegmentList)
// is inherited from the period and the adaptation set. Plain Qt Core and libxml2, so it builds on
// its own (fuzzing, the demo service).
class DashManifest {
public:
    struct TimelineEntry {
        qint64 t = -1; // -1: follows the previous entry
        qint64 d = 0;
        qint64 r = 0; // -1: repeats up to the next entry or the end
    };
    struct SegmentTemplate {
        qint64 timescale = 1;
        qint64 duration = 0;
        qint64 startNumber = 1;
        qint64 presentationTimeOffset = 0;
        double availabilityTimeOffset = 0; // seconds; infinite for "INF"
        QString media;
        QString initialization;
        bool hasTimeline = false; // a SegmentTimeline, maybe an empty one (nothing yet)
        std::vector<TimelineEntry> timeline;
    };
    struct Representation {
        QString id;
        QString mimeType;
        QString codecs;
        QString language;
        qint64 bandwidth = 0;
        int width = 0;
        int height = 0;
        int audioSamplingRate = 0;
        QUrl baseURL;
        std::optional<SegmentTemplate> segmentTemplate;
        QUrl initializationURL;
        FragmentList fragments;
    };
    struct AdaptationSet {
        QString id;
        quint32 type = 0; // a MediaStreamType, 0 when none fits
        QString contentType;
        QString mimeType;
        QString language;
        QString label;
        std::vector<Representation> representations;

        // The label, else the id.
        QString name() const { return label.isEmpty() ? id : label; }
    };
    // Bounds on the work a manifest may ask for; beyond them it is refused, never truncated. A
    // live window (the time-shift buffer back from now) keeps at most its latest maxFragments.
    struct Limits {
        qsizetype maxBytes = 4 * 1024 * 1024;
        int maxAdaptationSets = 64;
        int maxRepresentations = 64;
        qint64 maxFragments = 100'000;      // per representation
        qint64 maxTotalFragments = 400'000; // in the whole manifest
        // Seconds, for any time or duration in the manifest: keeps the arithmetic exact enough;
        // far beyond the age of any channel.
        double maxTime = 1000 * 365.25 * 86400.0;
    };
    // Live without a time-shift buffer depth: the fragments this far back from now.
    static constexpr double kDefaultLiveWindow = 300;

    bool dynamic = false;
    double mediaPresentationDuration = 0; // 0 when not given
    double minimumUpdatePeriod = -1;      // -1 when not given
    double timeShiftBufferDepth = -1;
    double suggestedPresentationDelay = -1;
    double minBufferTime = 0;
    double maxSegmentDuration = 0;
    // UTC, also when written without a zone; invalid when not given.
    QDateTime availabilityStartTime;
    QDateTime publishTime;
    double periodStart = 0;
    double periodDuration = -1; // -1 when not given
    std::vector<AdaptationSet> adaptationSets;

    // Reads a manifest fetched from `url`; `now` (seconds since 1970) places a live window.
    // On failure: nothing, and an error of MediaPlayerErrorDomain.
    static std::optional<DashManifest> read(const QByteArray& xml, const QUrl& url, double now,
                                            Error* error, const Limits& limits);
    static std::optional<DashManifest> read(const QByteArray& xml, const QUrl& url, double now,
                                            Error* error);

    // The manifest for a decoder that cannot take text streams: the text adaptation sets and any
    // Location removed, base URLs made absolute (it is read from elsewhere). Nothing when the XML
    // cannot be read; the input itself when it has no text stream.
    static std::optional<QByteArray> withoutTextStreams(const QByteArray& xml, const QUrl& url);

    // A MediaStreamType from an adaptation set's contentType, else its mimeType and codecs.
    static quint32 streamType(const QString& contentType, const QString& mimeType,
                              const QString& codecs);

    // xs:duration ("PT1H2M3.5S") in seconds; nothing for a malformed or negative one.
    static std::optional<double> parseDuration(const QString& text);
    // $RepresentationID$, $Number$, $Time$, $Bandwidth$ (with %0Nd widths) and $$.
    static QString expandTemplate(const QString& pattern, const QString& representationID,
                                  qint64 number, qint64 time, qint64 bandwidth);
};
