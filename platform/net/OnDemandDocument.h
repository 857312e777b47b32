#pragma once

#include "platform/net/JSONScalar.h"
#include "platform/net/MappingValue.h"

#include <QByteArray>
#include <QByteArrayView>

#include <simdjson.h>

#include <memory>

// JSON text read with simdjson's On-Demand API, accepting and refusing what QJsonDocument does
// (see JSONScalar for its leniencies; a byte order mark may start the text; nesting stops at
// 1024 levels). simdjson indexes the text with the fastest kernel of the machine, chosen when
// the program runs. The caller walks the values once, in order (On-Demand reads forward only),
// and reads or skips every value through this class, so that everything is checked: simdjson
// itself checks only what is read. After the first failure every call returns false and error()
// tells why.
class OnDemandDocument {
public:
    using Document = simdjson::ondemand::document;
    using Value = simdjson::ondemand::value;
    using Object = simdjson::ondemand::object;
    using Array = simdjson::ondemand::array;
    enum class Kind { Object, Array, Scalar };
    // What the caller does with text it reads: keeps it, or only converts it (to a number, a
    // date...), in which case it may be given without a string of its own, valid until the next
    // read.
    enum class Text { Kept, Converted };

    // The text is copied (simdjson needs padding after it) and need not outlive the document.
    explicit OnDemandDocument(QByteArrayView text);
    ~OnDemandDocument();
    OnDemandDocument(const OnDemandDocument&) = delete;
    OnDemandDocument& operator=(const OnDemandDocument&) = delete;

    static constexpr int maximumDepth = 1024;

    // A quick hash of a short text such as a key.
    static size_t hash(QByteArrayView text);

    // The root value.
    Document& root() { return m_document; }

    // Each takes the root or a value inside it, with depth the number of objects and arrays
    // around it (0 at the root).
    Kind kind(Document& root);
    Kind kind(Value& value);
    bool object(Document& root, int depth, Object* object);
    bool object(Value& value, int depth, Object* object);
    bool array(Document& root, int depth, Array* array);
    bool array(Value& value, int depth, Array* array);
    // Reads any value: a scalar with its value, an object or array checked and skipped and given
    // only by kind. With value null the value is only checked. A scalar at the root must be the
    // whole text.
    bool read(Document& root, int depth, MappingValue* value);
    bool read(Value& value, int depth, MappingValue* read, Text text = Text::Kept);
    bool skip(Document& root, int depth) { return read(root, depth, nullptr); }
    bool skip(Value& value, int depth) { return read(value, depth, nullptr); }

    // Calls visit(QByteArrayView key, Value& value) for each member in order, until it returns
    // false. The key (UTF-8) stays valid until the next key is read.
    template <typename Visit> bool forEachMember(Object& object, Visit&& visit);
    // Calls visit(Value& element) for each element in order, until it returns false.
    template <typename Visit> bool forEachElement(Array& array, Visit&& visit);

    // Only white space follows the root, which has been read or skipped.
    bool atEnd();

    bool failed() const { return m_error != nullptr; }
    const char* error() const { return m_error; }
    // Where the failure lies in the text, or -1 when simdjson does not tell.
    qsizetype errorOffset() const { return m_errorOffset; }

private:
    struct Workspace;

    bool start(QByteArrayView text, bool lenient);
    bool ok(simdjson::error_code code) { return code == simdjson::SUCCESS || failWith(code); }
    bool failWith(simdjson::error_code code);
    bool fail(const char* why, const char* at);
    bool readKey(simdjson::ondemand::raw_json_string raw, QByteArrayView* key);
    bool enter(int depth, const char* at);
    bool readScalar(Document& root, std::string_view token, MappingValue* scalar, Text text);
    bool readScalar(Value& value, std::string_view token, MappingValue* scalar, Text text);
    template <typename Source>
    bool readAny(Source& source, int depth, MappingValue* value, Text text);

    Workspace* m_workspace = nullptr;
    std::unique_ptr<Workspace> m_ownWorkspace;
    Document m_document;
    const char* m_begin = nullptr; // the copy simdjson reads
    const char* m_end = nullptr;
    qsizetype m_skipped = 0; // bytes before m_begin in the caller's text
    bool m_scalarRoot = false;
    QByteArray m_key;
    const char* m_error = nullptr;
    qsizetype m_errorOffset = -1;
};

template <typename Visit> bool OnDemandDocument::forEachMember(Object& object, Visit&& visit) {
    for (auto member : object) {
        simdjson::ondemand::raw_json_string raw;
        QByteArrayView key;
        if (!ok(member.key().get(raw)) || !readKey(raw, &key))
            return false;
        Value value;
        if (!ok(member.value().get(value)) || !visit(key, value))
            return false;
    }
    return !failed();
}

template <typename Visit> bool OnDemandDocument::forEachElement(Array& array, Visit&& visit) {
    for (auto element : array) {
        Value value;
        if (!ok(element.get(value)) || !visit(value))
            return false;
    }
    return !failed();
}
