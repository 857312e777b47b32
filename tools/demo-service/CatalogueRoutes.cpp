/*
 * Answers the catalogue, guide and picture requests by translating HTTP parameters into calls on
 * one shared, read-only Catalogue. install() registers the routes; the catalogue and guide
 * handlers go through admitted() before they touch any data, then hand over to page(), item() or
 * guide(). The three record kinds share page() and item(), which receive the matching Catalogue
 * methods as member pointers. Bad parameters end in a 400 with a reason, while malformed or
 * unknown path parts end in a 404. Pictures take a separate path through picture() and the shared
 * picture cache.
 */
#include "tools/demo-service/CatalogueRoutes.h"

#include "tools/demo-service/Catalogue.h"
#include "tools/demo-service/CataloguePictures.h"
#include "tools/demo-service/DemoService.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrlQuery>

#include <memory>

namespace CatalogueRoutes {

namespace {

using Status = QHttpServerResponder::StatusCode;

// Counted in admitted(), before parameters are checked, so requests that end in 400 or 404 are
// included, while refused tokens and pictures are not. The counter belongs to the process, not to
// one service.
int g_served = 0;

// Longest guide window answered in one request.
constexpr qint64 kMaximumGuideWindow = 7 * 86400;
// Most records answered in one page.
constexpr qint64 kMaximumCount = 1000;
// Most channel identifiers one guide request may name.
constexpr qsizetype kMaximumGuideChannels = 100;

QHttpServerResponse badRequest(const QString& why) {
    return DemoService::json(QJsonObject{{"error", why}}, Status::BadRequest);
}

// The form of a POST, over what the query string gives.
QUrlQuery parametersOf(const QHttpServerRequest& request) {
    // Form fields replace query items of the same name; names that occur only in the query string
    // are kept.
    QUrlQuery parameters = request.query();
    QByteArray body = request.body();
    // Form encoding writes a space as a plus, which QUrlQuery leaves alone. The replacement must
    // come before percent-decoding so that an encoded plus survives: "a+b%2Bc" becomes "a b+c".
    body.replace('+', ' ');
    const QUrlQuery form{QString::fromUtf8(body)};
    for (const auto& [key, value] : form.queryItems(QUrl::FullyDecoded)) {
        // Removing before adding also settles repeats within the form, where the last one wins:
        // "count=5&count=10" leaves 10.
        parameters.removeAllQueryItems(key);
        parameters.addQueryItem(key, value);
    }
    return parameters;
}

// Keeps a missing parameter apart from an unreadable one: a missing one yields the default, while
// "abc", an empty value or a number beyond 64 bits yields nullopt, which callers turn into a 400.
std::optional<qint64> number(const QUrlQuery& parameters, const QString& name, qint64 absent) {
    if (!parameters.hasQueryItem(name))
        return absent;
    bool ok = false;
    const qint64 value = parameters.queryItemValue(name, QUrl::FullyDecoded).toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

using ListOf = std::optional<QList<int>> (Catalogue::*)(const QString&, const QString&) const;
using JSONOf = QJsonObject (Catalogue::*)(int, const QString&) const;

// Selects indexes first and builds JSON only for the requested slice, so the cost of building
// records depends on the page and not on the whole selection.
QHttpServerResponse page(const DemoService& service, const Catalogue& catalogue,
                         const QHttpServerRequest& request, ListOf list, JSONOf json) {
    const QUrlQuery parameters = parametersOf(request);
    const std::optional<qint64> count = number(parameters, "count", 25);
    const std::optional<qint64> start = number(parameters, "start", 0);
    if (!count || *count < 1 || *count > kMaximumCount)
        return badRequest(QStringLiteral("count must be 1 to %1").arg(kMaximumCount));
    if (!start || *start < 0)
        return badRequest("start must be 0 or more");
    const QString filter = parameters.queryItemValue("filter", QUrl::FullyDecoded);
    // A missing filter_value goes on as a null string. The list method judges the pair and returns
    // nullopt to refuse it, which differs from an empty list, a valid answer without records.
    const QString value = parameters.hasQueryItem("filter_value")
                              ? parameters.queryItemValue("filter_value", QUrl::FullyDecoded)
                              : QString();
    const std::optional<QList<int>> selected = (catalogue.*list)(filter, value);
    if (!selected)
        return badRequest(QStringLiteral("unknown filter or missing filter_value"));
    // The start may be anything up to 2^63 - 1: it is compared with the size, never added to.
    const qint64 size = selected->size();
    // With 150 records, start 140 and count 25, first is 140 and last is 140 + min(25, 10) = 150,
    // so ten records are sent. A start past the end is pulled back to the size and gives an empty
    // array, not an error.
    const qint64 first = std::min(*start, size);
    const qint64 last = first + std::min(*count, size - first);
    QJsonArray records;
    const QString base = service.baseURL();
    for (qint64 i = first; i < last; ++i)
        records.append((catalogue.*json)(selected->at(i), base));
    return DemoService::json(records);
}

using IndexOf = std::optional<int> (Catalogue::*)(qint64) const;

QHttpServerResponse item(const DemoService& service, const Catalogue& catalogue,
                         const QString& text, IndexOf indexOf, JSONOf json) {
    // Eighteen digits always fit in a qint64, so the conversion below cannot overflow; longer or
    // signed text is treated as an unknown record.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,18}$"));
    if (!digits.match(text).hasMatch())
        return DemoService::notFound();
    const std::optional<int> index = (catalogue.*indexOf)(text.toLongLong());
    if (!index)
        return DemoService::notFound();
    return DemoService::json((catalogue.*json)(*index, service.baseURL()));
}

// Answers the entries for a window given by a start in the path and a duration in the query,
// optionally narrowed to named channels.
QHttpServerResponse guide(const DemoService& service, const Catalogue& catalogue,
                          const QString& startText, const QHttpServerRequest& request) {
    // A negative start is allowed. The limit of 15 digits also keeps start plus the longest
    // duration far inside the range of qint64, so the sum for stop cannot overflow.
    static const QRegularExpression whole(QStringLiteral("^-?[0-9]{1,15}$"));
    if (!whole.match(startText).hasMatch())
        return DemoService::notFound();
    const qint64 start = startText.toLongLong();
    const QUrlQuery parameters = request.query();
    // Without a duration the window is one day. Zero is accepted and makes start and stop equal.
    const std::optional<qint64> duration = number(parameters, "duration", 86400);
    if (!duration || *duration < 0 || *duration > kMaximumGuideWindow)
        return badRequest(
            QStringLiteral("duration must be 0 to %1 seconds").arg(kMaximumGuideWindow));
    // Stays empty only when the request has no "channels" parameter; guide() in the catalogue then
    // gets an empty list.
    QList<int> channels;
    if (parameters.hasQueryItem("channels")) {
        const QString wanted = parameters.queryItemValue("channels", QUrl::FullyDecoded);
        const QStringList ids = wanted.split(u',', Qt::SkipEmptyParts);
        // The limit applies to the names as sent, with empty pieces dropped but repeats still
        // counted: "1,,1" counts as two here and leads to at most one channel.
        if (ids.size() > kMaximumGuideChannels)
            return badRequest(
                QStringLiteral("at most %1 channels at once").arg(kMaximumGuideChannels));
        // Each channel once, however often it is named.
        for (const QString& id : ids) {
            // Identifiers the catalogue does not know are skipped, so one stale name does not
            // spoil the rest of the request.
            const std::optional<int> channel = catalogue.channelIndex(id.trimmed());
            if (channel && !channels.contains(*channel))
                channels.append(*channel);
        }
        // Channels were asked for but none is known. Answering here keeps that case from reaching
        // the catalogue as an empty list, which is what a request without the parameter passes.
        if (channels.isEmpty())
            return DemoService::json(QJsonArray());
    }
    QJsonArray entries;
    const QString base = service.baseURL();
    const qint64 stop = start + *duration;
    for (const Catalogue::GuideEntry& entry : catalogue.guide(start, stop, channels))
        entries.append(catalogue.guideJSON(entry, base));
    return DemoService::json(entries);
}

// "/images/<kind>/<id>[-logo|-poster|-promo][_WxH].png"
QHttpServerResponse picture(const Catalogue& catalogue, CataloguePictures& pictures,
                            const QString& kind, const QString& file) {
    static const QRegularExpression name(
        QStringLiteral("^([0-9A-Z]{1,18})(-logo|-poster|-promo)?(_[0-9]+x[0-9]+)?\\.png$"));
    // For "12-logo_192x108.png" the captures are "12", "-logo" and "_192x108". An absent optional
    // part is captured as an empty string, so "12.png" looks up the empty suffix and gets 768 by
    // 432.
    const QRegularExpressionMatch match = name.match(file);
    if (!match.hasMatch())
        return DemoService::notFound();
    // The pattern accepts any digits as a size, but only the sizes in the table are drawn; "_1x1"
    // ends in a 404. This bounds both the work and the number of cache entries per picture.
    const std::optional<QSize> size = CataloguePictures::sizeForSuffix(match.captured(3));
    const std::optional<QString> title = catalogue.pictureTitle(kind, match.captured(1));
    if (!size || !title)
        return DemoService::notFound();
    // The variant is part of the key, so a logo and a poster of the same record get their own
    // colours and cache entries. The size is left out because the cache adds it itself, and the
    // colour therefore stays the same at every size.
    const QString key = kind + u'/' + match.captured(1) + match.captured(2);
    QString drawn = *title;
    // Upper case depends only on the variant, which the key already carries, so the cached text
    // and the key stay in step.
    if (match.captured(2) == QLatin1String("-logo"))
        drawn = drawn.toUpper();
    return QHttpServerResponse("image/png", pictures.picture(drawn, key, *size));
}

// Every catalogue and guide answer passes the client token first.
bool admitted(const DemoService& service, const QHttpServerRequest& request) {
    if (!service.hasClientToken(request))
        return false;
    ++g_served;
    return true;
}

} // namespace

// The handlers share ownership of the catalogue and the pictures, which therefore outlive this
// call. The service is held by reference, which works because the handlers are stored in the
// service's own server.
void install(DemoService& service) {
    auto catalogue = std::make_shared<const Catalogue>(service.options().catalogueSize);
    auto pictures = std::make_shared<CataloguePictures>();
    QHttpServer& server = service.server();
    using Method = QHttpServerRequest::Method;

    const struct {
        const char* path;
        ListOf list;
        JSONOf json;
    } lists[] = {{"/cms/series", &Catalogue::seriesList, &Catalogue::seriesJSON},
                 {"/cms/season", &Catalogue::seasonList, &Catalogue::seasonJSON},
                 {"/cms/episode", &Catalogue::episodeList, &Catalogue::episodeJSON}};
    for (const auto& list : lists) {
        // The member pointers are copied into the handler because the table is local and gone once
        // install() returns; capturing the loop variable by reference would leave it dangling.
        server.route(
            QString::fromLatin1(list.path), Method::Post,
            [&service, catalogue, l = list.list, j = list.json](const QHttpServerRequest& request) {
                if (!admitted(service, request))
                    return DemoService::unauthorized();
                return page(service, *catalogue, request, l, j);
            });
    }

    const struct {
        const char* path;
        IndexOf index;
        JSONOf json;
    } items[] = {{"/cms/series/<arg>", &Catalogue::seriesIndex, &Catalogue::seriesJSON},
                 {"/cms/season/<arg>", &Catalogue::seasonIndex, &Catalogue::seasonJSON},
                 {"/cms/episode/<arg>", &Catalogue::episodeIndex, &Catalogue::episodeJSON}};
    for (const auto& entry : items) {
        // The identifier is taken as text, not as a number, so that item() decides what is well
        // formed and answers a JSON 404 for the rest.
        server.route(QString::fromLatin1(entry.path), Method::Get,
                     [&service, catalogue, i = entry.index,
                      j = entry.json](const QString& id, const QHttpServerRequest& request) {
                         if (!admitted(service, request))
                             return DemoService::unauthorized();
                         return item(service, *catalogue, id, i, j);
                     });
    }

    server.route("/cms/channel", Method::Get,
                 [&service, catalogue](const QHttpServerRequest& request) {
                     if (!admitted(service, request))
                         return DemoService::unauthorized();
                     // Channels are sent whole, in catalogue order, without the paging that the
                     // POST lists have.
                     QJsonArray channels;
                     for (int i = 0; i < catalogue->channels().size(); ++i)
                         channels.append(catalogue->channelJSON(i, service.baseURL()));
                     return DemoService::json(channels);
                 });

    server.route("/epg/<arg>", Method::Get,
                 [&service, catalogue](const QString& start, const QHttpServerRequest& request) {
                     if (!admitted(service, request))
                         return DemoService::unauthorized();
                     return guide(service, *catalogue, start, request);
                 });

    // Pictures are fetched by image views, which send no client token.
    server.route(
        "/images/<arg>/<arg>", Method::Get,
        [catalogue, pictures](const QString& kind, const QString& file, const QHttpServerRequest&) {
            return picture(*catalogue, *pictures, kind, file);
        });
}

int requestsServed() {
    return g_served;
}

} // namespace CatalogueRoutes
