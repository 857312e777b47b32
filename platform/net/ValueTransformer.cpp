/*
 * Turns a JSON value into text, an integer, a double, a flag or a date by switching on its kind.
 * Text goes to strict parsers: numbers may carry no outer spaces, and dates are tried against a
 * chain of forms, each running its own Reader over the whole text and filling a Fields. dateTimeOf
 * then checks the ranges and computes the UTC instant arithmetically. No state is kept between
 * calls.
 */
#include "platform/net/ValueTransformer.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace ValueTransformer {

namespace {

std::optional<qint64> truncated(double number) {
    // 2^63 is exactly representable; anything at or beyond it does not fit.
    constexpr double limit = 9223372036854775808.0;
    // The lower bound itself is allowed, since -2^63 is the smallest qint64. Past these limits the
    // cast below would be undefined.
    if (!std::isfinite(number) || number >= limit || number < -limit)
        return std::nullopt;
    return qint64(std::trunc(number));
}

bool hasOuterSpace(QStringView text) {
    return !text.isEmpty() && (text.front().isSpace() || text.back().isSpace());
}

std::optional<double> parseNumber(QStringView text) {
    // Qt's number parsing can skip outer spaces, so they are refused beforehand.
    if (text.isEmpty() || hasOuterSpace(text))
        return std::nullopt;
    bool ok = false;
    const double number = QLocale::c().toDouble(text, &ok);
    if (!ok || !std::isfinite(number))
        return std::nullopt;
    return number;
}

// Whole numbers are tried first to keep digits a double would lose: "9007199254740993" stays
// exact, while a double would end in 2. Other numeric text goes through the double and is cut, so
// "12.9" gives 12 and "1e3" gives 1000.
std::optional<qint64> parseInteger(QStringView text) {
    bool ok = false;
    const qint64 whole = text.toLongLong(&ok);
    if (ok && !hasOuterSpace(text))
        return whole;
    const std::optional<double> number = parseNumber(text);
    return number ? truncated(*number) : std::nullopt;
}

// Words must match in full, whatever their case. Anything else is tried as a number, so "0.0" is
// false and "2" is true; text such as "on" gives no value.
std::optional<bool> parseFlag(QStringView text) {
    static const char* const yes[] = {"true", "yes", "t", "y"};
    static const char* const no[] = {"false", "no", "f", "n"};
    for (const char* word : yes) {
        if (text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0)
            return true;
    }
    for (const char* word : no) {
        if (text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0)
            return false;
    }
    const std::optional<double> number = parseNumber(text);
    if (number)
        return *number != 0;
    return std::nullopt;
}

// A strict reader over one text: every step consumes exactly what it names.
class Reader {
public:
    explicit Reader(QStringView text)
        : m_text(text) {}

    bool atEnd() const { return m_pos == m_text.size(); }
    bool peek(char16_t c) const { return m_pos < m_text.size() && m_text.at(m_pos) == c; }

    bool literal(char16_t c) {
        if (!peek(c))
            return false;
        ++m_pos;
        return true;
    }

    // Between min and max ASCII digits.
    bool digits(int min, int max, int& out) {
        // Stopping at max leaves further digits for the next step. On failure the digits read stay
        // consumed and out is still set, so callers must give up on false.
        int count = 0;
        int value = 0;
        while (count < max && m_pos < m_text.size()) {
            const char16_t c = m_text.at(m_pos).unicode();
            if (c < u'0' || c > u'9')
                break;
            value = value * 10 + int(c - u'0');
            ++m_pos;
            ++count;
        }
        out = value;
        return count >= min;
    }

    // Digits of a fraction, as milliseconds (further digits are read and dropped).
    bool fraction(int& ms) {
        int count = 0;
        ms = 0;
        while (m_pos < m_text.size()) {
            const char16_t c = m_text.at(m_pos).unicode();
            if (c < u'0' || c > u'9')
                break;
            if (count < 3)
                ms = ms * 10 + int(c - u'0');
            ++m_pos;
            ++count;
        }
        // Short fractions are scaled up, so "5" becomes 500 ms, while "1239" has already stopped
        // at 123.
        for (int i = count; i < 3; ++i)
            ms *= 10;
        return count > 0;
    }

private:
    QStringView m_text;
    qsizetype m_pos = 0;
};

// Parts a form does not read stay zero, so a bare day means midnight UTC. Month and day must be
// read: dateTimeOf refuses zero for them.
struct Fields {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int ms = 0;
    int offsetMinutes = 0; // east of UTC
};

// The month must be 1 to 12, as it indexes the table; dateTimeOf tests that first. 2000 is a leap
// year, 1900 is not.
int daysInMonth(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

// Days from 1970-01-01 to the given civil date (proleptic Gregorian).
qint64 daysFromCivil(qint64 year, int month, int day) {
    // Counting years from March puts the leap day last, so January and February belong to the year
    // before.
    year -= month <= 2;
    // Division rounds toward zero, so negative years are shifted to land in the era below: year -1
    // gives era -1.
    const qint64 era = (year >= 0 ? year : year - 399) / 400;
    const qint64 yearOfEra = year - era * 400;
    // March counts as month 0. For 1970-01-01 the year is now 1969 and the era 4; dayOfYear is
    // 306, dayOfEra 135080, and 4 * 146097 + 135080 - 719468 gives 0.
    const qint64 dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const qint64 dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

// The time needs no lower bounds, because digits reads no sign. The offset is subtracted: 12:00 at
// +02:00 is 10:00 UTC.
QDateTime dateTimeOf(const Fields& f) {
    if (f.month < 1 || f.month > 12 || f.day < 1 || f.day > daysInMonth(f.year, f.month) ||
        f.hour > 23 || f.minute > 59 || f.second > 59)
        return {};
    const qint64 seconds = daysFromCivil(f.year, f.month, f.day) * 86400 + f.hour * 3600 +
                           f.minute * 60 + f.second - qint64(f.offsetMinutes) * 60;
    return QDateTime::fromMSecsSinceEpoch(seconds * 1000 + f.ms, Qt::UTC);
}

// Month and day may have one digit, so "2024-3-5" passes. What follows the day is left for the
// caller to check.
bool readDate(Reader& r, Fields& f) {
    return r.digits(4, 4, f.year) && r.literal(u'-') && r.digits(1, 2, f.month) &&
           r.literal(u'-') && r.digits(1, 2, f.day);
}

QDateTime dayForm(QStringView text) {
    Reader r(text);
    Fields f;
    if (!readDate(r, f) || !r.atEnd())
        return {};
    return dateTimeOf(f);
}

// One-digit times such as "T7:5:9Z" are read here; isoForm would refuse them.
QDateTime zuluForm(QStringView text) {
    Reader r(text);
    Fields f;
    if (!readDate(r, f) || !r.literal(u'T') || !r.digits(1, 2, f.hour) || !r.literal(u':') ||
        !r.digits(1, 2, f.minute) || !r.literal(u':') || !r.digits(1, 2, f.second) ||
        !r.literal(u'Z') || !r.atEnd())
        return {};
    return dateTimeOf(f);
}

// The month comes first: "03/04/2024" is 4 March.
QDateTime usForm(QStringView text) {
    Reader r(text);
    Fields f;
    if (!r.digits(1, 2, f.month) || !r.literal(u'/') || !r.digits(1, 2, f.day) ||
        !r.literal(u'/') || !r.digits(4, 4, f.year) || !r.atEnd())
        return {};
    return dateTimeOf(f);
}

// Extended ISO 8601: date, "T", hours and minutes, optional seconds with a fraction, then "Z",
// an offset (+HH, +HHMM, +HH:MM) or nothing (UTC).
QDateTime isoForm(QStringView text) {
    Reader r(text);
    Fields f;
    if (!readDate(r, f) || !r.literal(u'T') || !r.digits(2, 2, f.hour) || !r.literal(u':') ||
        !r.digits(2, 2, f.minute))
        return {};
    if (r.literal(u':')) {
        if (!r.digits(2, 2, f.second))
            return {};
        // A point or comma needs a digit after it, so "12:30:15." fails.
        if ((r.literal(u'.') || r.literal(u',')) && !r.fraction(f.ms))
            return {};
    }
    if (r.literal(u'Z'))
        return r.atEnd() ? dateTimeOf(f) : QDateTime();
    if (r.peek(u'+') || r.peek(u'-')) {
        const int sign = r.peek(u'-') ? -1 : 1;
        if (!r.literal(u'-'))
            r.literal(u'+');
        int hours = 0;
        int minutes = 0;
        if (!r.digits(2, 2, hours))
            return {};
        if (r.literal(u':')) {
            if (!r.digits(2, 2, minutes))
                return {};
        } else if (!r.atEnd() && !r.digits(2, 2, minutes)) {
            return {};
        }
        if (hours > 23 || minutes > 59)
            return {};
        // "+0230" gives 150 and "-05:30" gives -330.
        f.offsetMinutes = sign * (hours * 60 + minutes);
    }
    return r.atEnd() ? dateTimeOf(f) : QDateTime();
}

QDateTime fromSecondsSince1970(double seconds) {
    // About 3 million years either way: far beyond any real date, well inside QDateTime.
    if (!std::isfinite(seconds) || std::fabs(seconds) > 1e14)
        return {};
    // Rounds to the nearest millisecond; at the limit, 1e14 * 1000 still fits a qint64.
    return QDateTime::fromMSecsSinceEpoch(qint64(std::llround(seconds * 1000.0)), Qt::UTC);
}

// A number with nothing after the point reads as the whole number it is.
std::optional<qint64> wholeNumber(const MappingValue& value) {
    if (value.kind == MappingValue::Kind::Integer)
        return value.integer;
    // 3.0 gives 3; 3.5 is cut to 3, which differs from it, and gives nothing.
    const std::optional<qint64> whole = truncated(value.number);
    if (whole && double(*whole) == value.number)
        return whole;
    return std::nullopt;
}

} // namespace

QString stringValue(const MappingValue& value) {
    switch (value.kind) {
    case MappingValue::Kind::Text:
        return value.text;
    case MappingValue::Kind::Integer:
    case MappingValue::Kind::Number:
        // A double of 1e6 prints as "1000000", without an exponent; 0.5 goes on to the shortest
        // text that reads back as the same double.
        if (const std::optional<qint64> whole = wholeNumber(value))
            return QString::number(*whole);
        return QString::number(value.number, 'g', QLocale::FloatingPointShortest);
    case MappingValue::Kind::Flag:
        return value.flag ? QStringLiteral("1") : QStringLiteral("0");
    default:
        return {};
    }
}

std::optional<qint64> integerValue(const MappingValue& value) {
    switch (value.kind) {
    case MappingValue::Kind::Integer:
        return value.integer;
    case MappingValue::Kind::Number:
        return truncated(value.number);
    case MappingValue::Kind::Text:
        return parseInteger(value.text);
    case MappingValue::Kind::Flag:
        return value.flag ? 1 : 0;
    default:
        return std::nullopt;
    }
}

std::optional<double> numberValue(const MappingValue& value) {
    switch (value.kind) {
    case MappingValue::Kind::Integer:
        return double(value.integer);
    case MappingValue::Kind::Number:
        return value.number;
    case MappingValue::Kind::Text:
        return parseNumber(value.text);
    case MappingValue::Kind::Flag:
        return value.flag ? 1.0 : 0.0;
    default:
        return std::nullopt;
    }
}

std::optional<bool> boolValue(const MappingValue& value) {
    switch (value.kind) {
    case MappingValue::Kind::Flag:
        return value.flag;
    case MappingValue::Kind::Integer:
        return value.integer != 0;
    case MappingValue::Kind::Number:
        return value.number != 0;
    case MappingValue::Kind::Text:
        return parseFlag(value.text);
    default:
        return std::nullopt;
    }
}

QDateTime dateValue(const MappingValue& value) {
    switch (value.kind) {
    case MappingValue::Kind::Text:
        return dateFromString(value.text);
    case MappingValue::Kind::Integer:
        return fromSecondsSince1970(double(value.integer));
    case MappingValue::Kind::Number:
        return fromSecondsSince1970(value.number);
    default:
        return {};
    }
}

// Each form starts again at the beginning, so a failed one leaves nothing behind. Digits without
// separators match no form: "20240305" reads as seconds, a day in August 1970.
QDateTime dateFromString(QStringView text) {
    using Form = QDateTime (*)(QStringView);
    static const Form forms[] = {dayForm, zuluForm, usForm, isoForm};
    for (Form form : forms) {
        const QDateTime date = form(text);
        if (date.isValid())
            return date;
    }
    if (const std::optional<double> seconds = parseNumber(text))
        return fromSecondsSince1970(*seconds);
    return {};
}

} // namespace ValueTransformer
