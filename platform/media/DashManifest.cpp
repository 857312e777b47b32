/*
 * Turns the XML of an MPD into a DashManifest whose representations carry finished fragment lists.
 * read() parses the text and hands the root to Reader, which works in two passes. The first reads
 * the times, the adaptation sets and the representations, and gives each representation a
 * FragmentPlan checked against the limits. The second makes the fragments from those plans, in the
 * same order. Just the first Period is used. withoutTextStreams() is a separate path that edits
 * the XML itself and returns new text.
 */
#include "platform/media/DashManifest.h"

#include "platform/media/MediaPlayerErrors.h"
#include "platform/media/PresentationStream.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <charconv>
#include <cmath>
#include <iterator>
#include <limits>
#include <memory>

namespace {

// What a reading step returns when it refuses the manifest; an empty optional means carry on.
// DashManifest::read() turns it into the caller's Error and adds the manifest's URL.
struct Failure {
    MediaPlayerErrorCode code;
    QString message;
};

struct XmlDocFree {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};

// Compares the local name and ignores the namespace, so a prefixed element matches as well.
bool isElement(const xmlNode* node, const char* name) {
    return node->type == XML_ELEMENT_NODE && xmlStrcmp(node->name, BAD_CAST name) == 0;
}

const xmlNode* firstChild(const xmlNode* parent, const char* name) {
    for (const xmlNode* child = parent->children; child; child = child->next) {
        if (isElement(child, name))
            return child;
    }
    return nullptr;
}

std::vector<const xmlNode*> children(const xmlNode* parent, const char* name) {
    std::vector<const xmlNode*> found;
    for (const xmlNode* child = parent->children; child; child = child->next) {
        if (isElement(child, name))
            found.push_back(child);
    }
    return found;
}

// A null QString when the attribute is missing.
QString attribute(const xmlNode* node, const char* name) {
    if (!node)
        return {};
    // libxml2 returns a copy that the caller owns. It is released with xmlFree() once the text has
    // been copied into the QString.
    xmlChar* value = xmlGetNoNsProp(node, BAD_CAST name);
    if (!value)
        return {};
    QString text = QString::fromUtf8(reinterpret_cast<const char*>(value)).trimmed();
    xmlFree(value);
    return text;
}

QString textOf(const xmlNode* node) {
    if (!node)
        return {};
    xmlChar* value = xmlNodeGetContent(node);
    if (!value)
        return {};
    QString text = QString::fromUtf8(reinterpret_cast<const char*>(value)).trimmed();
    xmlFree(value);
    return text;
}

// A time on a time line of ticks must stay well inside qint64.
constexpr double kMaxTicks = 4e18;

// An empty media name stands for the representation's base URL itself, with the range picking out
// the segment; listedURL() applies this.
struct SegmentURL {
    QString media;
    std::optional<ByteRange> range;
};

// The segment information of a representation, merged from its period, its adaptation set and
// its own: inner levels override outer ones attribute by attribute, element by element.
struct SegmentInfo {
    // None means that no level has a list or a template, and the representation is then taken as a
    // single file.
    enum class Kind { None, Template, List };
    Kind kind = Kind::None;
    // Lists use this too: their timescale, duration and timeline are read into the same structure
    // as a template's.
    DashManifest::SegmentTemplate timing;
    QString initializationSource;
    std::vector<SegmentURL> urls;
};

// Where fragments lie on the presentation's time line: within the period; those a live
// manifest does not list one by one, within the window back from now and available by now.
struct Bounds {
    // The infinite defaults mean "no bound", so comparisons need no special case. Later steps tell
    // a live presentation from a static one by whether now is finite.
    double periodStart = 0;
    double periodEnd = INFINITY;
    double windowStart = -INFINITY;
    double now = INFINITY;
};

// The fragments of one timeline entry within the bounds: numbers index + k, times time + k *
// duration (ticks), for k from first up to last (excluded).
struct TimelineRun {
    // Counts the fragments of the timeline before this entry. It starts at 0 whatever the
    // startNumber, which build() adds for templates, and it doubles as the position in a URL list.
    qint64 index;
    qint64 time;
    qint64 duration;
    qint64 first;
    qint64 last;
};

// A representation's fragments as worked out from its segment information before any is made:
// how many there are and what they are made from. Counting them first lets a manifest that asks
// for too many be refused before it costs anything.
struct FragmentPlan {
    enum class Kind { Whole, Numbered, Timeline, List, TimedList };
    Kind kind = Kind::Whole;
    QUrl whole;                               // Whole: the one fragment's URL
    std::vector<SegmentURL> urls;             // List, TimedList: the listed segments
    DashManifest::SegmentTemplate listTiming; // List, TimedList
    std::vector<TimelineRun> runs;            // Timeline, TimedList
    qint64 first = 0;                         // Numbered: segment indexes; List: URL indexes
    qint64 end = 0;
    // At most this many fragments, starting (seconds) no earlier and no later than these.
    qint64 count = 0;
    double earliest = INFINITY;
    double latest = -INFINITY;

    // Adds a group of fragments to the total and widens the range of start times. An empty group
    // is skipped, because its last start would lie before its first; a plan without fragments
    // therefore keeps the infinite defaults, and admit() looks at the times only when the count is
    // above zero.
    void span(qint64 fragments, double firstStart, double lastStart) {
        if (fragments <= 0)
            return;
        count += fragments;
        earliest = std::min(earliest, firstStart);
        latest = std::max(latest, lastStart);
    }
};

// Good for one manifest: the counters and the plans build up over a single read(). The planning
// methods depend on m_bounds and m_periodLength, so readTimes() and placePeriod() have to run
// before any adaptation set is read.
class Reader {
public:
    Reader(const QUrl& url, double now, const DashManifest::Limits& limits)
        : m_url(url)
        , m_now(now)
        , m_limits(limits) {}

    std::optional<Failure> read(const xmlNode* root, DashManifest& manifest);

private:
    std::optional<Failure> readTimes(const xmlNode* mpd, const xmlNode* period,
                                     DashManifest& manifest);
    std::optional<Failure> readDate(const xmlNode* mpd, const char* name, QDateTime& out) const;
    void placePeriod(const DashManifest& manifest);
    std::optional<Failure> readAdaptationSet(const xmlNode* node, int position, const QUrl& base,
                                             const xmlNode* period, DashManifest& manifest);
    std::optional<Failure> readRepresentation(const xmlNode* node, const xmlNode* set,
                                              const xmlNode* period, const QUrl& base,
                                              DashManifest::Representation& out);
    std::optional<Failure> readSegmentInfo(const std::vector<const xmlNode*>& levels,
                                           SegmentInfo& out);
    std::optional<Failure> readTiming(const xmlNode* node, DashManifest::SegmentTemplate& out);
    std::optional<Failure> readTimeline(const xmlNode* timeline,
                                        DashManifest::SegmentTemplate& out);
    std::optional<Failure> readSegmentURLs(const xmlNode* list, std::vector<SegmentURL>& out);
    std::optional<Failure> countEntry();
    std::optional<Failure> planTemplate(DashManifest::Representation& rep, FragmentPlan& plan);
    std::optional<Failure> planDuration(const DashManifest::Representation& rep,
                                        FragmentPlan& plan) const;
    std::optional<Failure> planList(SegmentInfo& info, DashManifest::Representation& rep,
                                    FragmentPlan& plan) const;
    void planWhole(const QUrl& url, FragmentPlan& plan) const;
    void spanRuns(const DashManifest::SegmentTemplate& timing, FragmentPlan& plan) const;
    // The plan's count and times against the limits.
    std::optional<Failure> admit(const DashManifest::Representation& rep, const FragmentPlan& plan);
    void build(DashManifest::Representation& rep, const FragmentPlan& plan) const;
    double startOf(const DashManifest::SegmentTemplate& timing, qint64 time) const;
    // The runs of a timeline within the bounds, at most `count` fragments from its start.
    std::optional<Failure> walkTimeline(const DashManifest::SegmentTemplate& timing, qint64 count,
                                        std::vector<TimelineRun>& out) const;
    std::optional<Failure> number(const QString& text, qint64 min, qint64 max, qint64& out,
                                  const char* what) const;
    std::optional<Failure> seconds(const QString& text, double& out, const char* what) const;
    // Appends a fragment cut to the period's end; one that starts after it is left out.
    void add(DashManifest::Representation& rep, double start, double duration, QUrl url,
             std::optional<ByteRange> range = std::nullopt) const;

    QUrl m_url;
    double m_now;
    DashManifest::Limits m_limits;
    Bounds m_bounds;
    double m_periodLength = -1;        // -1 when nobody says
    qint64 m_planned = 0;              // fragments of the representations read so far
    qint64 m_entriesRead = 0;          // timeline entries and segment URLs
    std::vector<FragmentPlan> m_plans; // one per representation, in manifest order
};

// Applied level by level, from the MPD down to the representation, each result being the base of
// the next. With the manifest at /a/live.mpd, a BaseURL of "video/" gives /a/video/. A level
// without one passes its base on unchanged, and where a level has several the first is used.
QUrl resolveBase(const QUrl& base, const xmlNode* node) {
    const QString text = textOf(firstChild(node, "BaseURL"));
    if (text.isEmpty())
        return base;
    return base.resolved(QUrl(text));
}

const xmlNode* nextSibling(const xmlNode* node, const char* name) {
    for (const xmlNode* next = node->next; next; next = next->next) {
        if (isElement(next, name))
            return next;
    }
    return nullptr;
}

// A missing attribute is no failure and leaves out as it was. Defaults rely on this, and so do
// values inherited from an outer level. Both limits are inclusive.
std::optional<Failure> Reader::number(const QString& text, qint64 min, qint64 max, qint64& out,
                                      const char* what) const {
    if (text.isNull())
        return std::nullopt;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    if (!ok || value < min || value > max)
        return Failure{MediaPlayerErrorManifestInvalid,
                       QStringLiteral("The manifest's %1 \"%2\" is out of range.")
                           .arg(QLatin1String(what), text)};
    out = value;
    return std::nullopt;
}

std::optional<Failure> Reader::seconds(const QString& text, double& out, const char* what) const {
    if (text.isNull())
        return std::nullopt;
    // The pattern has no sign, so a value that was read is zero or more. This leaves negative
    // numbers free to mean "not given", which the tests for >= 0 on the period's duration and the
    // time-shift depth rely on.
    const std::optional<double> value = DashManifest::parseDuration(text);
    if (!value || *value > m_limits.maxTime)
        return Failure{MediaPlayerErrorManifestInvalid,
                       QStringLiteral("The manifest's %1 \"%2\" is not a usable duration.")
                           .arg(QLatin1String(what), text)};
    out = *value;
    return std::nullopt;
}

std::optional<Failure> Reader::read(const xmlNode* root, DashManifest& manifest) {
    if (!root || !isElement(root, "MPD"))
        return Failure{MediaPlayerErrorManifestInvalid,
                       QStringLiteral("The document is not an MPD.")};
    const QString type = attribute(root, "type");
    // A missing type is accepted and counts as static.
    if (!type.isNull() && type != QLatin1String("static") && type != QLatin1String("dynamic"))
        return Failure{MediaPlayerErrorManifestInvalid,
                       QStringLiteral("Unknown presentation type \"%1\".").arg(type)};
    manifest.dynamic = type == QLatin1String("dynamic");

    const xmlNode* period = firstChild(root, "Period");
    if (!period)
        return Failure{MediaPlayerErrorManifestUnsupported,
                       QStringLiteral("The manifest has no period.")};
    // The order matters: the period is placed from these times, and the representations are
    // planned against the placed period.
    if (auto failure = readTimes(root, period, manifest))
        return failure;
    placePeriod(manifest);

    const QUrl base = resolveBase(resolveBase(m_url, root), period);
    const std::vector<const xmlNode*> sets = children(period, "AdaptationSet");
    if (sets.empty())
        return Failure{MediaPlayerErrorManifestUnsupported,
                       QStringLiteral("The period has no adaptation set.")};
    if (int(sets.size()) > m_limits.maxAdaptationSets)
        return Failure{MediaPlayerErrorManifestInvalid,
                       QStringLiteral("The period has too many adaptation sets.")};
    for (std::size_t i = 0; i < sets.size(); ++i) {
        if (auto failure = readAdaptationSet(sets[i], int(i), base, period, manifest))
            return failure;
    }
    // Every count is within the limits: only now are fragments made.
    auto plan = m_plans.cbegin();
    // Each accepted representation added one plan, and a failure would have ended the read, so
    // walking sets and representations in reading order pairs each with its own plan.
    for (DashManifest::AdaptationSet& set : manifest.adaptationSets) {
        for (DashManifest::Representation& rep : set.representations)
            build(rep, *plan++);
    }
    return std::nullopt;
}

std::optional<Failure> Reader::readDate(const xmlNode* mpd, const char* name,
                                        QDateTime& out) const {
    const QString text = attribute(mpd, name);
    if (text.isNull())
        return std::nullopt;
    out = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!out.isValid() || std::abs(double(out.toSecsSinceEpoch())) > m_limits.maxTime)
        return Failure{
            MediaPlayerErrorManifestInvalid,
            QStringLiteral("The %1 \"%2\" is not a date.").arg(QLatin1String(name), text)};
    // Manifests mean UTC where they name no zone, whatever the zone of this machine.
    if (out.timeSpec() == Qt::LocalTime)
        out.setTimeZone(QTimeZone::utc());
    // A time with an offset is converted here, 12:00+02:00 becoming 10:00 UTC. One without a zone
    // has just been relabelled with its clock reading kept, so this step does not shift it by the
    // machine's offset.
    out = out.toUTC();
    return std::nullopt;
}

// Fills in the manifest's times and works out the period's length. For a first period that starts
// at 0 without a duration, a next period at 300 s gives 300; with no next start, a 600 s
// presentation gives 600. When none of these is known the length stays -1, and the steps that need
// one have to check for that.
std::optional<Failure> Reader::readTimes(const xmlNode* mpd, const xmlNode* period,
                                         DashManifest& manifest) {
    if (auto f = seconds(attribute(mpd, "mediaPresentationDuration"),
                         manifest.mediaPresentationDuration, "mediaPresentationDuration"))
        return f;
    if (auto f = seconds(attribute(mpd, "minimumUpdatePeriod"), manifest.minimumUpdatePeriod,
                         "minimumUpdatePeriod"))
        return f;
    if (auto f = seconds(attribute(mpd, "timeShiftBufferDepth"), manifest.timeShiftBufferDepth,
                         "timeShiftBufferDepth"))
        return f;
    if (auto f = seconds(attribute(mpd, "suggestedPresentationDelay"),
                         manifest.suggestedPresentationDelay, "suggestedPresentationDelay"))
        return f;
    if (auto f = seconds(attribute(mpd, "minBufferTime"), manifest.minBufferTime, "minBufferTime"))
        return f;
    if (auto f = seconds(attribute(mpd, "maxSegmentDuration"), manifest.maxSegmentDuration,
                         "maxSegmentDuration"))
        return f;
    if (auto f = seconds(attribute(period, "start"), manifest.periodStart, "period start"))
        return f;
    if (auto f = seconds(attribute(period, "duration"), manifest.periodDuration, "period duration"))
        return f;
    // Stays -1 when no period follows or when the next one names no start. A next start that lies
    // before this period's own is not used.
    double nextStart = -1;
    if (const xmlNode* next = nextSibling(period, "Period")) {
        if (auto f = seconds(attribute(next, "start"), nextStart, "period start"))
            return f;
    }
    // Without a duration a period ends where the next one starts, else with the presentation.
    if (manifest.periodDuration >= 0)
        m_periodLength = manifest.periodDuration;
    else if (nextStart >= manifest.periodStart)
        m_periodLength = nextStart - manifest.periodStart;
    else if (manifest.mediaPresentationDuration > 0)
        m_periodLength = std::max(0.0, manifest.mediaPresentationDuration - manifest.periodStart);

    if (auto f = readDate(mpd, "availabilityStartTime", manifest.availabilityStartTime))
        return f;
    if (auto f = readDate(mpd, "publishTime", manifest.publishTime))
        return f;
    // placePeriod() measures now from this date, so a live window cannot be placed without it.
    if (manifest.dynamic && !manifest.availabilityStartTime.isValid())
        return Failure{MediaPlayerErrorManifestUnsupported,
                       QStringLiteral("A live manifest without an availability start time.")};
    return std::nullopt;
}

void Reader::placePeriod(const DashManifest& manifest) {
    // Turns the wall clock into presentation time. With availability starting at second 1000, the
    // clock at 5000 and a time-shift depth of 60 s, now is 4000 and the window starts at 3940. A
    // static presentation returns early and keeps the infinite now and window start.
    m_bounds.periodStart = manifest.periodStart;
    if (m_periodLength >= 0)
        m_bounds.periodEnd = manifest.periodStart + m_periodLength;
    if (!manifest.dynamic)
        return;
    // However old the channel, the work is the window's.
    m_bounds.now = m_now - double(manifest.availabilityStartTime.toMSecsSinceEpoch()) / 1000.0;
    m_bounds.windowStart =
        m_bounds.now - (manifest.timeShiftBufferDepth >= 0 ? manifest.timeShiftBufferDepth
                                                           : DashManifest::kDefaultLiveWindow);
}

} // namespace

quint32 DashManifest::streamType(const QString& contentType, const QString& mimeType,
                                 const QString& codecs) {
    // The declared content type wins, then the MIME type, and the codecs decide only for
    // application/mp4: with "stpp" or "wvtt" in front it is text, with anything else it is
    // unknown. Unknown is 0.
    if (contentType == QLatin1String("audio"))
        return MediaStreamTypeAudio;
    if (contentType == QLatin1String("video"))
        return MediaStreamTypeVideo;
    if (contentType == QLatin1String("text"))
        return MediaStreamTypeText;
    if (mimeType.startsWith(QLatin1String("audio/")))
        return MediaStreamTypeAudio;
    if (mimeType.startsWith(QLatin1String("video/")))
        return MediaStreamTypeVideo;
    if (mimeType.startsWith(QLatin1String("text/")) ||
        mimeType == QLatin1String("application/ttml+xml"))
        return MediaStreamTypeText;
    if (mimeType == QLatin1String("application/mp4") &&
        (codecs.startsWith(QLatin1String("stpp")) || codecs.startsWith(QLatin1String("wvtt"))))
        return MediaStreamTypeText;
    return 0;
}

namespace {

std::optional<Failure> Reader::readAdaptationSet(const xmlNode* node, int position,
                                                 const QUrl& base, const xmlNode* period,
                                                 DashManifest& manifest) {
    DashManifest::AdaptationSet set;
    set.id = attribute(node, "id");
    // The position, counted from 0, stands in for a missing id: the third set becomes "2".
    if (set.id.isEmpty())
        set.id = QString::number(position);
    set.contentType = attribute(node, "contentType");
    if (set.contentType.isEmpty())
        set.contentType = attribute(firstChild(node, "ContentComponent"), "contentType");
    set.mimeType = attribute(node, "mimeType");
    set.language = attribute(node, "lang");
    set.label = attribute(node, "label");
    if (set.label.isEmpty())
        set.label = textOf(firstChild(node, "Label"));
    const QUrl setBase = resolveBase(base, node);
    const std::vector<const xmlNode*> reps = children(node, "Representation");
    if (int(reps.size()) > m_limits.maxRepresentations)
        return Failure{
            MediaPlayerErrorManifestInvalid,
            QStringLiteral("Adaptation set %1 has too many representations.").arg(set.id)};
    // One representation that cannot be read refuses the whole manifest; it is not skipped.
    for (const xmlNode* rep : reps) {
        DashManifest::Representation out;
        if (auto failure = readRepresentation(rep, node, period, setBase, out))
            return failure;
        set.representations.push_back(std::move(out));
    }
    // The set's own MIME type comes first and its first representation's second. The codecs can be
    // taken straight from that representation, since they already fall back to the set's.
    const QString mime = set.mimeType.isEmpty() && !set.representations.empty()
                             ? set.representations.front().mimeType
                             : set.mimeType;
    const QString codecs = set.representations.empty() ? attribute(node, "codecs")
                                                       : set.representations.front().codecs;
    set.type = DashManifest::streamType(set.contentType, mime, codecs);
    manifest.adaptationSets.push_back(std::move(set));
    return std::nullopt;
}

// The representation's own value, else its adaptation set's.
QString inherited(const xmlNode* rep, const xmlNode* set, const char* name) {
    const QString own = attribute(rep, name);
    return own.isNull() ? attribute(set, name) : own;
}

std::optional<Failure> Reader::readRepresentation(const xmlNode* node, const xmlNode* set,
                                                  const xmlNode* period, const QUrl& base,
                                                  DashManifest::Representation& out) {
    out.id = attribute(node, "id");
    out.mimeType = inherited(node, set, "mimeType");
    out.codecs = inherited(node, set, "codecs");
    out.language = inherited(node, set, "lang");
    qint64 value = 0;
    if (auto f =
            number(attribute(node, "bandwidth"), 0, qint64(1) << 40, out.bandwidth, "bandwidth"))
        return f;
    if (auto f = number(inherited(node, set, "width"), 0, 1 << 16, value, "width"))
        return f;
    out.width = int(value);
    // number() leaves value alone when the attribute is missing. Without this reset, a
    // representation with a width of 1920 and no height would get 1920 as its height.
    value = 0;
    if (auto f = number(inherited(node, set, "height"), 0, 1 << 16, value, "height"))
        return f;
    out.height = int(value);
    value = 0;
    if (auto f = number(inherited(node, set, "audioSamplingRate"), 0, 1 << 24, value,
                        "audioSamplingRate"))
        return f;
    out.audioSamplingRate = int(value);
    out.baseURL = resolveBase(base, node);

    SegmentInfo info;
    // The levels go from outermost to innermost. readSegmentInfo() relies on that order both for
    // choosing the kind and for letting inner values win.
    if (auto failure = readSegmentInfo({period, set, node}, info))
        return failure;
    FragmentPlan plan;
    std::optional<Failure> failure;
    switch (info.kind) {
    case SegmentInfo::Kind::Template:
        // The template has to be in the representation before planning, because planTemplate() and
        // later build() read it from there. A list's timing moves into the plan instead.
        out.segmentTemplate = std::move(info.timing);
        failure = planTemplate(out, plan);
        break;
    case SegmentInfo::Kind::List:
        failure = planList(info, out, plan);
        break;
    case SegmentInfo::Kind::None:
        // A single file (a sidecar document): one fragment over the whole period.
        planWhole(out.baseURL, plan);
        break;
    }
    if (!failure)
        failure = admit(out, plan);
    if (failure)
        return failure;
    // Reached only by an accepted representation, which keeps m_plans in step with the
    // representations that are stored.
    m_plans.push_back(std::move(plan));
    return std::nullopt;
}

// Chooses the kind first, then merges only elements of that kind from the outside in. A
// SegmentTemplate on the period is therefore ignored once the representation has a SegmentList. A
// timescale of 1000 on the set and a duration of 4000 on the representation merge into segments of
// 4 s.
std::optional<Failure> Reader::readSegmentInfo(const std::vector<const xmlNode*>& levels,
                                               SegmentInfo& out) {
    // The innermost level that says decides between a template and a list.
    for (auto level = levels.rbegin(); level != levels.rend(); ++level) {
        if (firstChild(*level, "SegmentList")) {
            out.kind = SegmentInfo::Kind::List;
            break;
        }
        if (firstChild(*level, "SegmentTemplate")) {
            out.kind = SegmentInfo::Kind::Template;
            break;
        }
    }
    if (out.kind == SegmentInfo::Kind::None)
        return std::nullopt;
    const char* element = out.kind == SegmentInfo::Kind::List ? "SegmentList" : "SegmentTemplate";
    for (const xmlNode* level : levels) {
        const xmlNode* node = firstChild(level, element);
        if (!node)
            continue;
        if (auto failure = readTiming(node, out.timing))
            return failure;
        const QString source = attribute(firstChild(node, "Initialization"), "sourceURL");
        if (!source.isNull())
            out.initializationSource = source;
        // A list of URLs replaces the outer one as a whole. A level that has none, and only
        // adjusts the timing for instance, keeps the outer list.
        if (out.kind == SegmentInfo::Kind::List && firstChild(node, "SegmentURL")) {
            out.urls.clear();
            if (auto failure = readSegmentURLs(node, out.urls))
                return failure;
        }
    }
    return std::nullopt;
}

// Writes only what the element states, so calling it for each level in turn makes the inner values
// override the outer ones. The lower limit of 1 for timescale and duration keeps the later
// divisions away from zero. The upper limits keep single tick values far inside qint64: 2^60 is
// about 1.15e18, against a maximum of about 9.2e18.
std::optional<Failure> Reader::readTiming(const xmlNode* node, DashManifest::SegmentTemplate& out) {
    if (auto f =
            number(attribute(node, "timescale"), 1, qint64(1) << 40, out.timescale, "timescale"))
        return f;
    if (auto f = number(attribute(node, "duration"), 1, qint64(1) << 50, out.duration,
                        "segment duration"))
        return f;
    if (auto f = number(attribute(node, "startNumber"), 0, qint64(1) << 40, out.startNumber,
                        "startNumber"))
        return f;
    if (auto f = number(attribute(node, "presentationTimeOffset"), 0, qint64(1) << 60,
                        out.presentationTimeOffset, "presentationTimeOffset"))
        return f;
    const QString offset = attribute(node, "availabilityTimeOffset");
    // Kept as infinity. The planning steps test for it and then count one segment more than those
    // already complete.
    if (offset == QLatin1String("INF")) {
        out.availabilityTimeOffset = INFINITY;
    } else if (!offset.isNull()) {
        bool ok = false;
        out.availabilityTimeOffset = offset.toDouble(&ok);
        if (!ok || !(out.availabilityTimeOffset >= 0) ||
            out.availabilityTimeOffset > m_limits.maxTime)
            return Failure{
                MediaPlayerErrorManifestInvalid,
                QStringLiteral("The availability time offset \"%1\" is out of range.").arg(offset)};
    }
    const QString media = attribute(node, "media");
    if (!media.isNull())
        out.media = media;
    const QString initialization = attribute(node, "initialization");
    if (!initialization.isNull())
        out.initialization = initialization;
    if (const xmlNode* timeline = firstChild(node, "SegmentTimeline"))
        return readTimeline(timeline, out);
    return std::nullopt;
}

std::optional<Failure> Reader::readTimeline(const xmlNode* timeline,
                                            DashManifest::SegmentTemplate& out) {
    out.hasTimeline = true;
    // An inner timeline replaces the outer one entirely; entries of two levels do not mix.
    out.timeline.clear();
    for (const xmlNode* s : children(timeline, "S")) {
        if (qint64(out.timeline.size()) >= m_limits.maxFragments)
            return Failure{MediaPlayerErrorManifestInvalid,
                           QStringLiteral("The segment timeline is too long.")};
        if (auto failure = countEntry())
            return failure;
        DashManifest::TimelineEntry entry;
        if (auto f = number(attribute(s, "t"), 0, qint64(1) << 60, entry.t, "S@t"))
            return f;
        // Tested separately because number() accepts a missing attribute. Without a duration the
        // walk along the timeline could not advance.
        if (attribute(s, "d").isNull())
            return Failure{MediaPlayerErrorManifestInvalid,
                           QStringLiteral("A timeline entry without a duration.")};
        if (auto f = number(attribute(s, "d"), 1, qint64(1) << 50, entry.d, "S@d"))
            return f;
        // The value counts repeats after the first fragment, so 4 means five fragments. -1 leaves
        // the entry open-ended, and walkTimeline() works out how far it reaches.
        if (auto f = number(attribute(s, "r"), -1, m_limits.maxFragments, entry.r, "S@r"))
            return f;
        out.timeline.push_back(entry);
    }
    return std::nullopt;
}

// A period's timeline of 500 entries shared by 10 representations costs 5,000 reads here, even if
// few of its fragments are kept in the end.
std::optional<Failure> Reader::countEntry() {
    // Outer segment information is read again for each representation: the reads count too.
    if (++m_entriesRead > m_limits.maxTotalFragments)
        return Failure{MediaPlayerErrorManifestInvalid,
                       QStringLiteral("The manifest lists too many segments.")};
    return std::nullopt;
}

// "first-last" of a byte range.
std::optional<ByteRange> byteRange(const QString& text) {
    // At most 15 digits, so neither number can overflow the conversion to 64 bits.
    static const QRegularExpression pattern(QStringLiteral(R"(^(\d{1,15})-(\d{1,15})$)"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const ByteRange range{match.captured(1).toLongLong(), match.captured(2).toLongLong()};
    // Equal ends are accepted, reversed ones are not.
    if (range.last < range.first)
        return std::nullopt;
    return range;
}

std::optional<Failure> Reader::readSegmentURLs(const xmlNode* list, std::vector<SegmentURL>& out) {
    // Document order is kept, because a segment's position in the list decides its time.
    for (const xmlNode* node : children(list, "SegmentURL")) {
        if (qint64(out.size()) >= m_limits.maxFragments)
            return Failure{MediaPlayerErrorManifestInvalid,
                           QStringLiteral("The segment list is too long.")};
        if (auto failure = countEntry())
            return failure;
        SegmentURL url{attribute(node, "media"), std::nullopt};
        const QString range = attribute(node, "mediaRange");
        if (!range.isNull()) {
            url.range = byteRange(range);
            if (!url.range)
                return Failure{
                    MediaPlayerErrorManifestInvalid,
                    QStringLiteral("The media range \"%1\" is not a byte range.").arg(range)};
        }
        out.push_back(std::move(url));
    }
    return std::nullopt;
}

QUrl listedURL(const DashManifest::Representation& rep, const SegmentURL& segment) {
    return segment.media.isEmpty() ? rep.baseURL : rep.baseURL.resolved(QUrl(segment.media));
}

void Reader::add(DashManifest::Representation& rep, double start, double duration, QUrl url,
                 std::optional<ByteRange> range) const {
    // The last word on the period's end. With the end at 10 s, a 4 s fragment starting at 8 is cut
    // to 2 s, and one starting at 10 is dropped. A plan's count is thus an upper limit for what is
    // made.
    if (start >= m_bounds.periodEnd)
        return;
    duration = std::min(duration, m_bounds.periodEnd - start);
    rep.fragments.emplace_back(start, duration, std::move(url), range);
}

// A count from a computed number: negative ones are none, huge ones are capped.
qint64 countOf(double value) {
    // Written so that NaN gives 0 as well. An infinite period end comes out as the cap, and the
    // std::min around the call then settles on the real count.
    if (!(value > 0))
        return 0;
    return value >= kMaxTicks ? qint64(kMaxTicks) : qint64(value);
}

// Turns timeline entries into runs without making any fragment. At a timescale of 1000, three
// fragments of 4000 ticks from 0 and then one of 2000 give a run with index 0 and time 0, and a
// second with index 3 and time 12000. If the period ends at 10 s, the first run still keeps all
// three, the third starting at 8 s, and the second entry is dropped. count limits the fragments to
// the number of URLs when the timeline belongs to a list.
std::optional<Failure> Reader::walkTimeline(const DashManifest::SegmentTemplate& timing,
                                            qint64 count, std::vector<TimelineRun>& out) const {
    const double scale = double(timing.timescale);
    // The reverse of startOf(), from presentation seconds to the media's ticks. With a period
    // starting at 60 s, a timescale of 1000 and an offset of 5000, second 62 is tick 7000.
    const auto ticks = [&](double seconds) {
        return (seconds - m_bounds.periodStart) * scale + double(timing.presentationTimeOffset);
    };
    const double periodEnd = ticks(m_bounds.periodEnd);
    const double windowStart = ticks(m_bounds.windowStart);
    // Live, a fragment is there once it is complete, or that much earlier.
    const double available = ticks(m_bounds.now) + timing.availabilityTimeOffset * scale;
    const bool live = std::isfinite(m_bounds.now);
    // An entry without its own time goes on from here, where the previous entry ended.
    qint64 t = 0;
    qint64 index = 0;
    // Fragments kept so far in this timeline, for the limit per representation.
    qint64 walked = 0;
    for (std::size_t i = 0; i < timing.timeline.size() && index < count; ++i) {
        const DashManifest::TimelineEntry& entry = timing.timeline[i];
        if (entry.t >= 0)
            t = entry.t;
        const double d = double(entry.d);
        qint64 repeats = entry.r + 1;
        bool open = entry.r < 0;
        if (open) {
            // Up to the next entry's start, else to the end of the period or, live, to now.
            const bool bounded = i + 1 < timing.timeline.size() && timing.timeline[i + 1].t >= 0;
            if (!bounded && !live && !std::isfinite(periodEnd))
                return Failure{
                    MediaPlayerErrorManifestUnsupported,
                    QStringLiteral(
                        "An open-ended timeline entry in a presentation of unknown length.")};
            double end = bounded ? double(timing.timeline[i + 1].t) : periodEnd;
            // From tick 8000 to a next entry at 20000, a duration of 4000 gives 3 fragments; a
            // partial one at the end counts as a whole. The small subtraction keeps a rounding
            // error in an exact quotient from adding one more.
            double upTo = std::ceil((end - double(t)) / d - 1e-9);
            // A live entry with nothing to end it reaches as far as what is available. With 21000
            // ticks available and a duration of 4000 from 0, floor(5.25) gives 5 complete
            // fragments. With an infinite availability offset the one still in progress counts
            // too, giving 6.
            if (live && !bounded)
                upTo = std::min(upTo, std::isfinite(available)
                                          ? std::floor((available - double(t)) / d + 1e-9)
                                          : std::floor((ticks(m_bounds.now) - double(t)) / d) + 1);
            repeats = countOf(upTo);
        }
        // Checked in doubles before any of these products is made in qint64. The advance of t
        // below, and the times that spanRuns() and build() compute, rely on it.
        if (double(t) + double(repeats) * d > kMaxTicks)
            return Failure{MediaPlayerErrorManifestInvalid,
                           QStringLiteral("A segment timeline runs out of range.")};
        // What the manifest lists is there; what an open entry makes up is the live window's.
        qint64 first = open && live
                           ? std::min(repeats, countOf(std::floor((windowStart - double(t)) / d)))
                           : 0;
        qint64 last = std::min(repeats, countOf(std::ceil((periodEnd - double(t)) / d - 1e-9)));
        last = std::min(last, count - index);
        // Keeps the newest fragments when a live window holds too many: with a limit of 100 and
        // last at 250, first becomes at least 150. A listed entry gets no such trim and is refused
        // below instead.
        if (open && live)
            first = std::max(first, last - m_limits.maxFragments);
        if (last > first) {
            // The remaining allowance is on the right, so nothing is added to a possibly huge
            // count.
            if (last - first > m_limits.maxFragments - walked)
                return Failure{MediaPlayerErrorManifestInvalid,
                               QStringLiteral("The segment timeline lists too many fragments.")};
            walked += last - first;
            out.push_back({index, t, entry.d, first, last});
        }
        // Ends the walk when the period's end cut this entry short. A cut by count needs no test
        // here, since adding the full repeats carries index past count and ends the loop.
        if (last < repeats && double(t) + double(last) * d >= periodEnd)
            break;
        t += repeats * entry.d;
        index += repeats;
    }
    return std::nullopt;
}

// A timeline takes precedence over a fixed duration. With neither, a media pattern that needs a
// number or a time cannot be filled in and is refused, while a plain one is a single file over the
// whole period. The initialization URL is expanded with the start number and time 0.
std::optional<Failure> Reader::planTemplate(DashManifest::Representation& rep, FragmentPlan& plan) {
    const DashManifest::SegmentTemplate& tpl = *rep.segmentTemplate;
    if (!tpl.initialization.isEmpty())
        rep.initializationURL = rep.baseURL.resolved(QUrl(DashManifest::expandTemplate(
            tpl.initialization, rep.id, tpl.startNumber, 0, rep.bandwidth)));
    if (tpl.hasTimeline) {
        plan.kind = FragmentPlan::Kind::Timeline;
        // A template makes its URLs from a pattern, so unlike a list it puts no limit on the
        // count.
        if (auto failure = walkTimeline(tpl, std::numeric_limits<qint64>::max(), plan.runs))
            return failure;
        spanRuns(tpl, plan);
        return std::nullopt;
    }
    if (tpl.duration > 0)
        return planDuration(rep, plan);
    // Searched without the closing "$" so that forms with a width, such as "$Number%05d$", are
    // found too.
    if (tpl.media.contains(QLatin1String("$Number")) || tpl.media.contains(QLatin1String("$Time")))
        return Failure{
            MediaPlayerErrorManifestUnsupported,
            QStringLiteral("Representation %1 has neither a segment duration nor a timeline.")
                .arg(rep.id)};
    planWhole(rep.baseURL.resolved(QUrl(DashManifest::expandTemplate(
                  tpl.media, rep.id, tpl.startNumber, 0, rep.bandwidth))),
              plan);
    return std::nullopt;
}

// Works out a range of segment indexes from a fixed duration. Static: 60.5 s in segments of 4 s
// gives ceil(15.125) = 16, the last one cut to 0.5 s by add(). Live: with 100 s elapsed and a
// window of 30 s, end is 25 and first is floor(70 / 4) = 17, so indexes 17 to 24 are planned.
std::optional<Failure> Reader::planDuration(const DashManifest::Representation& rep,
                                            FragmentPlan& plan) const {
    const DashManifest::SegmentTemplate& tpl = *rep.segmentTemplate;
    const double segment = double(tpl.duration) / double(tpl.timescale);
    qint64 first = 0;
    qint64 end = 0;
    if (std::isfinite(m_bounds.now)) {
        // The segments available now (complete, or that much earlier), within the window.
        const double elapsed = m_bounds.now - m_bounds.periodStart;
        const double available =
            std::isfinite(tpl.availabilityTimeOffset)
                ? std::floor((elapsed + tpl.availabilityTimeOffset) / segment + 1e-9)
                : std::floor(elapsed / segment) + 1;
        // Bounds index * duration, which build() computes in qint64 for the template's time.
        if (available > kMaxTicks / double(tpl.duration))
            return Failure{MediaPlayerErrorManifestInvalid,
                           QStringLiteral("The live window is out of range.")};
        end = countOf(available);
        first = countOf(std::floor((m_bounds.windowStart - m_bounds.periodStart) / segment));
        // When the window holds more than the limit, the newest segments are kept.
        first = std::max(first, end - m_limits.maxFragments);
    } else {
        if (m_periodLength < 0)
            return Failure{
                MediaPlayerErrorManifestUnsupported,
                QStringLiteral("Representation %1 has segments but the presentation no length.")
                    .arg(rep.id)};
        const double count = std::ceil(m_periodLength / segment - 1e-9);
        if (count > double(m_limits.maxFragments))
            return Failure{MediaPlayerErrorManifestInvalid,
                           QStringLiteral("Representation %1 has too many fragments.").arg(rep.id)};
        end = qint64(count);
    }
    // Applies to live presentations as well: a period of known length gets no segments past its
    // end, however far now has moved on.
    if (std::isfinite(m_bounds.periodEnd))
        end = std::min(end, countOf(std::ceil(m_periodLength / segment - 1e-9)));
    plan.kind = FragmentPlan::Kind::Numbered;
    plan.first = first;
    // When the period ended before the window began, end lies below first. This makes the range
    // empty rather than negative.
    plan.end = std::max(first, end);
    plan.span(plan.end - first, m_bounds.periodStart + double(first) * segment,
              m_bounds.periodStart + double(plan.end - 1) * segment);
    return std::nullopt;
}

std::optional<Failure> Reader::planList(SegmentInfo& info, DashManifest::Representation& rep,
                                        FragmentPlan& plan) const {
    // A list names its initialization file directly, so no template is expanded here.
    if (!info.initializationSource.isEmpty())
        rep.initializationURL = rep.baseURL.resolved(QUrl(info.initializationSource));
    plan.urls = std::move(info.urls);
    plan.listTiming = std::move(info.timing);
    const DashManifest::SegmentTemplate& timing = plan.listTiming;
    if (timing.hasTimeline) {
        plan.kind = FragmentPlan::Kind::TimedList;
        // Passing the number of URLs keeps each run's index + k inside the list, which build()
        // uses without checking again.
        if (auto failure = walkTimeline(timing, qint64(plan.urls.size()), plan.runs))
            return failure;
        spanRuns(timing, plan);
        return std::nullopt;
    }
    // A single URL needs no duration because it covers the whole period. With several there would
    // be no way to tell where each one starts.
    if (timing.duration <= 0 && plan.urls.size() > 1)
        return Failure{
            MediaPlayerErrorManifestUnsupported,
            QStringLiteral("Representation %1 lists segments without their timing.").arg(rep.id)};
    plan.kind = FragmentPlan::Kind::List;
    plan.end = qint64(plan.urls.size());
    // Those that start within the period.
    const double segment = timing.duration > 0 ? double(timing.duration) / double(timing.timescale)
                                               : std::max(m_periodLength, 0.0);
    // With a 10 s period and 4 s segments, ceil(2.5) keeps three of the listed URLs and leaves out
    // the rest. A segment length of 0 skips this, as it could not be divided by.
    if (std::isfinite(m_bounds.periodEnd) && segment > 0)
        plan.end = std::min(
            plan.end, countOf(std::ceil((m_bounds.periodEnd - m_bounds.periodStart) / segment)));
    plan.span(plan.end, m_bounds.periodStart,
              m_bounds.periodStart + double(plan.end - 1) * segment);
    return std::nullopt;
}

void Reader::planWhole(const QUrl& url, FragmentPlan& plan) const {
    plan.kind = FragmentPlan::Kind::Whole;
    plan.whole = url;
    // A period of zero length gets no fragment. One of unknown length has an infinite end and gets
    // one, which build() gives a duration of 0.
    plan.span(m_bounds.periodStart < m_bounds.periodEnd ? 1 : 0, m_bounds.periodStart,
              m_bounds.periodStart);
}

// The offset is subtracted in integers before the change to double, since large tick values do not
// fit a double exactly and their small differences would be lost. At a timescale of 90000, time
// 1,800,090,000 with an offset of 1,800,000,000 is 1 s after the period's start.
double Reader::startOf(const DashManifest::SegmentTemplate& timing, qint64 time) const {
    return m_bounds.periodStart +
           double(time - timing.presentationTimeOffset) / double(timing.timescale);
}

void Reader::spanRuns(const DashManifest::SegmentTemplate& timing, FragmentPlan& plan) const {
    for (const TimelineRun& run : plan.runs) {
        // Times within a run rise; from one entry to the next they need not.
        plan.span(run.last - run.first, startOf(timing, run.time + run.first * run.duration),
                  startOf(timing, run.time + (run.last - 1) * run.duration));
    }
}

// Checks one representation's plan by itself and then the running total of the manifest, before
// any fragment is made. A representation that passes adds to m_planned, so a later one can be
// refused for the sum although its own count is small.
std::optional<Failure> Reader::admit(const DashManifest::Representation& rep,
                                     const FragmentPlan& plan) {
    if (plan.count > m_limits.maxFragments)
        return Failure{MediaPlayerErrorManifestInvalid,
                       QStringLiteral("Representation %1 has %2 fragments, more than the %3 read.")
                           .arg(rep.id)
                           .arg(plan.count)
                           .arg(m_limits.maxFragments)};
    m_planned += plan.count;
    if (m_planned > m_limits.maxTotalFragments)
        return Failure{
            MediaPlayerErrorManifestInvalid,
            QStringLiteral("The manifest lists %1 fragments up to representation %2, more than "
                           "the %3 read.")
                .arg(m_planned)
                .arg(rep.id)
                .arg(m_limits.maxTotalFragments)};
    // Without fragments both times are still infinite and would fail this test.
    if (plan.count > 0 &&
        (std::abs(plan.earliest) > m_limits.maxTime || std::abs(plan.latest) > m_limits.maxTime))
        return Failure{
            MediaPlayerErrorManifestInvalid,
            QStringLiteral("Representation %1 has a fragment beyond the time limit.").arg(rep.id)};
    return std::nullopt;
}

// Makes the fragments that the plan describes and cannot refuse anything itself. It depends on the
// bounds and the period length being the ones the plan was made with.
void Reader::build(DashManifest::Representation& rep, const FragmentPlan& plan) const {
    rep.fragments.reserve(std::size_t(plan.count));
    switch (plan.kind) {
    case FragmentPlan::Kind::Whole:
        add(rep, m_bounds.periodStart, std::max(m_periodLength, 0.0), plan.whole);
        return;
    case FragmentPlan::Kind::Numbered: {
        const DashManifest::SegmentTemplate& tpl = *rep.segmentTemplate;
        const double segment = double(tpl.duration) / double(tpl.timescale);
        for (qint64 index = plan.first; index < plan.end; ++index) {
            // With startNumber 1, a timescale of 1000 and a duration of 4000, index 17 becomes
            // number 18 and time 68000, starting 68 s into the period. The presentation time
            // offset goes into the template's time but not into the start.
            add(rep, m_bounds.periodStart + double(index) * segment, segment,
                rep.baseURL.resolved(QUrl(DashManifest::expandTemplate(
                    tpl.media, rep.id, tpl.startNumber + index,
                    tpl.presentationTimeOffset + index * tpl.duration, rep.bandwidth))));
        }
        return;
    }
    case FragmentPlan::Kind::Timeline: {
        const DashManifest::SegmentTemplate& tpl = *rep.segmentTemplate;
        for (const TimelineRun& run : plan.runs) {
            for (qint64 k = run.first; k < run.last; ++k) {
                const qint64 time = run.time + k * run.duration;
                add(rep, startOf(tpl, time), double(run.duration) / double(tpl.timescale),
                    rep.baseURL.resolved(QUrl(DashManifest::expandTemplate(
                        tpl.media, rep.id, tpl.startNumber + run.index + k, time, rep.bandwidth))));
            }
        }
        return;
    }
    case FragmentPlan::Kind::TimedList:
        for (const TimelineRun& run : plan.runs) {
            for (qint64 k = run.first; k < run.last; ++k) {
                const qint64 time = run.time + k * run.duration;
                const SegmentURL& segment = plan.urls[std::size_t(run.index + k)];
                add(rep, startOf(plan.listTiming, time),
                    double(run.duration) / double(plan.listTiming.timescale),
                    listedURL(rep, segment), segment.range);
            }
        }
        return;
    case FragmentPlan::Kind::List: {
        const DashManifest::SegmentTemplate& timing = plan.listTiming;
        // Must be the same length that planList() used, or the fragments would not lie where the
        // plan was checked.
        const double segment = timing.duration > 0
                                   ? double(timing.duration) / double(timing.timescale)
                                   : std::max(m_periodLength, 0.0);
        for (qint64 index = 0; index < plan.end; ++index) {
            const double start = m_bounds.periodStart + double(index) * segment;
            if (start >= m_bounds.periodEnd)
                break;
            const SegmentURL& listed = plan.urls[std::size_t(index)];
            add(rep, start, segment, listedURL(rep, listed), listed.range);
        }
        return;
    }
    }
}

// No network, no entity substitution, no DTD loading, no messages on stderr. Manifests carry no
// document type; one that declares one (entities) is refused rather than expanded.
std::unique_ptr<xmlDoc, XmlDocFree> parse(const QByteArray& xml, bool* declaresType) {
    const int options =
        XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOCDATA;
    std::unique_ptr<xmlDoc, XmlDocFree> doc(
        xmlReadMemory(xml.constData(), int(xml.size()), nullptr, nullptr, options));
    if (doc && (doc->intSubset || doc->extSubset)) {
        *declaresType = true;
        // The caller gets null, as it does for text that is not well-formed.
        doc.reset();
    }
    return doc;
}

// Changes only the direct children of parent. Relative BaseURLs deeper down still work, because
// they are resolved against these.
void makeBaseURLsAbsolute(xmlNode* parent, const QUrl& base) {
    for (xmlNode* child = parent->children; child; child = child->next) {
        if (!isElement(child, "BaseURL"))
            continue;
        const QByteArray absolute = base.resolved(QUrl(textOf(child))).toEncoded();
        xmlNodeSetContent(child, BAD_CAST absolute.constData());
    }
}

} // namespace

// Removes the text adaptation sets from each period, not just from the first. Gives nothing when
// the text cannot be parsed or is not an MPD, and the input bytes unchanged when there is no text
// set to remove.
std::optional<QByteArray> DashManifest::withoutTextStreams(const QByteArray& xml, const QUrl& url) {
    bool declaresType = false;
    const std::unique_ptr<xmlDoc, XmlDocFree> doc = parse(xml, &declaresType);
    xmlNode* root = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
    if (!root || !isElement(root, "MPD"))
        return std::nullopt;
    // Nodes are collected first and freed afterwards, because freeing one during the walk would
    // lose its link to the next.
    std::vector<xmlNode*> removed;
    for (xmlNode* period = root->children; period; period = period->next) {
        if (!isElement(period, "Period"))
            continue;
        for (xmlNode* set = period->children; set; set = set->next) {
            if (!isElement(set, "AdaptationSet"))
                continue;
            const xmlNode* rep = firstChild(set, "Representation");
            QString mime = attribute(set, "mimeType");
            if (mime.isEmpty())
                mime = attribute(rep, "mimeType");
            QString codecs = attribute(set, "codecs");
            if (codecs.isEmpty())
                codecs = attribute(rep, "codecs");
            QString contentType = attribute(set, "contentType");
            if (contentType.isEmpty())
                contentType = attribute(firstChild(set, "ContentComponent"), "contentType");
            if (streamType(contentType, mime, codecs) == MediaStreamTypeText)
                removed.push_back(set);
        }
    }
    if (removed.empty())
        return xml;
    // Location tells a player where to fetch the manifest again; left in the copy, it would lead
    // back to one that still has its text streams.
    for (xmlNode* child = root->children; child; child = child->next) {
        if (isElement(child, "Location"))
            removed.push_back(child);
    }
    for (xmlNode* node : removed) {
        // Freeing a node does not detach it, so the tree would be left pointing at freed memory.
        xmlUnlinkNode(node);
        xmlFreeNode(node);
    }
    // The copy is read from elsewhere: relative references must point where the original did.
    const QUrl directory = url.resolved(QUrl(QStringLiteral(".")));
    // For a manifest at /live/a.mpd the directory is /live/, and a BaseURL of "video/" becomes
    // /live/video/. With no BaseURL at the top, the directory itself is added as one.
    if (firstChild(root, "BaseURL")) {
        makeBaseURLsAbsolute(root, directory);
    } else {
        // Takes the root's namespace, so a reader that minds namespaces recognises it like its
        // siblings.
        xmlNode* base = xmlNewDocNode(doc.get(), root->ns, BAD_CAST "BaseURL",
                                      BAD_CAST directory.toEncoded().constData());
        if (root->children)
            xmlAddPrevSibling(root->children, base);
        else
            xmlAddChild(root, base);
    }
    xmlChar* out = nullptr;
    int size = 0;
    // libxml2 allocates the output. The QByteArray makes its own copy, so the buffer can be freed
    // before returning.
    xmlDocDumpMemoryEnc(doc.get(), &out, &size, "UTF-8");
    QByteArray result(reinterpret_cast<const char*>(out), size);
    xmlFree(out);
    return result;
}

// Refuses oversized and empty input before the XML parser sees it. On success error is left
// untouched, and the returned manifest does not refer to the XML tree, which is freed on return.
std::optional<DashManifest> DashManifest::read(const QByteArray& xml, const QUrl& url, double now,
                                               Error* error, const Limits& limits) {
    // Fills in the error when the caller wants one and returns the empty result, so that each
    // refusal is a single return statement.
    const auto fail = [&](MediaPlayerErrorCode code,
                          const QString& message) -> std::optional<DashManifest> {
        if (error)
            *error = mediaPlayerError(code, message, {{NSURLErrorFailingURLErrorKey, url}});
        return std::nullopt;
    };
    if (xml.size() > limits.maxBytes)
        return fail(MediaPlayerErrorManifestInvalid, QStringLiteral("The manifest is too large."));
    if (xml.isEmpty())
        return fail(MediaPlayerErrorManifestInvalid, QStringLiteral("The manifest is empty."));

    // No network, no entity substitution, no DTD loading, no messages on stderr.
    const int options =
        XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOCDATA;
    std::unique_ptr<xmlDoc, XmlDocFree> doc(
        xmlReadMemory(xml.constData(), int(xml.size()), nullptr, nullptr, options));
    if (!doc)
        return fail(MediaPlayerErrorManifestInvalid,
                    QStringLiteral("The manifest is not well-formed XML."));
    // Manifests carry no document type; one with entities is refused rather than expanded.
    if (doc->intSubset || doc->extSubset)
        return fail(MediaPlayerErrorManifestInvalid,
                    QStringLiteral("The manifest declares a document type."));

    DashManifest manifest;
    Reader reader(url, now, limits);
    if (std::optional<Failure> failure = reader.read(xmlDocGetRootElement(doc.get()), manifest))
        return fail(failure->code, failure->message);
    return manifest;
}

std::optional<DashManifest> DashManifest::read(const QByteArray& xml, const QUrl& url, double now,
                                               Error* error) {
    return read(xml, url, now, error, Limits());
}

// "PT1H30M5.5S" gives 3600 + 1800 + 5.5 = 5405.5 and "P1DT2H" gives 93600. A year counts as 365
// days and a month as 30. A sign does not match, so the result is zero or more.
std::optional<double> DashManifest::parseDuration(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral(
        R"(^P(?:(\d+(?:\.\d+)?)Y)?(?:(\d+(?:\.\d+)?)M)?(?:(\d+(?:\.\d+)?)D)?)"
        R"((?:T(?:(\d+(?:\.\d+)?)H)?(?:(\d+(?:\.\d+)?)M)?(?:(\d+(?:\.\d+)?)S)?)?$)"));
    const QString trimmed = text.trimmed();
    // The parts of the pattern are optional, so a bare "P" or a "T" with nothing after it would
    // match and pass as 0. They are refused here.
    if (trimmed.size() > 64 || trimmed == QLatin1String("P") || trimmed.endsWith(u'T'))
        return std::nullopt;
    const QRegularExpressionMatch match = pattern.match(trimmed);
    if (!match.hasMatch())
        return std::nullopt;
    static const double unit[] = {365 * 86400.0, 30 * 86400.0, 86400.0, 3600.0, 60.0, 1.0};
    double total = 0;
    // Groups 1 to 6 follow the order of unit: years, months, days, hours, minutes, seconds. A part
    // that is absent is captured as empty and adds nothing.
    for (int group = 1; group <= 6; ++group) {
        const QString part = match.captured(group);
        if (!part.isEmpty())
            total += part.toDouble() * unit[group - 1];
    }
    if (!std::isfinite(total))
        return std::nullopt;
    return total;
}

namespace {

// The identifier of a template at `from` (just after its "$"): its name, its width, and where
// the text goes on after its closing "$"; nothing when none starts there.
struct TemplateIdentifier {
    // Empty for "$$", which stands for a literal dollar sign. A width of 0 means no padding.
    QStringView name;
    int width = 0;
    qsizetype next = 0;
};

std::optional<TemplateIdentifier> identifierAt(QStringView pattern, qsizetype from) {
    static constexpr QStringView names[] = {u"RepresentationID", u"Number", u"Time", u"Bandwidth",
                                            u""};
    // The empty name has to come last. It matches at any position, and the test for "$" below then
    // decides whether this really is "$$".
    for (const QStringView name : names) {
        if (!pattern.mid(from).startsWith(name))
            continue;
        qsizetype at = from + name.size();
        int width = 0;
        // An optional "%0Nd" with one or two digits.
        if (pattern.mid(at).startsWith(u"%0")) {
            qsizetype digits = 0;
            while (digits < 2 && at + 2 + digits < pattern.size() &&
                   pattern[at + 2 + digits] >= u'0' && pattern[at + 2 + digits] <= u'9')
                width = width * 10 + (pattern[at + 2 + digits++].unicode() - u'0');
            if (digits == 0 || !pattern.mid(at + 2 + digits).startsWith(u'd'))
                continue;
            // Skips "%0", the digits and "d": four characters for "%05d".
            at += 3 + digits;
        }
        if (at < pattern.size() && pattern[at] == u'$')
            return TemplateIdentifier{name, width, at + 1};
    }
    return std::nullopt;
}

} // namespace

// With id "v1" and number 18, "$RepresentationID$/seg-$Number%05d$.m4s" becomes
// "v1/seg-00018.m4s". at looks for the next "$" while last marks the end of what has been copied,
// so plain text is appended in whole stretches.
QString DashManifest::expandTemplate(const QString& pattern, const QString& representationID,
                                     qint64 number, qint64 time, qint64 bandwidth) {
    QString out;
    out.reserve(pattern.size() + 16);
    qsizetype last = 0;
    for (qsizetype at = pattern.indexOf(u'$'); at >= 0; at = pattern.indexOf(u'$', at)) {
        const std::optional<TemplateIdentifier> identifier = identifierAt(pattern, at + 1);
        if (!identifier) {
            // A "$" that starts no known identifier is ordinary text. last stays where it is, so
            // the character is copied with the next stretch.
            ++at;
            continue;
        }
        out += QStringView(pattern).mid(last, at - last);
        last = at = identifier->next;
        if (identifier->name.isEmpty()) {
            out += u'$';
        } else if (identifier->name == u"RepresentationID") {
            out += representationID;
        } else {
            const qint64 value = identifier->name == u"Number" ? number
                                 : identifier->name == u"Time" ? time
                                                               : bandwidth;
            // Made for every fragment: no allocation beyond the result's.
            char digits[24];
            // A qint64 takes at most 20 characters with its sign, so the conversion cannot run out
            // of room and ec needs no test.
            const auto [end, ec] = std::to_chars(std::begin(digits), std::end(digits), value);
            const qsizetype length = end - digits;
            // The width is a minimum: 18 with width 5 is padded to 00018, while 123456 stays as it
            // is.
            if (length < identifier->width)
                out.resize(out.size() + identifier->width - length, u'0');
            out += QLatin1StringView(digits, length);
        }
    }
    // Copies the text after the last identifier, or the whole pattern when it has none.
    out += QStringView(pattern).mid(last);
    return out;
}
