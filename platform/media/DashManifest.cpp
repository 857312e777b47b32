#include "platform/media/DashManifest.h"

#include "platform/media/MediaPlayerErrors.h"
#include "platform/media/PresentationStream.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cmath>
#include <memory>

namespace {

struct Failure {
    MediaPlayerErrorCode code;
    QString message;
};

struct XmlDocFree {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};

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
    std::optional<Failure> readAdaptationSet(const xmlNode* node, int position, const QUrl& base,
                                             const xmlNode* periodTemplate, DashManifest& manifest);
    std::optional<Failure> readRepresentation(const xmlNode* node, const xmlNode* set,
                                              const QUrl& base,
                                              std::vector<const xmlNode*> templates,
                                              const DashManifest& manifest,
                                              DashManifest::Representation& out);
    std::optional<Failure> readTemplate(const std::vector<const xmlNode*>& templates,
                                        DashManifest::SegmentTemplate& out);
    std::optional<Failure> fragmentsFromTemplate(const DashManifest& manifest,
                                                 DashManifest::Representation& rep);
    std::optional<Failure> fragmentsFromList(const xmlNode* list, const DashManifest& manifest,
                                             DashManifest::Representation& rep);
    std::optional<Failure> number(const QString& text, qint64 min, qint64 max, qint64& out,
                                  const char* what) const;
    std::optional<Failure> seconds(const QString& text, double& out, const char* what) const;
    // How long the period lasts, or -1 when nobody says.
    double periodLength(const DashManifest& manifest) const;
    std::optional<Failure> add(DashManifest::Representation& rep, double start, double duration,
                               qint64 number, qint64 time) const;

    QUrl m_url;
    double m_now;
    DashManifest::Limits m_limits;
    mutable qint64 m_totalFragments = 0;
};

QUrl resolveBase(const QUrl& base, const xmlNode* node) {
    const QString text = textOf(firstChild(node, "BaseURL"));
    if (text.isEmpty())
        return base;
    return base.resolved(QUrl(text));
}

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
    const std::optional<double> value = DashManifest::parseDuration(text);
    if (!value || *value > m_limits.maxDuration)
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
    if (!type.isNull() && type != QLatin1String("static") && type != QLatin1String("dynamic"))
        return Failure{MediaPlayerErrorManifestInvalid,
                       QStringLiteral("Unknown presentation type \"%1\".").arg(type)};
    manifest.dynamic = type == QLatin1String("dynamic");

    const xmlNode* period = firstChild(root, "Period");
    if (!period)
        return Failure{MediaPlayerErrorManifestUnsupported,
                       QStringLiteral("The manifest has no period.")};
    if (auto failure = readTimes(root, period, manifest))
        return failure;

    const QUrl base = resolveBase(resolveBase(m_url, root), period);
    const std::vector<const xmlNode*> sets = children(period, "AdaptationSet");
    if (sets.empty())
        return Failure{MediaPlayerErrorManifestUnsupported,
                       QStringLiteral("The period has no adaptation set.")};
    if (int(sets.size()) > m_limits.maxAdaptationSets)
        return Failure{MediaPlayerErrorManifestInvalid,
                       QStringLiteral("The period has too many adaptation sets.")};
    const xmlNode* periodTemplate = firstChild(period, "SegmentTemplate");
    for (std::size_t i = 0; i < sets.size(); ++i) {
        if (auto failure = readAdaptationSet(sets[i], int(i), base, periodTemplate, manifest))
            return failure;
    }
    return std::nullopt;
}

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

    const QString start = attribute(mpd, "availabilityStartTime");
    if (!start.isNull()) {
        manifest.availabilityStartTime = QDateTime::fromString(start, Qt::ISODateWithMs);
        if (!manifest.availabilityStartTime.isValid())
            return Failure{
                MediaPlayerErrorManifestInvalid,
                QStringLiteral("The availability start time \"%1\" is not a date.").arg(start)};
        manifest.availabilityStartTime = manifest.availabilityStartTime.toUTC();
    }
    if (manifest.dynamic && !manifest.availabilityStartTime.isValid())
        return Failure{MediaPlayerErrorManifestUnsupported,
                       QStringLiteral("A live manifest without an availability start time.")};
    return std::nullopt;
}

} // namespace

quint32 DashManifest::streamType(const QString& contentType, const QString& mimeType,
                                 const QString& codecs) {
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
                                                 const QUrl& base, const xmlNode* periodTemplate,
                                                 DashManifest& manifest) {
    DashManifest::AdaptationSet set;
    set.id = attribute(node, "id");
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
    std::vector<const xmlNode*> templates;
    if (periodTemplate)
        templates.push_back(periodTemplate);
    if (const xmlNode* own = firstChild(node, "SegmentTemplate"))
        templates.push_back(own);
    for (const xmlNode* rep : reps) {
        DashManifest::Representation out;
        if (auto failure = readRepresentation(rep, node, setBase, templates, manifest, out))
            return failure;
        set.representations.push_back(std::move(out));
    }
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
                                                  const QUrl& base,
                                                  std::vector<const xmlNode*> templates,
                                                  const DashManifest& manifest,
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

    if (const xmlNode* own = firstChild(node, "SegmentTemplate"))
        templates.push_back(own);
    if (!templates.empty()) {
        DashManifest::SegmentTemplate segmentTemplate;
        if (auto failure = readTemplate(templates, segmentTemplate))
            return failure;
        out.segmentTemplate = std::move(segmentTemplate);
        return fragmentsFromTemplate(manifest, out);
    }
    const xmlNode* list = firstChild(node, "SegmentList");
    if (!list)
        list = firstChild(set, "SegmentList");
    if (list)
        return fragmentsFromList(list, manifest, out);
    // A single file (a sidecar document): one fragment over the whole period.
    const double length = periodLength(manifest);
    return add(out, manifest.periodStart, std::max(length, 0.0), 1, 0);
}

std::optional<Failure> Reader::readTemplate(const std::vector<const xmlNode*>& templates,
                                            DashManifest::SegmentTemplate& out) {
    // Inner templates override the outer ones, attribute by attribute.
    for (const xmlNode* node : templates) {
        if (auto f = number(attribute(node, "timescale"), 1, qint64(1) << 40, out.timescale,
                            "timescale"))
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
        const QString media = attribute(node, "media");
        if (!media.isNull())
            out.media = media;
        const QString initialization = attribute(node, "initialization");
        if (!initialization.isNull())
            out.initialization = initialization;
        const xmlNode* timeline = firstChild(node, "SegmentTimeline");
        if (!timeline)
            continue;
        out.hasTimeline = true;
        out.timeline.clear();
        for (const xmlNode* s : children(timeline, "S")) {
            if (qint64(out.timeline.size()) >= m_limits.maxFragments)
                return Failure{MediaPlayerErrorManifestInvalid,
                               QStringLiteral("The segment timeline is too long.")};
            DashManifest::TimelineEntry entry;
            if (auto f = number(attribute(s, "t"), 0, qint64(1) << 60, entry.t, "S@t"))
                return f;
            if (attribute(s, "d").isNull())
                return Failure{MediaPlayerErrorManifestInvalid,
                               QStringLiteral("A timeline entry without a duration.")};
            if (auto f = number(attribute(s, "d"), 1, qint64(1) << 50, entry.d, "S@d"))
                return f;
            if (auto f = number(attribute(s, "r"), -1, m_limits.maxFragments, entry.r, "S@r"))
                return f;
            out.timeline.push_back(entry);
        }
    }
    return std::nullopt;
}

double Reader::periodLength(const DashManifest& manifest) const {
    if (manifest.periodDuration >= 0)
        return manifest.periodDuration;
    if (manifest.mediaPresentationDuration > 0)
        return std::max(0.0, manifest.mediaPresentationDuration - manifest.periodStart);
    return -1;
}

std::optional<Failure> Reader::add(DashManifest::Representation& rep, double start, double duration,
                                   qint64 number, qint64 time) const {
    if (++m_totalFragments > m_limits.maxTotalFragments)
        return Failure{MediaPlayerErrorManifestInvalid,
                       QStringLiteral("The manifest lists too many fragments.")};
    if (qint64(rep.fragments.size()) >= m_limits.maxFragments)
        return Failure{MediaPlayerErrorManifestInvalid,
                       QStringLiteral("Representation %1 has too many fragments.").arg(rep.id)};
    if (start > m_limits.maxDuration)
        return Failure{
            MediaPlayerErrorManifestInvalid,
            QStringLiteral("Representation %1 has a fragment beyond the time limit.").arg(rep.id)};
    QUrl url = rep.baseURL;
    if (rep.segmentTemplate)
        url = rep.baseURL.resolved(QUrl(DashManifest::expandTemplate(
            rep.segmentTemplate->media, rep.id, number, time, rep.bandwidth)));
    rep.fragments.emplace_back(start, duration, url);
    return std::nullopt;
}

std::optional<Failure> Reader::fragmentsFromTemplate(const DashManifest& manifest,
                                                     DashManifest::Representation& rep) {
    const DashManifest::SegmentTemplate& tpl = *rep.segmentTemplate;
    const double scale = double(tpl.timescale);
    if (!tpl.initialization.isEmpty())
        rep.initializationURL = rep.baseURL.resolved(QUrl(DashManifest::expandTemplate(
            tpl.initialization, rep.id, tpl.startNumber, 0, rep.bandwidth)));
    const double length = periodLength(manifest);
    const double periodEnd = length >= 0 ? manifest.periodStart + length : -1;
    const auto onTimeline = [&](qint64 t) {
        return manifest.periodStart + double(t - tpl.presentationTimeOffset) / scale;
    };

    if (tpl.hasTimeline) {
        qint64 t = 0;
        qint64 number = tpl.startNumber;
        for (std::size_t i = 0; i < tpl.timeline.size(); ++i) {
            const DashManifest::TimelineEntry& entry = tpl.timeline[i];
            if (entry.t >= 0)
                t = entry.t;
            qint64 repeats = entry.r;
            if (repeats < 0) {
                // Up to the next entry's start, else to the end of the period (or now, live).
                double end = periodEnd;
                if (i + 1 < tpl.timeline.size() && tpl.timeline[i + 1].t >= 0)
                    end = onTimeline(tpl.timeline[i + 1].t);
                else if (manifest.dynamic)
                    end =
                        m_now - double(manifest.availabilityStartTime.toMSecsSinceEpoch()) / 1000.0;
                if (end < 0)
                    return Failure{
                        MediaPlayerErrorManifestUnsupported,
                        QStringLiteral(
                            "An open-ended timeline entry in a presentation of unknown length.")};
                const double count =
                    std::ceil((end - onTimeline(t)) * scale / double(entry.d) - 1e-9);
                if (count > double(m_limits.maxFragments))
                    return Failure{MediaPlayerErrorManifestInvalid,
                                   QStringLiteral("The segment timeline is too long.")};
                repeats = std::max<qint64>(0, qint64(count) - 1);
            }
            for (qint64 k = 0; k <= repeats; ++k) {
                if (auto failure = add(rep, onTimeline(t), double(entry.d) / scale, number, t))
                    return failure;
                t += entry.d;
                ++number;
            }
        }
        return std::nullopt;
    }

    const bool numbered =
        tpl.media.contains(QLatin1String("$Number")) || tpl.media.contains(QLatin1String("$Time"));
    if (tpl.duration <= 0) {
        if (numbered)
            return Failure{
                MediaPlayerErrorManifestUnsupported,
                QStringLiteral("Representation %1 has neither a segment duration nor a timeline.")
                    .arg(rep.id)};
        return add(rep, manifest.periodStart, std::max(length, 0.0), tpl.startNumber, 0);
    }
    const double segment = double(tpl.duration) / scale;
    qint64 first = 0;
    qint64 end = 0;
    if (manifest.dynamic) {
        // The segments that are complete now, within the time-shift window.
        const double elapsed = m_now -
                               double(manifest.availabilityStartTime.toMSecsSinceEpoch()) / 1000.0 -
                               manifest.periodStart;
        if (elapsed <= 0)
            return std::nullopt;
        const double complete = std::floor(elapsed / segment);
        if (complete > double(qint64(1) << 50))
            return Failure{MediaPlayerErrorManifestInvalid,
                           QStringLiteral("The live window is out of range.")};
        end = qint64(complete);
        if (periodEnd >= 0)
            end = std::min(end,
                           qint64(std::ceil((periodEnd - manifest.periodStart) / segment - 1e-9)));
        first =
            manifest.timeShiftBufferDepth >= 0
                ? std::max<qint64>(
                      0, qint64(std::floor((elapsed - manifest.timeShiftBufferDepth) / segment)))
                : 0;
        first = std::max(first, end - m_limits.maxFragments);
    } else {
        if (length < 0)
            return Failure{
                MediaPlayerErrorManifestUnsupported,
                QStringLiteral("Representation %1 has segments but the presentation no length.")
                    .arg(rep.id)};
        const double count = std::ceil(length / segment - 1e-9);
        if (count > double(m_limits.maxFragments))
            return Failure{MediaPlayerErrorManifestInvalid,
                           QStringLiteral("Representation %1 has too many fragments.").arg(rep.id)};
        end = qint64(count);
    }
    for (qint64 index = first; index < end; ++index) {
        const double start = manifest.periodStart + double(index) * segment;
        const double duration = periodEnd >= 0 ? std::min(segment, periodEnd - start) : segment;
        if (auto failure = add(rep, start, duration, tpl.startNumber + index,
                               tpl.presentationTimeOffset + index * tpl.duration))
            return failure;
    }
    return std::nullopt;
}

std::optional<Failure> Reader::fragmentsFromList(const xmlNode* list, const DashManifest& manifest,
                                                 DashManifest::Representation& rep) {
    qint64 timescale = 1;
    qint64 duration = 0;
    if (auto f = number(attribute(list, "timescale"), 1, qint64(1) << 40, timescale, "timescale"))
        return f;
    if (auto f =
            number(attribute(list, "duration"), 1, qint64(1) << 50, duration, "segment duration"))
        return f;
    const QString init = attribute(firstChild(list, "Initialization"), "sourceURL");
    if (!init.isEmpty())
        rep.initializationURL = rep.baseURL.resolved(QUrl(init));
    const std::vector<const xmlNode*> urls = children(list, "SegmentURL");
    const double length = periodLength(manifest);
    const double segment =
        duration > 0 ? double(duration) / double(timescale) : std::max(length, 0.0);
    qint64 index = 0;
    for (const xmlNode* node : urls) {
        const double start = manifest.periodStart + double(index) * segment;
        if (auto failure = add(rep, start, segment, index + 1, index * duration))
            return failure;
        const QString media = attribute(node, "media");
        if (!media.isEmpty())
            rep.fragments.back() =
                FragmentDescriptor(start, segment, rep.baseURL.resolved(QUrl(media)));
        ++index;
    }
    return std::nullopt;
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
        doc.reset();
    }
    return doc;
}

void makeBaseURLsAbsolute(xmlNode* parent, const QUrl& base) {
    for (xmlNode* child = parent->children; child; child = child->next) {
        if (!isElement(child, "BaseURL"))
            continue;
        const QByteArray absolute = base.resolved(QUrl(textOf(child))).toEncoded();
        xmlNodeSetContent(child, BAD_CAST absolute.constData());
    }
}

} // namespace

std::optional<QByteArray> DashManifest::withoutTextStreams(const QByteArray& xml, const QUrl& url) {
    bool declaresType = false;
    const std::unique_ptr<xmlDoc, XmlDocFree> doc = parse(xml, &declaresType);
    xmlNode* root = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
    if (!root || !isElement(root, "MPD"))
        return std::nullopt;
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
    for (xmlNode* child = root->children; child; child = child->next) {
        if (isElement(child, "Location"))
            removed.push_back(child);
    }
    for (xmlNode* node : removed) {
        xmlUnlinkNode(node);
        xmlFreeNode(node);
    }
    // The copy is read from elsewhere: relative references must point where the original did.
    const QUrl directory = url.resolved(QUrl(QStringLiteral(".")));
    if (firstChild(root, "BaseURL")) {
        makeBaseURLsAbsolute(root, directory);
    } else {
        xmlNode* base = xmlNewDocNode(doc.get(), root->ns, BAD_CAST "BaseURL",
                                      BAD_CAST directory.toEncoded().constData());
        if (root->children)
            xmlAddPrevSibling(root->children, base);
        else
            xmlAddChild(root, base);
    }
    xmlChar* out = nullptr;
    int size = 0;
    xmlDocDumpMemoryEnc(doc.get(), &out, &size, "UTF-8");
    QByteArray result(reinterpret_cast<const char*>(out), size);
    xmlFree(out);
    return result;
}

std::optional<DashManifest> DashManifest::read(const QByteArray& xml, const QUrl& url, double now,
                                               Error* error, const Limits& limits) {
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

std::optional<double> DashManifest::parseDuration(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral(
        R"(^P(?:(\d+(?:\.\d+)?)Y)?(?:(\d+(?:\.\d+)?)M)?(?:(\d+(?:\.\d+)?)D)?)"
        R"((?:T(?:(\d+(?:\.\d+)?)H)?(?:(\d+(?:\.\d+)?)M)?(?:(\d+(?:\.\d+)?)S)?)?$)"));
    const QString trimmed = text.trimmed();
    if (trimmed.size() > 64 || trimmed == QLatin1String("P") || trimmed.endsWith(u'T'))
        return std::nullopt;
    const QRegularExpressionMatch match = pattern.match(trimmed);
    if (!match.hasMatch())
        return std::nullopt;
    static const double unit[] = {365 * 86400.0, 30 * 86400.0, 86400.0, 3600.0, 60.0, 1.0};
    double total = 0;
    for (int group = 1; group <= 6; ++group) {
        const QString part = match.captured(group);
        if (!part.isEmpty())
            total += part.toDouble() * unit[group - 1];
    }
    if (!std::isfinite(total))
        return std::nullopt;
    return total;
}

QString DashManifest::expandTemplate(const QString& pattern, const QString& representationID,
                                     qint64 number, qint64 time, qint64 bandwidth) {
    static const QRegularExpression identifier(
        QStringLiteral(R"(\$(RepresentationID|Number|Time|Bandwidth|)(?:%0(\d{1,2})d)?\$)"));
    QString out;
    qsizetype last = 0;
    QRegularExpressionMatchIterator it = identifier.globalMatch(pattern);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        out += pattern.mid(last, match.capturedStart() - last);
        last = match.capturedEnd();
        const QString name = match.captured(1);
        const int width = match.captured(2).toInt();
        if (name.isEmpty()) {
            out += u'$';
        } else if (name == QLatin1String("RepresentationID")) {
            out += representationID;
        } else {
            const qint64 value = name == QLatin1String("Number") ? number
                                 : name == QLatin1String("Time") ? time
                                                                 : bandwidth;
            out += QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
        }
    }
    out += pattern.mid(last);
    return out;
}
