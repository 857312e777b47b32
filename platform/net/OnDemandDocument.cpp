#include "platform/net/OnDemandDocument.h"

#include "platform/net/JSONScalar.h"

#include <QVarLengthArray>
#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace {

// A parser and its padded copy of the text stay with the thread for the next document unless
// they grew beyond this.
constexpr size_t kKeptCapacity = 16 * 1024 * 1024;

void appendUnicodeEscape(QByteArray& out, unsigned char byte) {
    static const char digits[] = "0123456789abcdef";
    const char escape[] = {'\\', 'u', '0', '0', digits[byte >> 4], digits[byte & 0xF]};
    out.append(escape, sizeof escape);
}

// QJsonDocument reads raw control characters in strings as themselves, and any byte after a
// backslash as that character (Latin-1); simdjson refuses both. Written as \u escapes they read
// the same and pass.
QByteArray escapeLenientBytes(QByteArrayView text) {
    QByteArray out;
    out.reserve(text.size() + text.size() / 8);
    bool inString = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (!inString) {
            inString = c == '"';
            out.append(char(c));
        } else if (c == '"') {
            inString = false;
            out.append(char(c));
        } else if (c == '\\' && i + 1 < text.size()) {
            const auto next = static_cast<unsigned char>(text[++i]);
            if (next < 0x20 || next >= 0x80) {
                appendUnicodeEscape(out, next);
            } else {
                out.append(char(c));
                out.append(char(next));
            }
        } else if (c < 0x20) {
            appendUnicodeEscape(out, c);
        } else {
            out.append(char(c));
        }
    }
    return out;
}

} // namespace

// Mixes the text's length with its first and last eight bytes: keys of a record differ there.
size_t OnDemandDocument::hash(QByteArrayView text) {
    quint64 head = 0;
    quint64 tail = 0;
    const size_t size = size_t(text.size());
    if (size >= 8) {
        head = qFromUnaligned<quint64>(text.data());
        tail = qFromUnaligned<quint64>(text.data() + size - 8);
    } else {
        for (size_t i = 0; i < size; ++i)
            head = (head << 8) | static_cast<unsigned char>(text[qsizetype(i)]);
    }
    const quint64 mixed = (head * 0x9E3779B97F4A7C15ULL) ^ (tail * 0xC2B2AE3D27D4EB4FULL) ^ size;
    return size_t(mixed ^ (mixed >> 29));
}

struct OnDemandDocument::Workspace {
    simdjson::ondemand::parser parser;
    std::unique_ptr<char[]> buffer;
    size_t capacity = 0;
    bool busy = false;

    // Short texts already made, shared by every record that holds the same value (codes,
    // ratings, titles that repeat): a reference instead of an allocation each. A newer text
    // takes the place of an older one with the same hash.
    static constexpr size_t kSharedLength = 16;
    static constexpr size_t kSharedSlots = 256;
    struct Shared {
        quint8 size = 0;
        char bytes[kSharedLength];
        QString text;
    };
    std::unique_ptr<Shared[]> shared;
    // Text that is only converted is widened here rather than allocated.
    QVarLengthArray<char16_t, 64> scratch;

    QString keptText(std::string_view plain) {
        if (plain.size() > kSharedLength)
            return QString::fromUtf8(plain.data(), qsizetype(plain.size()));
        if (!shared)
            shared = std::make_unique<Shared[]>(kSharedSlots);
        const QByteArrayView bytes(plain.data(), qsizetype(plain.size()));
        Shared& slot = shared[hash(bytes) % kSharedSlots];
        if (slot.text.isNull() || slot.size != plain.size() ||
            std::memcmp(slot.bytes, plain.data(), plain.size()) != 0) {
            slot.size = quint8(plain.size());
            std::memcpy(slot.bytes, plain.data(), plain.size());
            slot.text = QString::fromUtf8(bytes);
        }
        return slot.text;
    }

    // Valid until the next call.
    QString convertedText(std::string_view plain) {
        scratch.resize(qsizetype(plain.size()));
        char16_t* out = scratch.data();
        for (const char c : plain) {
            if (static_cast<unsigned char>(c) >= 0x80)
                return QString::fromUtf8(plain.data(), qsizetype(plain.size()));
            *out++ = char16_t(c);
        }
        return QString::fromRawData(reinterpret_cast<const QChar*>(scratch.constData()),
                                    scratch.size());
    }

    // The text followed by zeroed padding.
    const char* copy(QByteArrayView text) {
        const size_t needed = size_t(text.size()) + simdjson::SIMDJSON_PADDING;
        if (needed > capacity) {
            buffer.reset(new char[needed]);
            capacity = needed;
        }
        if (!text.isEmpty())
            std::memcpy(buffer.get(), text.data(), size_t(text.size()));
        std::memset(buffer.get() + text.size(), 0, simdjson::SIMDJSON_PADDING);
        return buffer.get();
    }

    // simdjson counts the values inside the innermost container as one level deeper, and its
    // own checks want room for them.
    simdjson::error_code prepare(size_t size) {
        constexpr size_t depth = maximumDepth + 2;
        if (parser.max_depth() == depth && parser.capacity() >= size)
            return simdjson::SUCCESS;
        return parser.allocate(std::max(size, parser.capacity()), depth);
    }

    void release() {
        busy = false;
        if (capacity > kKeptCapacity || parser.capacity() > kKeptCapacity) {
            parser = simdjson::ondemand::parser();
            buffer.reset();
            capacity = 0;
        }
    }
};

OnDemandDocument::OnDemandDocument(QByteArrayView text) {
    thread_local Workspace threadWorkspace;
    if (threadWorkspace.busy) {
        // A document read while another one is open on this thread.
        m_ownWorkspace = std::make_unique<Workspace>();
        m_workspace = m_ownWorkspace.get();
    } else {
        m_workspace = &threadWorkspace;
    }
    m_workspace->busy = true;

    if (text.startsWith("\xEF\xBB\xBF")) {
        text = text.sliced(3);
        m_skipped = 3;
    }
    start(text, false);
}

OnDemandDocument::~OnDemandDocument() {
    m_workspace->release();
}

bool OnDemandDocument::start(QByteArrayView text, bool lenient) {
    m_begin = m_workspace->copy(text);
    m_end = m_begin + text.size();
    simdjson::error_code code = m_workspace->prepare(size_t(text.size()));
    if (!code) {
        code = m_workspace->parser
                   .iterate(m_begin, size_t(text.size()),
                            size_t(text.size()) + simdjson::SIMDJSON_PADDING)
                   .get(m_document);
    }
    if (!code)
        return true;
    if (!lenient && (code == simdjson::UNESCAPED_CHARS || code == simdjson::UTF8_ERROR)) {
        const QByteArray escaped = escapeLenientBytes(text);
        return start(escaped, true);
    }
    m_error = simdjson::error_message(code);
    return false;
}

bool OnDemandDocument::failWith(simdjson::error_code code) {
    if (!m_error) {
        m_error = simdjson::error_message(code);
        const char* at = nullptr;
        if (!m_document.current_location().get(at) && at >= m_begin && at <= m_end)
            m_errorOffset = m_skipped + (at - m_begin);
    }
    return false;
}

bool OnDemandDocument::fail(const char* why, const char* at) {
    if (!m_error) {
        m_error = why;
        m_errorOffset = m_skipped + (at - m_begin);
    }
    return false;
}

namespace {

// The first quote or backslash from p on, eight bytes at a time (the copy is padded), or null
// when there is none before end.
const char* quoteOrBackslash(const char* p, const char* end) {
    constexpr quint64 ones = 0x0101010101010101ULL;
    constexpr quint64 highs = 0x8080808080808080ULL;
    for (; p < end; p += 8) {
        const quint64 word = qFromLittleEndian<quint64>(p);
        const quint64 quotes = word ^ (ones * '"');
        const quint64 backslashes = word ^ (ones * '\\');
        const quint64 found =
            (((quotes - ones) & ~quotes) | ((backslashes - ones) & ~backslashes)) & highs;
        if (found) {
            const char* at = p + (qCountTrailingZeroBits(found) >> 3);
            return at < end ? at : nullptr;
        }
    }
    return nullptr;
}

} // namespace

bool OnDemandDocument::readKey(simdjson::ondemand::raw_json_string raw, QByteArrayView* key) {
    const char* start = raw.raw();
    const char* stop = quoteOrBackslash(start, m_end);
    if (stop && *stop == '"') {
        *key = QByteArrayView(start, stop - start);
        return true;
    }
    const char* why = JSONScalar::readKey(start, m_end, &m_key, key);
    return !why || fail(why, start);
}

bool OnDemandDocument::enter(int depth, const char* at) {
    return !failed() && (depth < maximumDepth || fail("too deeply nested", at));
}

namespace {

OnDemandDocument::Kind kindOf(std::string_view token) {
    if (token.empty())
        return OnDemandDocument::Kind::Scalar;
    if (token.front() == '{')
        return OnDemandDocument::Kind::Object;
    return token.front() == '[' ? OnDemandDocument::Kind::Array : OnDemandDocument::Kind::Scalar;
}

std::string_view tokenOf(OnDemandDocument::Document& root) {
    std::string_view token;
    return root.raw_json_token().get(token) ? std::string_view() : token;
}

std::string_view tokenOf(OnDemandDocument::Value& value) {
    return value.raw_json_token();
}

} // namespace

// After a failure, simdjson's document may not be there to ask.
OnDemandDocument::Kind OnDemandDocument::kind(Document& root) {
    return failed() ? Kind::Scalar : kindOf(tokenOf(root));
}

OnDemandDocument::Kind OnDemandDocument::kind(Value& value) {
    return failed() ? Kind::Scalar : kindOf(tokenOf(value));
}

// At the root simdjson also checks that the text's last bracket is the one that closes it.
bool OnDemandDocument::object(Document& root, int depth, Object* object) {
    return enter(depth, m_begin) && ok(root.get_object().get(*object));
}

bool OnDemandDocument::object(Value& value, int depth, Object* object) {
    return enter(depth, value.raw_json_token().data()) && ok(value.get_object().get(*object));
}

bool OnDemandDocument::array(Document& root, int depth, Array* array) {
    return enter(depth, m_begin) && ok(root.get_array().get(*array));
}

bool OnDemandDocument::array(Value& value, int depth, Array* array) {
    return enter(depth, value.raw_json_token().data()) && ok(value.get_array().get(*array));
}

bool OnDemandDocument::readScalar(Document&, std::string_view token, MappingValue* scalar, Text) {
    if (const char* why = JSONScalar::read(token, scalar))
        return fail(why, token.empty() ? m_begin : token.data());
    // Only a scalar alone is a whole document: its token runs to the end of the text.
    m_scalarRoot = true;
    return token.data() + token.size() == m_end || fail("garbage at the end", token.data());
}

bool OnDemandDocument::readScalar(Value& value, std::string_view token, MappingValue* scalar,
                                  Text text) {
    const std::optional<std::string_view> plain =
        scalar ? JSONScalar::plainString(token) : std::nullopt;
    if (plain) {
        // Most strings of a document: their text as it stands, made where it costs least.
        scalar->kind = MappingValue::Kind::Text;
        scalar->text =
            text == Text::Kept ? m_workspace->keptText(*plain) : m_workspace->convertedText(*plain);
    } else if (const char* why = JSONScalar::read(token, scalar)) {
        return fail(why, token.empty() ? m_end : token.data());
    }
    // A string left unread would be skipped as a key if a colon followed it.
    if (token.front() == '"')
        return ok(value.get_raw_json_string().error());
    return true;
}

template <typename Source>
bool OnDemandDocument::readAny(Source& source, int depth, MappingValue* value, Text text) {
    if (failed())
        return false;
    const std::string_view token = tokenOf(source);
    switch (kindOf(token)) {
    case Kind::Object: {
        Object inner;
        if (value)
            *value = MappingValue::ofKind(MappingValue::Kind::Object);
        return object(source, depth, &inner) &&
               forEachMember(
                   inner, [&](QByteArrayView, Value& member) { return skip(member, depth + 1); });
    }
    case Kind::Array: {
        Array inner;
        if (value)
            *value = MappingValue::ofKind(MappingValue::Kind::Array);
        return array(source, depth, &inner) &&
               forEachElement(inner, [&](Value& element) { return skip(element, depth + 1); });
    }
    case Kind::Scalar:
        break;
    }
    return readScalar(source, token, value, text);
}

bool OnDemandDocument::read(Document& root, int depth, MappingValue* value) {
    return readAny(root, depth, value, Text::Kept);
}

bool OnDemandDocument::read(Value& value, int depth, MappingValue* read, Text text) {
    return readAny(value, depth, read, text);
}

bool OnDemandDocument::atEnd() {
    if (failed())
        return false;
    if (m_scalarRoot)
        return true;
    const char* at = nullptr;
    const simdjson::error_code code = m_document.current_location().get(at);
    return code == simdjson::OUT_OF_BOUNDS || fail("garbage at the end", at ? at : m_end);
}
