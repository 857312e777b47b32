/*
 * Parses JSON in one forward pass over borrowed bytes, as far as the caller asks. m_p is the
 * cursor and m_levels the stack of open containers: enter pushes a level, and separator pops it at
 * the closing bracket. After nextMember or nextElement returns true, the value has to be read or
 * skipped before the next such call, because separator expects the cursor behind a value. Errors
 * go through fail, and a false result can also mean a plain end or another kind of value, so
 * failed() is what tells them apart.
 */
#include "platform/net/JSONReader.h"

#include <charconv>
#include <cstring>

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The length of the well-formed UTF-8 sequence at p (lead byte 0x80 or above), or 0.
int utf8Length(const unsigned char* p, const unsigned char* end) {
    const unsigned char lead = *p;
    int length = 0;
    char32_t code = 0;
    char32_t least = 0;
    // Leads 0xC0 and 0xC1 could only begin overlong forms, and those above 0xF4 only codes past
    // 0x10FFFF. For E2 82 AC the code starts as 2, becomes 0x82 and then 0x20AC, which is at least
    // 0x800, so the length is 3.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1F;
        least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0F;
        least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07;
        least = 0x10000;
    } else {
        return 0;
    }
    // Must come before the loop, which reads the following bytes without looking at end.
    if (end - p < length)
        return 0;
    for (int i = 1; i < length; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (p[i] & 0x3F);
    }
    // Rejects overlong forms (E0 80 AF gives 0x2F, below 0x800) and surrogates (ED A0 80 gives
    // 0xD800).
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

} // namespace

JSONReader::JSONReader(QByteArrayView text)
    : m_begin(text.data())
    , m_p(text.data())
    , m_end(text.data() + text.size()) {
    // m_begin stays in front of the mark, so error offsets count its three bytes.
    if (text.startsWith("\xEF\xBB\xBF"))
        m_p += 3;
}

// Keeps the first failure and its offset; later ones change nothing. Returns false so that callers
// can return its result directly.
bool JSONReader::fail(const char* why) {
    if (m_error.isNull()) {
        m_error = QString::fromLatin1(why);
        m_errorOffset = m_p - m_begin;
    }
    return false;
}

void JSONReader::skipSpace() {
    while (m_p < m_end && (*m_p == ' ' || *m_p == '\n' || *m_p == '\r' || *m_p == '\t'))
        ++m_p;
}

// Moves over white space but not into the value, and judges by the first byte alone: "txt" is a
// Scalar here and fails when read. The end of the text gives Invalid without recording an error.
JSONReader::Next JSONReader::peek() {
    if (failed())
        return Next::Invalid;
    skipSpace();
    if (m_p == m_end)
        return Next::Invalid;
    switch (*m_p) {
    case '{':
        return Next::Object;
    case '[':
        return Next::Array;
    case '"':
    case 't':
    case 'f':
    case 'n':
    case '-':
    case '.':
        return Next::Scalar;
    default:
        return isDigit(*m_p) ? Next::Scalar : Next::Invalid;
    }
}

bool JSONReader::enter(char open, bool inObject) {
    if (failed())
        return false;
    skipSpace();
    // Another kind of value is no failure, so the caller can still try to read it as something
    // else.
    if (m_p == m_end || *m_p != open)
        return false;
    // With 1024 levels open, one more bracket fails.
    if (m_levels.size() >= size_t(maximumDepth))
        return fail("too deeply nested");
    ++m_p;
    m_levels.push_back({inObject, true});
    return true;
}

bool JSONReader::beginObject() {
    return enter('{', true);
}

bool JSONReader::beginArray() {
    return enter('[', false);
}

// Between values of a container: the closing bracket (false, level left) or a comma before the
// next value (true). The first value needs no comma.
bool JSONReader::separator(char close) {
    if (failed())
        return false;
    skipSpace();
    if (m_p == m_end)
        return fail("unterminated object or array");
    // Both callers have checked that a level is open.
    Level& level = m_levels.back();
    if (*m_p == close) {
        ++m_p;
        m_levels.pop_back();
        return false;
    }
    // In "[1,2]" the first call clears the flag without wanting a comma, the second takes the
    // comma and the third finds the bracket. "[]" ends above on the first call.
    if (level.first) {
        level.first = false;
        return true;
    }
    if (*m_p != ',')
        return fail("missing comma");
    ++m_p;
    // Leaves the cursor on the next key or value, so that nextMember can test for the quote
    // directly. "[1,]" stops here, not at the read that follows.
    skipSpace();
    if (m_p < m_end && *m_p == close)
        return fail("comma before the end of an object or array");
    return true;
}

bool JSONReader::nextMember(QByteArrayView* key) {
    // A call outside an object returns false without recording an error.
    if (failed() || m_levels.empty() || !m_levels.back().inObject)
        return false;
    if (!separator('}'))
        return false;
    if (m_p == m_end || *m_p != '"')
        return fail("a key must be a string");
    QString decoded;
    QByteArrayView raw;
    bool escaped = false;
    // No QString is built for a key without escapes. With a null key the string is still checked.
    if (!readString(key ? &decoded : nullptr, true, &raw, &escaped))
        return false;
    if (key) {
        // A plain key points into the text itself. An escaped one is decoded into m_key, which the
        // next escaped key overwrites.
        if (escaped) {
            m_key = decoded.toUtf8();
            *key = m_key;
        } else {
            *key = raw;
        }
    }
    skipSpace();
    if (m_p == m_end || *m_p != ':')
        return fail("missing colon after a key");
    ++m_p;
    return true;
}

bool JSONReader::nextElement() {
    if (failed() || m_levels.empty() || m_levels.back().inObject)
        return false;
    return separator(']');
}

// At the opening quote. Fills text (when given; with onlyIfEscaped, only for a string that has
// escapes) with the decoded string, raw with the bytes between the quotes.
bool JSONReader::readString(QString* text, bool onlyIfEscaped, QByteArrayView* raw, bool* escaped) {
    ++m_p;
    const char* start = m_p;
    // Start of the bytes not yet copied to built. For a\nb, "a" is flushed at the backslash, the
    // newline is appended, run moves to "b", and the last flush adds it.
    const char* run = m_p;
    QString built;
    bool escapes = false;
    auto flushRun = [&](const char* upTo) {
        if (text && upTo > run)
            built.append(QString::fromUtf8(run, upTo - run));
    };
    while (true) {
        if (m_p == m_end)
            return fail("unterminated string");
        const unsigned char c = static_cast<unsigned char>(*m_p);
        if (c == '"')
            break;
        // Plain ASCII, control characters included, stays in the run.
        if (c < 0x80 && c != '\\') {
            ++m_p;
            continue;
        }
        if (c >= 0x80) {
            // Checked here because QString::fromUtf8 would replace a malformed sequence instead of
            // reporting it.
            const int length = utf8Length(reinterpret_cast<const unsigned char*>(m_p),
                                          reinterpret_cast<const unsigned char*>(m_end));
            if (length == 0)
                return fail("invalid UTF-8 in a string");
            m_p += length;
            continue;
        }
        // An escape.
        escapes = true;
        flushRun(m_p);
        ++m_p;
        if (m_p == m_end)
            return fail("unterminated string");
        const char e = *m_p++;
        char16_t unit = 0;
        switch (e) {
        case '"':
        case '\\':
        case '/':
            unit = char16_t(e);
            break;
        case 'b':
            unit = u'\b';
            break;
        case 'f':
            unit = u'\f';
            break;
        case 'n':
            unit = u'\n';
            break;
        case 'r':
            unit = u'\r';
            break;
        case 't':
            unit = u'\t';
            break;
        case 'u': {
            if (m_end - m_p < 4)
                return fail("incomplete \\u escape");
            int value = 0;
            for (int i = 0; i < 4; ++i) {
                const int digit = hexValue(m_p[i]);
                if (digit < 0)
                    return fail("invalid \\u escape");
                value = value * 16 + digit;
            }
            m_p += 4;
            // One escape gives one UTF-16 unit. A character outside the basic plane comes as two
            // escapes, whose units meet as a surrogate pair in built; a lone half is kept as it
            // is.
            unit = char16_t(value);
            break;
        }
        default:
            // Any other escaped byte stands for itself, read as Latin-1, as QJsonDocument does.
            unit = char16_t(static_cast<unsigned char>(e));
            break;
        }
        if (text)
            built.append(QChar(unit));
        run = m_p;
    }
    if (text && escapes) {
        flushRun(m_p);
        *text = std::move(built);
    } else if (text && !onlyIfEscaped) {
        *text = QString::fromUtf8(start, m_p - start);
    }
    // Taken while the cursor is still on the closing quote. Escapes in it are left undecoded.
    if (raw)
        *raw = QByteArrayView(start, m_p - start);
    if (escaped)
        *escaped = escapes;
    ++m_p;
    return true;
}

// JSON's numbers, with QJsonDocument's leniency: the digits before or after the point may be
// missing, not both. Whole numbers that fit stay exact.
bool JSONReader::readNumber(MappingValue* value) {
    const char* start = m_p;
    // The caller has seen a byte here through peek, so it can be read without a bounds test.
    if (*m_p == '-')
        ++m_p;
    bool digits = false;
    bool whole = true;
    // "0", "-0" and "0.5" pass, "01" does not.
    if (m_p < m_end && *m_p == '0') {
        ++m_p;
        digits = true;
        if (m_p < m_end && isDigit(*m_p))
            return fail("a number may not start with 0");
    } else {
        while (m_p < m_end && isDigit(*m_p)) {
            ++m_p;
            digits = true;
        }
    }
    if (m_p < m_end && *m_p == '.') {
        whole = false;
        ++m_p;
        while (m_p < m_end && isDigit(*m_p)) {
            ++m_p;
            digits = true;
        }
    }
    // Catches "-", "." and "-.", where neither side of the point has a digit.
    if (!digits)
        return fail("illegal number");
    if (m_p < m_end && (*m_p == 'e' || *m_p == 'E')) {
        whole = false;
        ++m_p;
        if (m_p < m_end && (*m_p == '+' || *m_p == '-'))
            ++m_p;
        if (m_p == m_end || !isDigit(*m_p))
            return fail("illegal number");
        while (m_p < m_end && isDigit(*m_p))
            ++m_p;
    }
    // 9223372036854775807 stays an exact integer, while one more overflows qint64 and falls
    // through to the double below. "1.0" and "1e3" are not whole by this test and become doubles.
    if (whole) {
        qint64 integer = 0;
        const auto [end, ec] = std::from_chars(start, m_p, integer);
        if (ec == std::errc() && end == m_p) {
            if (value)
                *value = MappingValue::ofInteger(integer);
            return true;
        }
    }
    double number = 0;
    const auto [end, ec] = std::from_chars(start, m_p, number);
    // A value such as 1e999 ends here. Bytes after the number are not looked at: in "12x" the x
    // fails in the next separator or atEnd.
    if (ec != std::errc() || end != m_p)
        return fail("number out of range");
    if (value)
        *value = MappingValue::ofNumber(number);
    return true;
}

bool JSONReader::readLiteral(const char* word, qsizetype size) {
    // The length is compared first, so that memcmp does not read past the end.
    if (m_end - m_p < size || std::memcmp(m_p, word, size_t(size)) != 0)
        return fail("illegal value");
    m_p += size;
    return true;
}

bool JSONReader::readValue(MappingValue* value) {
    switch (peek()) {
    case Next::Invalid:
        return fail("illegal value");
    case Next::Object:
    case Next::Array: {
        // Noted now, since skipValue moves the cursor past the container. peek has already put it
        // on the bracket.
        const MappingValue::Kind kind =
            *m_p == '{' ? MappingValue::Kind::Object : MappingValue::Kind::Array;
        if (!skipValue())
            return false;
        if (value)
            *value = MappingValue::ofKind(kind);
        return true;
    }
    case Next::Scalar:
        break;
    }
    switch (*m_p) {
    case '"': {
        if (!value)
            return readString(nullptr, false, nullptr, nullptr);
        QString text;
        if (!readString(&text, false, nullptr, nullptr))
            return false;
        *value = MappingValue::ofText(std::move(text));
        return true;
    }
    case 't':
        if (!readLiteral("true", 4))
            return false;
        if (value)
            *value = MappingValue::ofFlag(true);
        return true;
    case 'f':
        if (!readLiteral("false", 5))
            return false;
        if (value)
            *value = MappingValue::ofFlag(false);
        return true;
    case 'n':
        if (!readLiteral("null", 4))
            return false;
        if (value)
            *value = MappingValue::ofKind(MappingValue::Kind::Null);
        return true;
    default:
        return readNumber(value);
    }
}

// Walks nested containers in a loop, with m_levels in place of recursion. For {"a":[1]} from base
// 0, the levels grow to 2, the 1 is read, nextElement pops to 1 and nextMember to 0, which ends
// both loops. readValue calls this for containers and is called back for other values only, so the
// two do not recurse deeper.
bool JSONReader::skipValue() {
    const size_t base = m_levels.size();
    do {
        const Next next = peek();
        if (next == Next::Object || next == Next::Array) {
            if (!enter(*m_p, next == Next::Object))
                return false;
        } else if (!readValue(nullptr)) {
            return false;
        }
        // On to the next value inside what was entered, leaving every container that ends.
        while (m_levels.size() > base) {
            const bool more = m_levels.back().inObject ? nextMember(nullptr) : nextElement();
            // A failure leaves its level on the stack, so without this test the inner loop would
            // not end.
            if (failed())
                return false;
            if (more)
                break;
        }
    } while (m_levels.size() > base);
    return !failed();
}

bool JSONReader::atEnd() {
    if (failed())
        return false;
    skipSpace();
    // An unclosed container also counts as not at the end.
    return m_p == m_end && m_levels.empty();
}
