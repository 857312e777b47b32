/*
 * Follows a JSON answer on its way to typed records. An ObjectMapping reads the text and calls
 * setters registered by key path, a ResponseDescriptor decides by method, path and status whether
 * its mapping applies, and an ObjectManager sends the request and hands over either a
 * MappingResult or an Error. A field of the wrong type only leaves its property empty, while text
 * that is not JSON fails the whole document. The manager tests talk to a fixture server and depend
 * on waitFor to let the completions run.
 */
#include "platform/net/ObjectManager.h"

#include "tests/support/FixtureServer.h"
#include "tests/support/Wait.h"

#include <QObject>

#include <gtest/gtest.h>

namespace {

// A record of every property type the mapping knows.
class Sample : public MappedObject {
public:
    // Text and dates have a null or invalid state of their own to say that no value came. Numbers
    // and flags need std::optional, since 0 and false are real values.
    QString name;
    std::optional<qint64> count;
    std::optional<double> ratio;
    std::optional<bool> flag;
    QDateTime when;
    QString ownerID;

    // The parameter type of each setter is what tells the mapping how to convert a value, as the
    // table below names no type anywhere else.
    void setName(const QString& v) { name = v; }
    void setCount(std::optional<qint64> v) { count = v; }
    void setRatio(std::optional<double> v) { ratio = v; }
    void setFlag(std::optional<bool> v) { flag = v; }
    void setWhen(const QDateTime& v) { when = v; }
    void setOwnerID(const QString& v) { ownerID = v; }
};

// Has no properties; it serves as an object of a class that the mapping for Sample must refuse.
class Other : public MappedObject {};

// Builds a new mapping on every call, so a test that changes a setting on its own does not affect
// the others.
std::shared_ptr<ObjectMapping> sampleMapping() {
    auto mapping = ObjectMapping::mappingForClass<Sample>(QStringLiteral("Sample"));
    // Each entry gives the key path in the JSON, the property name and the setter. The "title" key
    // feeds the property "name", so a JSON key that is itself called "name" is not mapped. The
    // path "owner.id" steps into a nested object.
    mapping->addAttributeMappingsFromArray({
        {"title", "name", &Sample::setName},
        {"count", "count", &Sample::setCount},
        {"ratio", "ratio", &Sample::setRatio},
        {"flag", "flag", &Sample::setFlag},
        {"when", "when", &Sample::setWhen},
        {"owner.id", "ownerID", &Sample::setOwnerID},
    });
    return mapping;
}

// For documents that hold one object at the root, which the empty key path stands for. On failure
// a blank record is returned, so callers can use the pointer without checking it.
std::shared_ptr<Sample> mapOne(const char* text) {
    Error error;
    const auto objects = sampleMapping()->mapJSON(text, QString(), &error);
    EXPECT_FALSE(error) << text;
    EXPECT_TRUE(objects && objects->size() == 1) << text;
    if (!objects || objects->size() != 1)
        return std::make_shared<Sample>();
    return std::dynamic_pointer_cast<Sample>(objects->first());
}

// Collects what one request delivers. Both handlers capture this object's address, so it must stay
// alive and in place until one of them has run. Each stores its data before setting the flag that
// waiters look at.
struct Outcome {
    bool done = false;
    MappingResult result;
    Error error;

    ObjectManager::Success onSuccess() {
        return [this](const MappingResult& r) {
            result = r;
            done = true;
        };
    }
    ObjectManager::Failure onFailure() {
        return [this](const Error& e) {
            error = e;
            done = true;
        };
    }
};

Outcome run(const ObjectManager& manager, const QString& method, const QString& path,
            const QVariantMap& parameters = {}) {
    Outcome outcome;
    manager.objectRequest(method, path, parameters, outcome.onSuccess(), outcome.onFailure());
    // The wait ends only once a handler has run, so the outcome can be returned by value
    // afterwards. Success or failure is left for the caller to judge.
    EXPECT_TRUE(waitFor([&] { return outcome.done; }, 10000));
    return outcome;
}

} // namespace

TEST(ObjectMapping, AttributesByKeyPath) {
    // Several values need converting: "12" becomes the number 12, "yes" becomes true, a date alone
    // becomes midnight UTC, and the number 77 becomes the text "77". Keys without a mapping, such
    // as "extra", are passed over whatever they hold.
    const auto sample = mapOne(R"({"title": "Ærlig talt", "count": "12", "ratio": 0.5,
        "flag": "yes", "when": "2024-03-05", "owner": {"id": 77, "name": "x"},
        "name": "ignored", "extra": [1, 2]})");
    EXPECT_EQ(sample->name, QString::fromUtf8("Ærlig talt"));
    EXPECT_EQ(sample->count, 12);
    EXPECT_EQ(sample->ratio, 0.5);
    EXPECT_EQ(sample->flag, true);
    EXPECT_EQ(sample->when, QDateTime(QDate(2024, 3, 5), QTime(0, 0), Qt::UTC));
    EXPECT_EQ(sample->ownerID, "77");

    // The dictionary runs from key path to property name, so the nested path shows up whole as
    // "owner.id".
    EXPECT_EQ(sampleMapping()->attributesDictionary(),
              (QMap<QString, QString>{{"title", "name"},
                                      {"count", "count"},
                                      {"ratio", "ratio"},
                                      {"flag", "flag"},
                                      {"when", "when"},
                                      {"owner.id", "ownerID"}}));
}

// Marks where conversion ends: "many" is no number, "perhaps" no flag, "tomorrow" and true no
// dates, and an array or object never becomes text. A key path does not pass through an array
// either, so an owner given as a list yields no ID.
TEST(ObjectMapping, WrongOrMissingFieldsStayNil) {
    struct Case {
        const char* json;
    };
    // Every field present but unusable, or absent, or reached through a non-object.
    const Case cases[] = {
        {R"({})"},
        {R"({"title": null, "count": null, "ratio": null, "flag": null, "when": null,
             "owner": null})"},
        {R"({"title": {"text": "x"}, "count": "many", "ratio": [1], "flag": "perhaps",
             "when": "tomorrow", "owner": "77"})"},
        {R"({"title": [], "count": {}, "ratio": "half", "flag": {}, "when": true,
             "owner": {"id": {"value": 77}}})"},
        {R"({"owner": [{"id": 77}]})"},
    };
    for (const Case& c : cases) {
        // The helper itself expects one record and no error, so this also shows that unusable
        // fields do not make the document fail.
        const auto sample = mapOne(c.json);
        EXPECT_TRUE(sample->name.isNull()) << c.json;
        EXPECT_FALSE(sample->count) << c.json;
        EXPECT_FALSE(sample->ratio) << c.json;
        EXPECT_FALSE(sample->flag) << c.json;
        EXPECT_FALSE(sample->when.isValid()) << c.json;
        EXPECT_TRUE(sample->ownerID.isNull()) << c.json;
    }
}

TEST(ObjectMapping, WholeDocuments) {
    const auto mapping = sampleMapping();
    struct Case {
        const char* json;
        const char* keyPath;              // nullptr: the root
        // The optional keeps two results apart: "[]" maps to an empty list, whereas "5" gives no
        // list at all.
        std::optional<QStringList> names; // nullopt: the document cannot be mapped
    };
    // Among the repeated keys, "items": 5 does reach the path data.items and undoes the earlier
    // list. "data": 7 never gets as far as "items", so the list read before it stays.
    const Case cases[] = {
        {R"([{"title": "a"}, {"title": "b"}, {"title": "c"}])", nullptr,
         QStringList{"a", "b", "c"}},
        {R"({"title": "one"})", nullptr, QStringList{"one"}},
        {R"([])", nullptr, QStringList{}},
        // Elements that are not objects give no record.
        {R"([{"title": "a"}, 5, "b", null, [{"title": "x"}], {"title": "c"}])", nullptr,
         QStringList{"a", "c"}},
        {"5", nullptr, std::nullopt},
        {R"("text")", nullptr, std::nullopt},
        {"true", nullptr, std::nullopt},
        {"null", nullptr, std::nullopt},
        // Below a key path.
        {R"({"data": {"items": [{"title": "a"}]}, "count": 1})", "data.items", QStringList{"a"}},
        {R"({"data": {"items": {"title": "b"}}})", "data.items", QStringList{"b"}},
        {R"({"data": {"items": 5}})", "data.items", std::nullopt},
        {R"({"data": [{"items": []}]})", "data.items", std::nullopt},
        {R"({"other": []})", "data", std::nullopt},
        {R"([{"title": "a"}])", "data", std::nullopt},
        // A repeated key is read again; the last one that reaches the key path wins.
        {R"({"data": {"items": [{"title": "a"}]}, "data": {"items": 5}})", "data.items",
         std::nullopt},
        {R"({"data": {"items": 5}, "data": {"items": [{"title": "b"}]}})", "data.items",
         QStringList{"b"}},
        {R"({"data": {"items": [{"title": "a"}], "items": {"title": "c"}}})", "data.items",
         QStringList{"c"}},
        {R"({"data": {"items": [{"title": "a"}]}, "data": 7})", "data.items", QStringList{"a"}},
    };
    for (const Case& c : cases) {
        Error error;
        const auto objects =
            mapping->mapJSON(c.json, c.keyPath ? QString::fromUtf8(c.keyPath) : QString(), &error);
        // No error is expected even where nothing could be mapped: the text was valid JSON, merely
        // of the wrong shape. The manager reports that case under a code of its own.
        EXPECT_FALSE(error) << c.json;
        // Stops the test on a mismatch, since below here both optionals are taken to hold a value
        // or to be empty together.
        ASSERT_EQ(objects.has_value(), c.names.has_value()) << c.json;
        if (!objects)
            continue;
        QStringList names;
        for (const auto& object : *objects)
            names.append(std::static_pointer_cast<Sample>(object)->name);
        EXPECT_EQ(names, *c.names) << c.json;
    }
}

// The text is read once, in order: a repeated key is read again where it stands, so the last
// value that reaches an attribute wins.
TEST(ObjectMapping, RepeatedKeysInDocumentOrder) {
    struct Case {
        const char* json;
        const char* name;    // nullptr: nil
        const char* ownerID; // nullptr: nil
    };
    const Case cases[] = {
        {R"({"title": "a", "title": "b"})", "b", nullptr},
        {R"({"t\u0069tle": "a", "title": "b", "title": "c"})", "c", nullptr},
        {R"({"title": "a", "title": null})", nullptr, nullptr},
        {R"({"title": "a", "title": {"x": 1}})", nullptr, nullptr},
        {R"({"owner": {"id": 1}, "owner": {"id": 2}})", nullptr, "2"},
        {R"({"owner": {"id": 1}, "owner": {"name": "x"}})", nullptr, "1"},
        {R"({"owner": {"id": 1}, "owner": 5})", nullptr, "1"},
        {R"({"owner": {"id": 1, "id": "one"}})", nullptr, "one"},
    };
    for (const Case& c : cases) {
        const auto sample = mapOne(c.json);
        EXPECT_EQ(sample->name, c.name ? QString::fromUtf8(c.name) : QString()) << c.json;
        // Checked separately because Qt treats a null and an empty QString as equal, so the
        // comparison above would accept "" where nil is meant.
        EXPECT_EQ(sample->name.isNull(), !c.name) << c.json;
        EXPECT_EQ(sample->ownerID, c.ownerID ? QString::fromUtf8(c.ownerID) : QString()) << c.json;
    }
}

// Records share the strings of values that repeat and read texts they only convert in place;
// every record still gets its own values.
TEST(ObjectMapping, ManyRecordsKeepTheirOwnValues) {
    constexpr int records = 2000;
    // The four kinds of title alternate by i % 4, so neighbouring records never use the same kind.
    // The first kind repeats: records 4 and 304 both get "t4".
    auto title = [](int i) {
        switch (i % 4) {
        case 0:
            return QStringLiteral("t%1").arg(i % 300); // short, repeated
        case 1:
            return QStringLiteral("u%1").arg(i); // short, once
        case 2:
            return QStringLiteral("æ%1").arg(i % 7); // short, not ASCII
        default:
            return QStringLiteral("a longer title that is not shared, number %1").arg(i);
        }
    };
    // One day later for each record, so the dates are all different and a date taken over from
    // another record would show.
    auto day = [](int i) { return QDate(2020, 1, 1).addDays(i); };
    QByteArray json = "[";
    for (int i = 0; i < records; ++i) {
        // A comma goes before every record but the first. The count is written as quoted text, so
        // it has to be converted as well.
        json += QStringLiteral(R"(%1{"title": "%2", "when": "%3", "count": "%4"})")
                    .arg(i ? "," : "", title(i), day(i).toString(Qt::ISODate), QString::number(i))
                    .toUtf8();
    }
    json += "]";
    Error error;
    const auto objects = sampleMapping()->mapJSON(json, QString(), &error);
    ASSERT_TRUE(objects && objects->size() == records) << qPrintable(error.domain());
    for (int i = 0; i < records; ++i) {
        const auto sample = std::static_pointer_cast<Sample>(objects->at(i));
        // These stop at the first wrong record; otherwise one slip could print thousands of
        // messages.
        ASSERT_EQ(sample->name, title(i)) << i;
        ASSERT_EQ(sample->when, QDateTime(day(i), QTime(0, 0), Qt::UTC)) << i;
        ASSERT_EQ(sample->count, i) << i;
    }
}

TEST(ObjectMapping, TextThatIsNotJSON) {
    const auto mapping = sampleMapping();
    // Some of these break only after a complete record, and one breaks inside "x", a key with no
    // mapping. Skipped values are still checked, and records read before the fault are not
    // returned.
    for (const char* text : {"", "<html>down</html>", R"([{"title": "a")", R"([{"title": "a"}] x)",
                             R"([{"title": "a"},])", R"([{"title" "a"}])", "[\"\xff\"]",
                             R"([{"title": 01}])", R"({"title": "a", "x": [1, {"y": tru}]})"}) {
        Error error;
        // No result together with an error is what sets this apart from valid JSON of the wrong
        // shape, which gives no result and no error.
        EXPECT_FALSE(mapping->mapJSON(text, QString(), &error)) << text;
        EXPECT_EQ(error.domain(), NSCocoaErrorDomain) << text;
        EXPECT_EQ(error.code(), NSPropertyListReadCorruptError) << text;
    }
}

TEST(ObjectMapping, MissingAttributesOntoAnExistingObject) {
    auto mapping = sampleMapping();
    Sample sample;
    sample.name = "kept";
    sample.count = 3;
    const char* partial = R"({"ratio": 2})";

    // By default only the keys present in the text are touched, so the values set beforehand stay.
    // The whole number 2 is accepted for a property that holds a double.
    ASSERT_TRUE(mapping->mapAttributes(partial, sample));
    EXPECT_EQ(sample.name, "kept");
    EXPECT_EQ(sample.count, 3);
    EXPECT_EQ(sample.ratio, 2.0);

    // With this setting an absent key resets its property to the empty state, so mapping the same
    // text again now clears the name and the count.
    mapping->setAssignsDefaultValueForMissingAttributes(true);
    ASSERT_TRUE(mapping->mapAttributes(partial, sample));
    EXPECT_TRUE(sample.name.isNull());
    EXPECT_FALSE(sample.count);
    EXPECT_EQ(sample.ratio, 2.0);

    Other other;
    // Mapping onto an existing object is refused if its class is not the one the mapping was made
    // for, and likewise if the text holds an array instead of an object.
    EXPECT_FALSE(mapping->mapAttributes(partial, other));
    EXPECT_FALSE(mapping->mapAttributes("[]", sample));
}

TEST(ResponseDescriptor, PathPatterns) {
    struct Case {
        const char* pattern; // nullptr: no pattern
        const char* path;
        bool matches;
    };
    // A pattern must cover the whole path, so "series" does not match "series/42". A leading slash
    // and a query are ignored. A part such as ":id" stands for exactly one segment that is not
    // empty: "series/42" fits, "series/" and "series/42/x" do not.
    const Case cases[] = {
        {"series", "series", true},           {"series", "/series", true},
        {"series", "series?x=1", true},       {"series", "series/42", false},
        {"series", "seriesX", false},         {"series", "season", false},
        {"series/:id", "series/42", true},    {"series/:id", "series/abc", true},
        {"series/:id", "series/", false},     {"series/:id", "series", false},
        {"series/:id", "series/42/x", false}, {"series/:id", "episode/42", false},
        {nullptr, "1700000000", true},        {nullptr, "", true},
        {nullptr, "anything/at/all", true},
    };
    for (const Case& c : cases) {
        // Where the table has no pattern a null QString is passed, and such a descriptor matches
        // any path, even the empty one.
        const auto descriptor = ResponseDescriptor::responseDescriptorWithMapping(
            sampleMapping(), ResponseDescriptor::MethodAny,
            c.pattern ? QString::fromUtf8(c.pattern) : QString(), QString(),
            ResponseDescriptor::StatusCodes::successful());
        EXPECT_EQ(descriptor.matchesPath(c.path), c.matches)
            << (c.pattern ? c.pattern : "(none)") << " ~ " << c.path;
    }
    const auto postOnly = ResponseDescriptor::responseDescriptorWithMapping(
        sampleMapping(), ResponseDescriptor::MethodPOST, "series", QString(),
        ResponseDescriptor::StatusCodes::successful());
    // Method, path and status must all fit. The four checks on POST show that the successful range
    // takes in 200 and 299 and leaves out 199 and 300.
    EXPECT_TRUE(postOnly.matches("POST", "series", 200));
    EXPECT_TRUE(postOnly.matches("POST", "series", 299));
    EXPECT_FALSE(postOnly.matches("GET", "series", 200));
    EXPECT_FALSE(postOnly.matches("POST", "series", 300));
    EXPECT_FALSE(postOnly.matches("POST", "series", 199));
}

TEST(ObjectManager, RequestsAskForJSON) {
    FixtureServer server;
    server.on("/base/list", FixtureServer::Response::json("[]"));
    // The base URL has a path of its own. The relative "list" has to be added below it, as the
    // server answers only at "/base/list".
    ObjectManager manager(QUrl(server.baseURL() + "/base"));
    manager.addResponseDescriptor(ResponseDescriptor::responseDescriptorWithMapping(
        sampleMapping(), ResponseDescriptor::MethodAny, "list", QString(),
        ResponseDescriptor::StatusCodes::successful()));

    // Each run waits for its answer before the next begins, so the POST is sure to be request 0
    // and the GET request 1.
    run(manager, "POST", "list", {{"count", 25}, {"filter", "most_seen"}});
    run(manager, "GET", "list", {{"duration", 3600}});
    ASSERT_EQ(server.requestCount(), 2);
    const FixtureServer::Request post = server.requests().at(0);
    EXPECT_EQ(post.method, "POST");
    EXPECT_EQ(post.header("Accept"), "application/json");
    EXPECT_EQ(post.header("Content-Type"), "application/x-www-form-urlencoded; charset=utf-8");
    // The same kind of parameters travel differently: as form fields in the body of a POST, and in
    // the query of a GET, whose body stays empty. Numbers arrive as their decimal text.
    EXPECT_EQ(post.form().queryItemValue("count"), "25");
    EXPECT_EQ(post.form().queryItemValue("filter"), "most_seen");
    const FixtureServer::Request get = server.requests().at(1);
    EXPECT_EQ(get.header("Accept"), "application/json");
    EXPECT_EQ(get.query.queryItemValue("duration"), "3600");
    EXPECT_TRUE(get.body.isEmpty());
}

TEST(ObjectManager, ResponsesAndTheirErrors) {
    FixtureServer server;
    ObjectManager manager(QUrl(server.baseURL()));
    // The two patterns do not overlap, since "item" does not match "item/7". The path "other" is
    // left without a descriptor on purpose, for the last case.
    manager.addResponseDescriptorsFromArray({
        ResponseDescriptor::responseDescriptorWithMapping(
            sampleMapping(), ResponseDescriptor::MethodAny, "item", QString(),
            ResponseDescriptor::StatusCodes::successful()),
        ResponseDescriptor::responseDescriptorWithMapping(
            sampleMapping(), ResponseDescriptor::MethodAny, "item/:id", QString(),
            ResponseDescriptor::StatusCodes::successful()),
    });
    struct Case {
        const char* path;
        FixtureServer::Response response;
        // A count of 0 is a success with an empty list, so failure needs a value of its own.
        int records;          // -1: the request fails
        QString domain;       // of the failure
        qint64 code;          // of the failure
        int statusInUserInfo; // 0: none
    };
    const Case cases[] = {
        {"item", FixtureServer::Response::json(R"([{"title": "a"}, {"title": "b"}])"), 2, {}, 0, 0},
        {"item/7", FixtureServer::Response::json(R"({"title": "a"})"), 1, {}, 0, 0},
        {"item", FixtureServer::Response::json("[]"), 0, {}, 0, 0},
        {"item", FixtureServer::Response::json("[]", 201), 0, {}, 0, 0},
        {"item/7", FixtureServer::Response::json(R"({"error": "none"})", 404), -1,
         ObjectMappingErrorDomain, ObjectMappingErrorBadServerResponse, 404},
        {"item", FixtureServer::Response::text("<html>down</html>", 503), -1,
         ObjectMappingErrorDomain, ObjectMappingErrorBadServerResponse, 503},
        {"item", FixtureServer::Response::text("<html>not json</html>"), -1,
         ObjectMappingErrorDomain, ObjectMappingErrorUnparsableBody, 200},
        {"item", FixtureServer::Response::json(""), -1, ObjectMappingErrorDomain,
         ObjectMappingErrorUnparsableBody, 200},
        {"item", FixtureServer::Response::json(R"([{"title": "a")"), -1, ObjectMappingErrorDomain,
         ObjectMappingErrorUnparsableBody, 200},
        {"item", FixtureServer::Response::json("42"), -1, ObjectMappingErrorDomain,
         ObjectMappingErrorUnmappableRepresentation, 200},
        {"other", FixtureServer::Response::json("[]"), -1, ObjectMappingErrorDomain,
         ObjectMappingErrorNoMatchingResponseDescriptor, 200},
    };
    for (const Case& c : cases) {
        // The same path is registered again for later cases, so the answer has to be set just
        // before each run.
        server.on(QStringLiteral("/") + c.path, c.response);
        const Outcome outcome = run(manager, "GET", c.path);
        const QString label = QStringLiteral("%1 %2").arg(c.path, c.response.body);
        if (c.records >= 0) {
            EXPECT_FALSE(outcome.error) << qPrintable(label) << qPrintable(outcome.error.domain());
            EXPECT_EQ(outcome.result.array.size(), c.records) << qPrintable(label);
            EXPECT_EQ(outcome.result.response.statusCode, c.response.status) << qPrintable(label);
            continue;
        }
        EXPECT_EQ(outcome.error.domain(), c.domain) << qPrintable(label);
        // The codes tell the stages apart. A bad status is reported whatever the body holds, as
        // the 404 with valid JSON shows. An empty or broken body with status 200 is unparsable,
        // while "42" parses but cannot be mapped.
        EXPECT_EQ(outcome.error.code(), c.code) << qPrintable(label);
        // The status is reported even when it is 200, so a caller can see that the server did
        // answer and that the trouble lay in the content.
        EXPECT_EQ(outcome.error.userInfo().value(HTTPResponseStatusCodeKey).toInt(),
                  c.statusInUserInfo)
            << qPrintable(label);
        EXPECT_TRUE(outcome.error.userInfo().value(NSURLErrorFailingURLErrorKey).toUrl().isValid())
            << qPrintable(label);
    }
}

TEST(ObjectManager, AListKeepsAtMostThePageItAskedFor) {
    // Far more records than asked for; what is not kept is still read, so bad text still fails.
    const auto records = [](int count, const QByteArray& tail = {}) {
        // Titles are numbered from r0 so that the test can tell which records were kept. The tail
        // goes in just before the closing bracket; ", {" leaves an object open there and spoils
        // the text after good records.
        QByteArray body = "[";
        for (int i = 0; i < count; ++i)
            body += QByteArray(i ? "," : "") + R"({"title": "r)" + QByteArray::number(i) + "\"}";
        return FixtureServer::Response::json(body + tail + "]");
    };
    constexpr int kFixed = int(ObjectManager::kDefaultMaximumObjects);
    struct Case {
        const char* what;
        QVariantMap parameters;
        FixtureServer::Response answer;
        int kept; // -1: the answer is not JSON
    };
    // The limit follows the "count" parameter, given as a number or as text. A missing count, 0,
    // or a huge one such as 2^40 all lead to the fixed maximum. Those answers hold five records
    // more than the maximum, so that the cut can be seen.
    const Case cases[] = {
        {"a page of 25", {{"count", 25}}, records(1000), 25},
        {"a count as text", {{"count", "3"}}, records(10), 3},
        {"fewer than asked", {{"count", 25}}, records(7), 7},
        {"no count", {}, records(kFixed + 5), kFixed},
        {"a count of none", {{"count", 0}}, records(kFixed + 5), kFixed},
        {"a count beyond any page", {{"count", qint64(1) << 40}}, records(kFixed + 5), kFixed},
        {"bad text past the page", {{"count", 2}}, records(5, ", {"), -1},
    };
    FixtureServer server;
    ObjectManager manager(QUrl(server.baseURL()));
    manager.addResponseDescriptor(ResponseDescriptor::responseDescriptorWithMapping(
        sampleMapping(), ResponseDescriptor::MethodAny, "list", QString(),
        ResponseDescriptor::StatusCodes::successful()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        server.on("/list", c.answer);
        const Outcome outcome = run(manager, "POST", "list", c.parameters);
        if (c.kept < 0) {
            EXPECT_EQ(outcome.error.code(), ObjectMappingErrorUnparsableBody);
            continue;
        }
        ASSERT_FALSE(outcome.error) << outcome.error.localizedDescription().toStdString();
        ASSERT_EQ(outcome.result.array.size(), c.kept);
        // The last title shows that the first records were kept, in order: a page of 25 has to end
        // with r24.
        EXPECT_EQ(std::dynamic_pointer_cast<Sample>(outcome.result.array.last())->name,
                  QStringLiteral("r%1").arg(c.kept - 1));
    }
}

TEST(ObjectManager, TransportFailuresPassUnchanged) {
    quint16 freePort = 0;
    {
        // The probe takes a free port and gives it up at the end of the block, so that afterwards
        // nobody is expected to listen there and the connection is refused.
        FixtureServer probe;
        freePort = probe.port();
    }
    const ObjectManager refused(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(freePort)));
    // No descriptor is registered, yet the error is the transport's own: a request that got no
    // answer never comes to the choice of a descriptor.
    const Outcome outcome = run(refused, "GET", "item");
    EXPECT_EQ(outcome.error.domain(), NSURLErrorDomain);
    EXPECT_EQ(outcome.error.code(), NSURLErrorCannotConnectToHost);

    // None of these is an absolute URL, so no request can be formed from them. The failure handler
    // must still be called, or the run would wait until its time is up.
    for (const char* base : {"", "not a url", "cms/"}) {
        const ObjectManager bad{QUrl(QString::fromUtf8(base))};
        const Outcome badURL = run(bad, "POST", "series", {{"count", 25}});
        EXPECT_EQ(badURL.error.domain(), NSURLErrorDomain) << base;
        EXPECT_EQ(badURL.error.code(), NSURLErrorBadURL) << base;
    }
}

TEST(ObjectManager, RequestOutlivesItsManager) {
    FixtureServer server;
    FixtureServer::Response late = FixtureServer::Response::json(R"([{"title": "late"}])");
    // The delay makes sure that the manager is gone before the answer arrives.
    late.delayMs = 100;
    server.on("/item", late);
    // Declared outside the block because the handlers write to it after the manager's end.
    Outcome outcome;
    {
        ObjectManager manager(QUrl(server.baseURL()));
        manager.addResponseDescriptor(ResponseDescriptor::responseDescriptorWithMapping(
            sampleMapping(), ResponseDescriptor::MethodAny, "item", QString(),
            ResponseDescriptor::StatusCodes::successful()));
        manager.getObjectsAtPath("item", {}, outcome.onSuccess(), outcome.onFailure());
    }
    ASSERT_TRUE(waitFor([&] { return outcome.done; }));
    // The answer is still mapped into a record, so the request must keep what it needs of the
    // descriptors alive by itself.
    ASSERT_EQ(outcome.result.array.size(), 1);
    EXPECT_EQ(std::static_pointer_cast<Sample>(outcome.result.firstObject())->name, "late");
}

TEST(ObjectManager, CompletionsTiedToAContextThatDiesBeforeTheReplyAreDropped) {
    FixtureServer server;
    FixtureServer::Response late = FixtureServer::Response::json(R"([{"title": "late"}])");
    late.delayMs = 100;
    server.on("/item", late);
    ObjectManager manager(QUrl(server.baseURL()));
    manager.addResponseDescriptor(ResponseDescriptor::responseDescriptorWithMapping(
        sampleMapping(), ResponseDescriptor::MethodAny, "item", QString(),
        ResponseDescriptor::StatusCodes::successful()));
    // The round with a living context is the control: it shows that the tied completion does run,
    // so its absence in the other round is due to the context alone.
    for (const bool contextDies : {false, true}) {
        auto context = std::make_unique<QObject>();
        Outcome tied;
        Outcome untied;
        manager.getObjectsAtPath("item", {}, context.get(), tied.onSuccess(), tied.onFailure());
        // A second request without a context serves as the clock. Once it has finished, the server
        // has had its delay and is answering, though nothing is heard from the tied request.
        manager.postObjectsAtPath("item", {}, untied.onSuccess(), untied.onFailure());
        if (contextDies)
            context.reset();
        ASSERT_TRUE(waitFor([&] { return untied.done; }));
        if (!contextDies)
            EXPECT_TRUE(waitFor([&] { return tied.done; }));
        // Longer than the server's 100 ms delay, so a tied completion that should have been
        // dropped has time to show itself. The outcomes are still in scope here, so such a call
        // could be recorded.
        spinEventLoop(150);
        EXPECT_EQ(tied.done, !contextDies) << contextDies;
    }
}
