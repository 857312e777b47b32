/*
 * Converts one JSON scalar, already cut out of its text, into a MappingValue, or a key into bytes.
 * read trims the token and picks the string, number or literal reader by its first byte;
 * plainString and readKey hand out views of the source bytes where no escape needs decoding.
 * Nothing is kept between calls. The readers return null for success and otherwise a constant
 * message, and the MappingValue and QString outputs may be null for a check alone.
 */
#include "platform/net/JSONScalar.h"

#include <charconv>
#include <cstring>

namespace JSONScalar {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isSpace(char c) {
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

// Space in front is not removed: read goes by the first byte, so " 1" is an illegal value there.
std::string_view withoutTrailingSpace(std::string_view token) {
    while (!token.empty() && isSpace(token.back()))
        token.remove_suffix(1);
    return token;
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
    // C3 A9 starts as 3 and becomes (3 << 6) | 0x29 = 0xE9, which is at least 0x80, so the length
    // is 2. Leads left out here could only form overlong or too large codes.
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
    // Keeps the loop below from reading past the end when the text stops inside a sequence.
    if (end - p < length)
        return 0;
    for (int i = 1; i < length; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (p[i] & 0x3F);
    }
    // F4 90 80 80 passes the lead test but gives 0x110000, so the upper bound is still needed.
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

// The unit an escape stands for; p is after the backslash and is moved past the escape.
const char* readEscape(const char*& p, const char* end, char16_t* unit) {
    // The caller has made sure that a byte follows the backslash.
    const char e = *p++;
    switch (e) {
    case 'b':
        *unit = u'\b';
        return nullptr;
    case 'f':
        *unit = u'\f';
        return nullptr;
    case 'n':
        *unit = u'\n';
        return nullptr;
    case 'r':
        *unit = u'\r';
        return nullptr;
    case 't':
        *unit = u'\t';
        return nullptr;
    case 'u': {
        if (end - p < 4)
            return "incomplete \\u escape";
        int value = 0;
        for (int i = 0; i < 4; ++i) {
            const int digit = hexValue(p[i]);
            if (digit < 0)
                return "invalid \\u escape";
            value = value * 16 + digit;
        }
        p += 4;
        *unit = char16_t(value);
        return nullptr;
    }
    default:
        // Any other escaped byte stands for itself, read as Latin-1, as QJsonDocument does.
        *unit = char16_t(static_cast<unsigned char>(e));
        return nullptr;
    }
}

// A string with escapes: every byte is checked here, as bytes after an escape may start a
// sequence that is not UTF-8 once the escaped byte is taken alone.
const char* readEscapedString(std::string_view content, QString* text) {
    // Appends to text, so the caller has to pass an empty string. run marks the first byte not yet
    // copied.
    const char* p = content.data();
    const char* const end = p + content.size();
    const char* run = p;
    auto flushRun = [&](const char* upTo) {
        if (text && upTo > run)
            text->append(QString::fromUtf8(run, upTo - run));
    };
    while (p < end) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c >= 0x80) {
            const int length = utf8Length(reinterpret_cast<const unsigned char*>(p),
                                          reinterpret_cast<const unsigned char*>(end));
            if (length == 0)
                return "invalid UTF-8 in a string";
            p += length;
            continue;
        }
        if (c != '\\') {
            ++p;
            continue;
        }
        // What precedes the backslash is copied before the escape's own unit, which keeps the
        // order; run then restarts behind the escape.
        flushRun(p);
        // The token "abc\" gets here: read takes its last quote as the closing one, which leaves a
        // lone backslash at the end of the content.
        if (++p == end)
            return "unterminated string";
        char16_t unit = 0;
        if (const char* why = readEscape(p, end, &unit))
            return why;
        if (text)
            text->append(QChar(unit));
        run = p;
    }
    flushRun(p);
    return nullptr;
}

// JSON's numbers, with QJsonDocument's leniency: the digits before or after the point may be
// missing, not both.
const char* readNumber(std::string_view token, MappingValue* value) {
    const char* const start = token.data();
    const char* const end = start + token.size();
    const char* p = start;
    // The token must not be empty; read has checked that.
    if (*p == '-')
        ++p;
    bool digits = false;
    bool whole = true;
    if (p < end && *p == '0') {
        ++p;
        digits = true;
        // "0" and "0.5" pass, "01" does not.
        if (p < end && isDigit(*p))
            return "a number may not start with 0";
    } else {
        while (p < end && isDigit(*p)) {
            ++p;
            digits = true;
        }
    }
    if (p < end && *p == '.') {
        whole = false;
        ++p;
        while (p < end && isDigit(*p)) {
            ++p;
            digits = true;
        }
    }
    // "-" and "." end here, while "5." and ".5" have a digit on one side and go on.
    if (!digits)
        return "illegal number";
    if (p < end && (*p == 'e' || *p == 'E')) {
        whole = false;
        ++p;
        if (p < end && (*p == '+' || *p == '-'))
            ++p;
        if (p == end || !isDigit(*p))
            return "illegal number";
        while (p < end && isDigit(*p))
            ++p;
    }
    // The number must fill the token, so "12x" fails right here.
    if (p != end)
        return "illegal number";
    if (whole) {
        qint64 integer = 0;
        const auto [last, ec] = std::from_chars(start, end, integer);
        // A whole number beyond qint64, such as 9223372036854775808, is not refused but read again
        // as a double below.
        if (ec == std::errc() && last == end) {
            if (value) {
                // Sets the kind and its own field and leaves the other fields as they were, so a
                // reader of the value must go by kind.
                value->kind = MappingValue::Kind::Integer;
                value->integer = integer;
            }
            return nullptr;
        }
    }
    double number = 0;
    const auto [last, ec] = std::from_chars(start, end, number);
    // 1e999 fails here, as no double can hold it.
    if (ec != std::errc() || last != end)
        return "number out of range";
    if (value) {
        value->kind = MappingValue::Kind::Number;
        value->number = number;
    }
    return nullptr;
}

const char* readLiteral(std::string_view token, MappingValue* value) {
    // The whole token is compared, so "trueish" is illegal. The first letter then tells the two
    // flags apart.
    if (token == "true" || token == "false") {
        if (value)
            *value = MappingValue::ofFlag(token.front() == 't');
        return nullptr;
    }
    if (token == "null") {
        if (value)
            *value = MappingValue::ofKind(MappingValue::Kind::Null);
        return nullptr;
    }
    return "illegal value";
}

} // namespace

const char* readString(std::string_view content, QString* text) {
    // Without a backslash the bytes are converted in one go. Malformed UTF-8 is then replaced by
    // QString, while the path for escapes reports it as an error.
    if (std::memchr(content.data(), '\\', content.size()) == nullptr) {
        if (text)
            *text = QString::fromUtf8(content.data(), qsizetype(content.size()));
        return nullptr;
    }
    // readEscapedString appends, so text from an earlier use has to go first.
    if (text)
        *text = QString();
    return readEscapedString(content, text);
}

const char* read(std::string_view token, MappingValue* value) {
    token = withoutTrailingSpace(token);
    if (token.empty())
        return "illegal value";
    switch (token.front()) {
    case '"': {
        // A lone quote is both first and last byte, so the size has to be tested too.
        if (token.size() < 2 || token.back() != '"')
            return "unterminated string";
        const std::string_view content = token.substr(1, token.size() - 2);
        if (!value)
            return readString(content, nullptr);
        // Set before the content is checked: after an error the value may be half filled and
        // counts for nothing.
        value->kind = MappingValue::Kind::Text;
        return readString(content, &value->text);
    }
    case 't':
    case 'f':
    case 'n':
        return readLiteral(token, value);
    case '-':
    case '.':
        return readNumber(token, value);
    default:
        return isDigit(token.front()) ? readNumber(token, value) : "illegal value";
    }
}

// Gives a view into the token, without its quotes, that lives as long as the token's bytes. No
// result means either not a string or one with escapes, which read can tell apart.
std::optional<std::string_view> plainString(std::string_view token) {
    token = withoutTrailingSpace(token);
    if (token.size() < 2 || token.front() != '"' || token.back() != '"')
        return std::nullopt;
    const std::string_view content = token.substr(1, token.size() - 2);
    if (std::memchr(content.data(), '\\', content.size()))
        return std::nullopt;
    return content;
}

const char* readKey(const char* afterQuote, const char* end, QByteArray* storage,
                    QByteArrayView* key) {
    const size_t rest = size_t(end - afterQuote);
    const auto* quote = static_cast<const char*>(std::memchr(afterQuote, '"', rest));
    if (!quote)
        return "unterminated string";
    // No backslash before the first quote means it is the closing one, so the key can point
    // straight into the text and storage stays untouched.
    if (!std::memchr(afterQuote, '\\', size_t(quote - afterQuote))) {
        *key = QByteArrayView(afterQuote, quote - afterQuote);
        return nullptr;
    }
    // With escapes, the first quote may be an escaped one.
    const char* p = afterQuote;
    // A backslash is skipped together with the byte after it. In a\"b" the cursor goes 0, 1, 3, 4
    // and stops at the closing quote, passing the escaped one at 2. A backslash as the very last
    // byte moves it by one, so it does not overshoot end.
    while (p < end && *p != '"')
        p += *p == '\\' && end - p >= 2 ? 2 : 1;
    if (p >= end)
        return "unterminated string";
    // The decoded key is kept in storage as UTF-8 and key points into it, so storage must stay
    // unchanged while the key is in use.
    QString decoded;
    if (const char* why =
            readEscapedString(std::string_view(afterQuote, size_t(p - afterQuote)), &decoded))
        return why;
    *storage = decoded.toUtf8();
    *key = *storage;
    return nullptr;
}

} // namespace JSONScalar
