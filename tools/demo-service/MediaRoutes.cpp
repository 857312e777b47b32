/*
 * Serves one prepared DASH source both as an on-demand episode and as an endless live channel, and
 * a second source as the advertisement. The three routes share one Media, which parses a source's
 * manifest at first use and keeps it. Manifests are written for each request: audio and video sets
 * come from the parsed source, subtitle and ad tracks are made up here. The live side keeps no
 * state per channel: it counts time from when install() ran, maps rising segment numbers onto the
 * episode's files and shifts their decode times.
 */
#include "tools/demo-service/MediaRoutes.h"

#include "platform/foundation/Clock.h"
#include "platform/media/DashManifest.h"
#include "platform/media/PresentationStream.h"
#include "tools/demo-service/DemoService.h"
#include "tools/demo-service/Mp4Timing.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>
#include <QXmlStreamWriter>

#include <cmath>
#include <memory>
#include <optional>

namespace MediaRoutes {

namespace {

constexpr double kLiveWindow = 32.0;
// A channel may say it has been on air this long (seconds; "age" of the live manifest's query).
constexpr double kMaxChannelAge = 100 * 365.25 * 86400;
// Half the window, so a player that keeps this distance from the live edge still has 16 of the 32
// seconds behind it.
constexpr double kLiveDelay = 16.0;
constexpr int kAdsKept = 10;

// A parsed source.mpd with the folder it came from. The count and duration are those of the first
// representation of the first set and are applied to every track, so all tracks need the same
// segmentation.
struct Source {
    DashManifest manifest;
    QString dir;
    int segmentCount = 0;
    // In seconds; stays 0 when the first representation has no template with a duration.
    double segmentDuration = 0;
};

// What the handlers share: the two caches and the zero point of the live time line. Only successes
// are cached, so media put in place while the service runs is found at the next request, but a
// source.mpd that changes after it was read is not read again.
class Media {
public:
    Media(QString dir, double adSignalInterval)
        : m_dir(std::move(dir))
        , m_adSignalInterval(adSignalInterval)
        , m_origin(std::floor(Clock::now())) {}

    const Source* source(const QString& name);
    // Ticks per second of one track, needed to turn a loop's length into decode time.
    std::optional<quint32> timescale(const QString& name, const QString& representation);
    // Live: the time line starts well before the service did, so a full window is there at once.
    double availabilityStart() const { return m_origin - 4 * kLiveWindow; }
    double origin() const { return m_origin; }
    double adSignalInterval() const { return m_adSignalInterval; }

private:
    QString m_dir;
    double m_adSignalInterval;
    // Whole seconds since 1970, fixed at construction. Segment numbers and ad times are counted
    // from it, so it must not move while the service runs.
    double m_origin;
    // Held by pointer, so a Source handed out by source() stays where it is when the hash grows.
    QHash<QString, std::shared_ptr<Source>> m_sources;
    QHash<QString, quint32> m_timescales;
};

const Source* Media::source(const QString& name) {
    if (const auto found = m_sources.find(name); found != m_sources.end())
        return found.value().get();
    if (m_dir.isEmpty())
        return nullptr;
    const QString dir = QDir(m_dir).filePath(name);
    QFile file(QDir(dir).filePath(QStringLiteral("source.mpd")));
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    Error error;
    std::optional<DashManifest> manifest =
        DashManifest::read(file.readAll(), QUrl::fromLocalFile(file.fileName()), 0, &error);
    // The first representation is read below with front(), which needs both lists to have an
    // entry.
    if (!manifest || manifest->adaptationSets.empty() ||
        manifest->adaptationSets.front().representations.empty())
        return nullptr;
    auto source = std::make_shared<Source>();
    source->dir = dir;
    const DashManifest::Representation& first =
        manifest->adaptationSets.front().representations.front();
    // The reference points into the manifest, so everything taken from it is read before the
    // manifest is moved away.
    source->segmentCount = int(first.fragments.size());
    // A duration of 4000 at a timescale of 1000 gives 4 seconds.
    if (first.segmentTemplate && first.segmentTemplate->duration > 0)
        source->segmentDuration =
            double(first.segmentTemplate->duration) / double(first.segmentTemplate->timescale);
    source->manifest = std::move(*manifest);
    m_sources.insert(name, source);
    return source.get();
}

std::optional<quint32> Media::timescale(const QString& name, const QString& representation) {
    const QString key = name + u'/' + representation;
    if (const auto found = m_timescales.find(key); found != m_timescales.end())
        return found.value();
    // The timescale stands in the initialization segment; the media segments count in its ticks.
    QFile file(QDir(QDir(m_dir).filePath(name))
                   .filePath(QStringLiteral("init-%1.mp4").arg(representation)));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const std::optional<quint32> timescale = Mp4Timing::trackTimescale(file.readAll());
    if (timescale)
        m_timescales.insert(key, *timescale);
    return timescale;
}

QString seconds(double value) {
    // An XML duration with milliseconds: 4 gives "PT4.000S".
    return QStringLiteral("PT%1S").arg(value, 0, 'f', 3);
}

QString dateText(double secondsSince1970) {
    // Rounded to milliseconds and written in UTC: 1.5 gives "1970-01-01T00:00:01.500Z".
    return QDateTime::fromMSecsSinceEpoch(qint64(std::llround(secondsSince1970 * 1000)), Qt::UTC)
        .toString(Qt::ISODateWithMs);
}

QString languageLabel(const QString& language) {
    if (language == QLatin1String("eng"))
        return QStringLiteral("English");
    if (language == QLatin1String("deu"))
        return QStringLiteral("Deutsch");
    if (language == QLatin1String("nor"))
        return QStringLiteral("Norsk");
    return language;
}

void writeTemplate(QXmlStreamWriter& xml, qint64 timescale, qint64 duration, qint64 startNumber,
                   const QString& media, const QString& initialization) {
    // The element is left open so that the caller can put a SegmentTimeline inside; the caller
    // must end it.
    xml.writeStartElement(QStringLiteral("SegmentTemplate"));
    xml.writeAttribute(QStringLiteral("timescale"), QString::number(timescale));
    // A duration of 0 is left out: the segment times then come from a SegmentTimeline.
    if (duration > 0)
        xml.writeAttribute(QStringLiteral("duration"), QString::number(duration));
    xml.writeAttribute(QStringLiteral("startNumber"), QString::number(startNumber));
    xml.writeAttribute(QStringLiteral("media"), media);
    if (!initialization.isEmpty())
        xml.writeAttribute(QStringLiteral("initialization"), initialization);
}

// The audio and video adaptation sets of the source, as they are.
void writeMediaSets(QXmlStreamWriter& xml, const DashManifest& manifest) {
    for (const DashManifest::AdaptationSet& set : manifest.adaptationSets) {
        // Text sets of the source are dropped, since the manifests add their own subtitle tracks.
        if (set.type != MediaStreamTypeAudio && set.type != MediaStreamTypeVideo)
            continue;
        xml.writeStartElement(QStringLiteral("AdaptationSet"));
        xml.writeAttribute(QStringLiteral("id"), set.id);
        xml.writeAttribute(QStringLiteral("contentType"), set.type == MediaStreamTypeAudio
                                                              ? QStringLiteral("audio")
                                                              : QStringLiteral("video"));
        if (!set.language.isEmpty()) {
            xml.writeAttribute(QStringLiteral("lang"), set.language);
            xml.writeAttribute(QStringLiteral("label"), languageLabel(set.language));
        }
        xml.writeAttribute(QStringLiteral("segmentAlignment"), QStringLiteral("true"));
        xml.writeAttribute(QStringLiteral("startWithSAP"), QStringLiteral("1"));
        for (const DashManifest::Representation& rep : set.representations) {
            xml.writeStartElement(QStringLiteral("Representation"));
            xml.writeAttribute(QStringLiteral("id"), rep.id);
            xml.writeAttribute(QStringLiteral("mimeType"), rep.mimeType);
            xml.writeAttribute(QStringLiteral("codecs"), rep.codecs);
            xml.writeAttribute(QStringLiteral("bandwidth"), QString::number(rep.bandwidth));
            if (rep.width > 0) {
                xml.writeAttribute(QStringLiteral("width"), QString::number(rep.width));
                xml.writeAttribute(QStringLiteral("height"), QString::number(rep.height));
            }
            if (rep.audioSamplingRate > 0)
                xml.writeAttribute(QStringLiteral("audioSamplingRate"),
                                   QString::number(rep.audioSamplingRate));
            if (rep.segmentTemplate) {
                const DashManifest::SegmentTemplate& tpl = *rep.segmentTemplate;
                // Numbering and file names pass through as they were read, so the names a player
                // asks for are those of the source's files. On the live channel the numbers run
                // past the last file, and liveFile() wraps them.
                writeTemplate(xml, tpl.timescale, tpl.duration, tpl.startNumber, tpl.media,
                              tpl.initialization);
                xml.writeEndElement();
            }
            xml.writeEndElement();
        }
        xml.writeEndElement();
    }
}

// A text adaptation set of raw TTML segments; `timeline` writes its S entries, else `duration`.
void writeTextSet(QXmlStreamWriter& xml, const QString& id, const QString& language,
                  const QString& label, const QString& media, qint64 duration,
                  const std::function<void()>& timeline) {
    xml.writeStartElement(QStringLiteral("AdaptationSet"));
    xml.writeAttribute(QStringLiteral("id"), id);
    xml.writeAttribute(QStringLiteral("contentType"), QStringLiteral("text"));
    xml.writeAttribute(QStringLiteral("mimeType"), QStringLiteral("application/ttml+xml"));
    if (!language.isEmpty())
        xml.writeAttribute(QStringLiteral("lang"), language);
    xml.writeAttribute(QStringLiteral("label"), label);
    xml.writeStartElement(QStringLiteral("Representation"));
    xml.writeAttribute(QStringLiteral("id"), QStringLiteral("text-%1").arg(id));
    xml.writeAttribute(QStringLiteral("bandwidth"), QStringLiteral("1000"));
    // A timescale of 1 makes the times below whole seconds. With a timeline the duration is passed
    // as 0, so the template does not describe its segments in two ways.
    writeTemplate(xml, 1, timeline ? 0 : duration, 1, media, {});
    if (timeline) {
        xml.writeStartElement(QStringLiteral("SegmentTimeline"));
        // Called at once, while the element is open, so a caller's lambda may capture its locals
        // by reference.
        timeline();
        xml.writeEndElement();
    }
    xml.writeEndElement(); // SegmentTemplate
    xml.writeEndElement(); // Representation
    xml.writeEndElement(); // AdaptationSet
}

void writeTimelineEntry(QXmlStreamWriter& xml, qint64 t, qint64 d, qint64 r) {
    xml.writeEmptyElement(QStringLiteral("S"));
    // A negative t is left out; the entry then starts where the one before it ended.
    if (t >= 0)
        xml.writeAttribute(QStringLiteral("t"), QString::number(t));
    xml.writeAttribute(QStringLiteral("d"), QString::number(d));
    // r counts the repeats after the first, so r = 9 describes ten segments and a single one needs
    // no r.
    if (r > 0)
        xml.writeAttribute(QStringLiteral("r"), QString::number(r));
}

// Ends with the MPD start tag still open. The callers write their attributes next, and must do so
// before startPeriod() adds the first child element.
void startManifest(QXmlStreamWriter& xml) {
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("MPD"));
    xml.writeDefaultNamespace(QStringLiteral("urn:mpeg:dash:schema:mpd:2011"));
    xml.writeAttribute(QStringLiteral("profiles"),
                       QStringLiteral("urn:mpeg:dash:profile:isoff-live:2011"));
}

// The rest of the MPD's attributes, then its one period with the source's audio and video.
void startPeriod(QXmlStreamWriter& xml, const Source& source) {
    xml.writeAttribute(QStringLiteral("maxSegmentDuration"), seconds(source.segmentDuration));
    xml.writeAttribute(QStringLiteral("minBufferTime"),
                       seconds(std::min(4.0, source.segmentDuration)));
    // From here on the MPD can take no more attributes. The period stays open for the callers'
    // text sets, and writeEndDocument() closes it and the MPD.
    xml.writeStartElement(QStringLiteral("Period"));
    xml.writeAttribute(QStringLiteral("id"), QStringLiteral("0"));
    xml.writeAttribute(QStringLiteral("start"), QStringLiteral("PT0S"));
    writeMediaSets(xml, source.manifest);
}

QByteArray staticManifest(const Source& source, bool subtitles) {
    QByteArray out;
    QXmlStreamWriter xml(&out);
    startManifest(xml);
    xml.writeAttribute(QStringLiteral("type"), QStringLiteral("static"));
    xml.writeAttribute(QStringLiteral("mediaPresentationDuration"),
                       seconds(source.manifest.mediaPresentationDuration));
    startPeriod(xml, source);
    // Numbered upwards from 100 to keep apart from the ids copied from the source, which therefore
    // need to stay below that.
    int id = 100;
    for (const QString& language : subtitles ? subtitleLanguages() : QStringList()) {
        const qint64 d = qint64(source.segmentDuration);
        // One entry covers the whole episode: ten segments of 4 seconds give t = 0, d = 4 and r =
        // 9.
        writeTextSet(xml, QString::number(id++), language, languageLabel(language),
                     QStringLiteral("text/%1/$Number$.ttml").arg(language), d,
                     [&] { writeTimelineEntry(xml, 0, d, source.segmentCount - 1); });
    }
    xml.writeEndDocument();
    return out;
}

// A channel on air for `age` seconds more than the service: its time line starts that much
// earlier, which moves every number and time in the manifest, not what is served.
QByteArray liveManifest(const Source& source, const Media& media, double age) {
    // Read once, so the publish time and the list of ad signals describe the same moment.
    const double now = Clock::now();
    // Without an age this lies 128 seconds before the origin; an age of 3600 makes it 3728.
    const double start = media.availabilityStart() - age;
    QByteArray out;
    QXmlStreamWriter xml(&out);
    startManifest(xml);
    xml.writeAttribute(QStringLiteral("type"), QStringLiteral("dynamic"));
    xml.writeAttribute(QStringLiteral("availabilityStartTime"), dateText(start));
    xml.writeAttribute(QStringLiteral("publishTime"), dateText(now));
    // The shorter of the two, so that a player that reloads in time learns of a new ad signal
    // within one interval.
    xml.writeAttribute(QStringLiteral("minimumUpdatePeriod"),
                       seconds(std::min(source.segmentDuration, media.adSignalInterval())));
    xml.writeAttribute(QStringLiteral("timeShiftBufferDepth"), seconds(kLiveWindow));
    xml.writeAttribute(QStringLiteral("suggestedPresentationDelay"), seconds(kLiveDelay));
    startPeriod(xml, source);
    int id = 100;
    // No timeline here: segments of fixed length are counted from the start of the time line, so
    // the manifest need not list them and their number can rise without end.
    for (const QString& language : subtitleLanguages())
        writeTextSet(xml, QString::number(id++), language, languageLabel(language),
                     QStringLiteral("text/%1/$Number$.ttml").arg(language),
                     qint64(source.segmentDuration), {});

    // One ad signal every interval since the service started; the latest few are listed.
    const qint64 published = qint64(std::floor((now - media.origin()) / media.adSignalInterval()));
    // The ads set has a timeline and no fixed duration, because its signals are short and far
    // apart. $Time$ puts the t of an entry into its address, such as ads/158.ttml.
    writeTextSet(
        xml, QStringLiteral("200"), {}, QStringLiteral("ads"), QStringLiteral("ads/$Time$.ttml"), 0,
        [&] {
            // Signals count from 1, so none is listed before the first interval has passed. With
            // an interval of 30 seconds, 95 seconds after the origin published is 3 and signals 1
            // to 3 are listed; once it is 14, they are 5 to 14.
            for (qint64 k = std::max<qint64>(1, published - kAdsKept + 1); k <= published; ++k) {
                // Relative to the start of the time line: with an interval of 30 and no age,
                // signal 1 is at 30 + 128 = 158. A greater age raises t by as much, and the signal
                // keeps its wall-clock time.
                const qint64 t = qint64(
                    std::llround(media.origin() + double(k) * media.adSignalInterval() - start));
                writeTimelineEntry(xml, t, qint64(kAdSignalDuration), 0);
            }
        });
    xml.writeEndDocument();
    return out;
}

QHttpServerResponse missingMedia() {
    return QHttpServerResponse("text/plain",
                               "The demo media is missing: run scripts/prepare-media.sh.\n",
                               QHttpServerResponder::StatusCode::ServiceUnavailable);
}

QHttpServerResponse fileResponse(const QString& path, const QByteArray& type) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return DemoService::notFound();
    return QHttpServerResponse(type, file.readAll());
}

// Everything else counts as MP4, audio tracks and initialization segments included.
QByteArray contentType(const QString& name) {
    if (name.endsWith(QLatin1String(".ttml")))
        return "application/ttml+xml";
    if (name.endsWith(QLatin1String(".mpd")))
        return "application/dash+xml";
    return "video/mp4";
}

const QRegularExpression& plainName() {
    // One file name directly in the source's folder: a slash does not match, nor does a leading
    // dot, which rules out "..".
    static const QRegularExpression pattern(QStringLiteral(R"(^[A-Za-z0-9_-][A-Za-z0-9._-]*$)"));
    return pattern;
}

// "text/<language>/<n>.ttml" of a source: the subtitles of segment n (from 1).
std::optional<QHttpServerResponse> subtitleSegment(const Source& source, const QString& path,
                                                   bool loop) {
    static const QRegularExpression pattern(
        QStringLiteral(R"(^text/([a-z]{2,3})/(\d{1,9})\.ttml$)"));
    // No match means the path is not a subtitle at all, and the caller goes on to its other
    // patterns. A path that matches but names nothing that exists is answered here with not found.
    const QRegularExpressionMatch match = pattern.match(path);
    if (!match.hasMatch())
        return std::nullopt;
    const QString language = match.captured(1);
    qint64 number = match.captured(2).toLongLong();
    // The check of the count also keeps the remainder below from dividing by zero.
    if (!subtitleLanguages().contains(language) || number < 1 || source.segmentCount < 1)
        return DemoService::notFound();
    // With 10 segments, live segment 23 has the captions of segment 3, so they repeat along with
    // the picture.
    if (loop)
        number = (number - 1) % source.segmentCount + 1;
    if (number > source.segmentCount)
        return DemoService::notFound();
    return QHttpServerResponse("application/ttml+xml",
                               captionDocument(language,
                                               double(number - 1) * source.segmentDuration,
                                               source.segmentDuration));
}

QHttpServerResponse episodeFile(Media& media, const QString& name, const QString& path) {
    // Nothing under the route is served before the source has been read, not even a plain file.
    const Source* source = media.source(name);
    if (!source)
        return missingMedia();
    if (path == QLatin1String("manifest.mpd"))
        return QHttpServerResponse("application/dash+xml",
                                   staticManifest(*source, name == QLatin1String("episode")));
    // The advertisement has no subtitle tracks: its manifest lists none, and a text/ path ends as
    // not found because of its slashes.
    if (name == QLatin1String("episode")) {
        if (auto subtitles = subtitleSegment(*source, path, false))
            return std::move(*subtitles);
    }
    // source.mpd is only the input of the manifest written above, so it is not served itself.
    if (!plainName().match(path).hasMatch() || path == QLatin1String("source.mpd"))
        return DemoService::notFound();
    return fileResponse(QDir(source->dir).filePath(path), contentType(path));
}

QHttpServerResponse liveFile(Media& media, const QString& path, const QUrlQuery& query) {
    const Source* source = media.source(QStringLiteral("episode"));
    // Every channel plays the episode. Looping divides by the segment count, so an episode without
    // segments counts as missing.
    if (!source || source->segmentCount < 1)
        return missingMedia();
    if (path == QLatin1String("manifest.mpd")) {
        bool ok = true;
        const double age = query.hasQueryItem(QStringLiteral("age"))
                               ? query.queryItemValue(QStringLiteral("age")).toDouble(&ok)
                               : 0.0;
        // Written as a negated range so that NaN, which fails every comparison, is refused too.
        if (!ok || !(age >= 0 && age <= kMaxChannelAge))
            return QHttpServerResponse("text/plain", "age: seconds from 0 to 100 years\n",
                                       QHttpServerResponder::StatusCode::BadRequest);
        return QHttpServerResponse("application/dash+xml", liveManifest(*source, media, age));
    }
    if (auto subtitles = subtitleSegment(*source, path, true))
        return std::move(*subtitles);
    static const QRegularExpression ad(QStringLiteral(R"(^ads/\d{1,12}\.ttml$)"));
    // A duration of 0 gives a document without captions. The signal itself is the entry in the
    // manifest's timeline, so any number is answered alike.
    if (ad.match(path).hasMatch())
        return QHttpServerResponse("application/ttml+xml",
                                   captionDocument(QStringLiteral("ads"), 0, 0));
    // Segment n of the live stream is segment (n - 1) % count + 1 of the episode, moved on by
    // the loops before it so the decode times keep rising.
    static const QRegularExpression segment(
        QStringLiteral(R"(^seg-([A-Za-z0-9]+)-(\d{1,12})\.m4s$)"));
    const QRegularExpressionMatch match = segment.match(path);
    if (match.hasMatch()) {
        const QString representation = match.captured(1);
        const qint64 number = match.captured(2).toLongLong();
        const std::optional<quint32> timescale =
            media.timescale(QStringLiteral("episode"), representation);
        // Number 0 has no file of its own; it is refused below before the file is opened.
        QFile file(QDir(source->dir)
                       .filePath(QStringLiteral("seg-%1-%2.m4s")
                                     .arg(representation)
                                     .arg((number - 1) % source->segmentCount + 1)));
        if (number < 1 || !timescale || !file.open(QIODevice::ReadOnly))
            return DemoService::notFound();
        const qint64 loops = (number - 1) / source->segmentCount;
        const double loopLength = double(source->segmentCount) * source->segmentDuration;
        // With 10 segments of 4 seconds and a timescale of 1000, segment 23 is file 3 after 2
        // loops, moved on by 2 * 40 * 1000 = 80000 ticks. The first loop is moved by 0.
        const quint64 ticks =
            quint64(std::llround(double(loops) * loopLength * double(*timescale)));
        return QHttpServerResponse("video/mp4", Mp4Timing::shifted(file.readAll(), ticks));
    }
    // What is left are files that are the same in every loop, such as the initialization segments.
    if (!plainName().match(path).hasMatch() || path == QLatin1String("source.mpd"))
        return DemoService::notFound();
    return fileResponse(QDir(source->dir).filePath(path), contentType(path));
}

} // namespace

QString captionText(const QString& language, int number) {
    return QStringLiteral("Caption %1 (%2)").arg(number).arg(language);
}

// Both the manifests and the check in subtitleSegment() use this list, so a language added here is
// offered and served at once; languageLabel() shows its bare code until it has a name there.
QStringList subtitleLanguages() {
    return {QStringLiteral("eng"), QStringLiteral("deu")};
}

// Captions are numbered along the whole episode, while their times count from the start of the
// segment. A caption belongs to the segment in which it begins.
QByteArray captionDocument(const QString& language, double start, double duration) {
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("tt"));
    xml.writeDefaultNamespace(QStringLiteral("http://www.w3.org/ns/ttml"));
    xml.writeNamespace(QStringLiteral("http://www.w3.org/ns/ttml#styling"), QStringLiteral("tts"));
    xml.writeAttribute(QStringLiteral("xml:lang"), language);
    xml.writeStartElement(QStringLiteral("head"));
    xml.writeStartElement(QStringLiteral("layout"));
    xml.writeEmptyElement(QStringLiteral("region"));
    xml.writeAttribute(QStringLiteral("xml:id"), QStringLiteral("bottom"));
    xml.writeAttribute(QStringLiteral("http://www.w3.org/ns/ttml#styling"),
                       QStringLiteral("origin"), QStringLiteral("10% 80%"));
    // Ends layout, then head; the region is an empty element and needs no end of its own.
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeStartElement(QStringLiteral("body"));
    xml.writeStartElement(QStringLiteral("div"));
    const auto clock = [](double t) {
        // Rounded once to whole milliseconds, so the parts cannot disagree: 3725.5 seconds gives
        // 01:02:05.500.
        const qint64 ms = qint64(std::llround(t * 1000));
        return QStringLiteral("%1:%2:%3.%4")
            .arg(ms / 3600000, 2, 10, QLatin1Char('0'))
            .arg(ms / 60000 % 60, 2, 10, QLatin1Char('0'))
            .arg(ms / 1000 % 60, 2, 10, QLatin1Char('0'))
            .arg(ms % 1000, 3, 10, QLatin1Char('0'));
    };
    // Takes the captions that begin in [start, start + duration). Were the interval 5, a segment
    // from 8 to 12 would hold only caption 2, which begins at 10. The small tolerance keeps
    // rounding from dropping a caption on a boundary or giving it to both segments.
    for (int n = int(std::ceil(start / kCaptionInterval - 1e-9));
         n * kCaptionInterval < start + duration - 1e-9; ++n) {
        const double begin = n * kCaptionInterval - start;
        xml.writeStartElement(QStringLiteral("p"));
        xml.writeAttribute(QStringLiteral("region"), QStringLiteral("bottom"));
        xml.writeAttribute(QStringLiteral("begin"), clock(begin));
        // May lie past the end of the segment; the caption is not repeated in the next one.
        xml.writeAttribute(QStringLiteral("end"), clock(begin + kCaptionLength));
        xml.writeCharacters(captionText(language, n));
        xml.writeEndElement();
    }
    xml.writeEndDocument();
    return out;
}

// The options are read once, here, and this moment becomes the origin of the live time line. The
// handlers each hold a share of the Media, which keeps it alive as long as the routes.
void install(DemoService& service) {
    auto media =
        std::make_shared<Media>(service.options().mediaDir, service.options().adSignalInterval);
    QHttpServer& server = service.server();
    server.route(QStringLiteral("/media/episode/<arg>"), QHttpServerRequest::Method::Get,
                 [media](const QUrl& path, const QHttpServerRequest&) {
                     return episodeFile(*media, QStringLiteral("episode"), path.path());
                 });
    server.route(QStringLiteral("/media/ad/<arg>"), QHttpServerRequest::Method::Get,
                 [media](const QUrl& path, const QHttpServerRequest&) {
                     return episodeFile(*media, QStringLiteral("ad"), path.path());
                 });
    // The last argument is a QUrl because that takes the rest of the path with its slashes, as in
    // text/eng/1.ttml; a QString stops at the next slash.
    server.route(
        QStringLiteral("/media/live/<arg>/<arg>"), QHttpServerRequest::Method::Get,
        [media](const QString& channel, const QUrl& path, const QHttpServerRequest& request) {
            Q_UNUSED(channel);
            return liveFile(*media, path.path(), request.query());
        });
}

} // namespace MediaRoutes
