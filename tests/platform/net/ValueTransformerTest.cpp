/*
 * Checks, mostly through tables, how JSON values and plain text turn into dates, strings,
 * integers, doubles and flags. Apart from the direct date-text cases, each input passes through
 * the JSON reader first, so the transformer receives the kinds that reader assigns. Results are
 * brought to a comparable form: dates become UTC text, and a conversion that isn't possible
 * appears as "nil" or an empty optional.
 */
#include "platform/net/ValueTransformer.h"

#include "platform/net/OnDemandDocument.h"

#include <gtest/gtest.h>

namespace {

// Converting to UTC with milliseconds gives equal instants equal text, whatever offset they were
// written with. Invalid dates become "nil", so a failed conversion reads clearly in the output.
QString iso(const QDateTime& date) {
    return date.isValid() ? date.toUTC().toString(Qt::ISODateWithMs) : QStringLiteral("nil");
}

// One JSON value from its text, so the cases read as the service would send them.
MappingValue json(const char* text) {
    // The braces are needed: with parentheses, this line would declare a function taking a
    // QByteArrayView named text.
    OnDemandDocument document{QByteArrayView(text)};
    MappingValue value;
    EXPECT_TRUE(document.read(document.root(), 0, &value) && document.atEnd()) << text;
    return value;
}

} // namespace

TEST(ValueTransformer, DateForms) {
    struct Case {
        const char* text;
        const char* expected; // ISO 8601 in UTC, or "nil"
    };
    // A positive offset is subtracted to reach UTC, so 10:20:30+02:00 becomes 08:20:30, and 00:30
    // at +01:00 falls on the previous day. Extra fraction digits are cut, .1234567 giving .123. A
    // bare "2024" is no year but 2024 seconds, or 33 minutes 44 seconds after the epoch. 1900 has
    // no 29 February because a century year must divide by 400. 1e20 is a valid double, but that
    // many seconds exceeds what a 64-bit millisecond count can hold.
    const Case cases[] = {
        {"2024-03-05", "2024-03-05T00:00:00.000Z"},
        {"2024-3-5", "2024-03-05T00:00:00.000Z"},
        {"2024-03-05T10:20:30Z", "2024-03-05T10:20:30.000Z"},
        {"03/05/2024", "2024-03-05T00:00:00.000Z"},
        {"12/31/1999", "1999-12-31T00:00:00.000Z"},
        // Strict ISO 8601 after the three patterns: fractions, offsets, no zone (UTC).
        {"2024-03-05T10:20:30.250Z", "2024-03-05T10:20:30.250Z"},
        {"2024-03-05T10:20:30.1234567Z", "2024-03-05T10:20:30.123Z"},
        {"2024-03-05T10:20:30+02:00", "2024-03-05T08:20:30.000Z"},
        {"2024-03-05T10:20:30-0130", "2024-03-05T11:50:30.000Z"},
        {"2024-03-05T10:20:30+05", "2024-03-05T05:20:30.000Z"},
        {"2024-03-05T00:30:00+01:00", "2024-03-04T23:30:00.000Z"},
        {"2024-03-05T10:20:30", "2024-03-05T10:20:30.000Z"},
        {"2024-03-05T10:20", "2024-03-05T10:20:00.000Z"},
        // Then seconds since 1970.
        {"1700000000", "2023-11-14T22:13:20.000Z"},
        {"1700000000.5", "2023-11-14T22:13:20.500Z"},
        {"-86400", "1969-12-31T00:00:00.000Z"},
        {"2024", "1970-01-01T00:33:44.000Z"},
        // Calendar limits.
        {"2024-02-29", "2024-02-29T00:00:00.000Z"},
        {"2000-02-29", "2000-02-29T00:00:00.000Z"},
        {"1900-02-29", "nil"},
        {"2023-02-29", "nil"},
        {"2024-04-31", "nil"},
        {"2024-13-01", "nil"},
        {"2024-00-10", "nil"},
        {"2024-03-05T24:00:00Z", "nil"},
        {"2024-03-05T10:60:00Z", "nil"},
        {"2024-03-05T10:20:60Z", "nil"},
        // Each form must cover the whole text.
        {"2024-03-05 10:20:30", "nil"},
        {" 2024-03-05", "nil"},
        {"2024-03-05 ", "nil"},
        {"2024-03-05Z", "nil"},
        {"2024-03-05T10:20:30Zjunk", "nil"},
        {"2024-03-05T10:20:30+2", "nil"},
        {"2024-03-05T10:20:30+24:00", "nil"},
        {"05/03/24", "nil"},
        {"24-03-05", "nil"},
        {"yesterday", "nil"},
        {"", "nil"},
        {"1e400", "nil"},
        {"inf", "nil"},
        {"1e20", "nil"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(iso(ValueTransformer::dateFromString(QString::fromUtf8(c.text))), c.expected)
            << c.text;
    }
}

TEST(ValueTransformer, DatesFromJSONValues) {
    EXPECT_EQ(iso(ValueTransformer::dateValue(json("1700000000"))), "2023-11-14T22:13:20.000Z");
    // JSON numbers count seconds and keep their fraction, so 0.25 is 250 milliseconds.
    EXPECT_EQ(iso(ValueTransformer::dateValue(json("0.25"))), "1970-01-01T00:00:00.250Z");
    EXPECT_EQ(iso(ValueTransformer::dateValue(json("\"2024-03-05\""))), "2024-03-05T00:00:00.000Z");
    // Neither true nor a container gives a date: true isn't taken as one second, and a date inside
    // an array or object isn't looked for.
    for (const char* text :
         {"true", "null", "{}", "[\"2024-03-05\"]", "{\"date\": \"2024-03-05\"}"})
        EXPECT_FALSE(ValueTransformer::dateValue(json(text)).isValid()) << text;
    // Checked directly because iso() converts to UTC itself and would hide a date returned in
    // another time spec.
    EXPECT_EQ(ValueTransformer::dateValue(json("\"2024-03-05\"")).timeSpec(), Qt::UTC);
}

TEST(ValueTransformer, TextNumbersAndFlags) {
    // Optionals keep a converted 0 or false apart from no conversion at all.
    struct Case {
        const char* json;
        const char* text; // "nil" for a null QString
        std::optional<qint64> integer;
        std::optional<double> number;
        std::optional<bool> flag;
    };
    const std::nullopt_t nil = std::nullopt;
    // Integers drop the fraction towards zero, so -2.5 gives -2, while a flag is true for any
    // nonzero number: 0.1 has integer 0 but flag true. Values beyond qint64, such as 1e300, have a
    // number but no integer. 9007199254740993 keeps its last digit as an integer, though its
    // nearest double ends in 2. Numeric text must be a number throughout, so "12abc" and " 12"
    // convert only to text.
    const Case cases[] = {
        {"\"abc\"", "abc", nil, nil, nil},
        {"\"\"", "", nil, nil, nil},
        {"42", "42", 42, 42.0, true},
        {"0", "0", 0, 0.0, false},
        {"-7", "-7", -7, -7.0, true},
        {"2.5", "2.5", 2, 2.5, true},
        {"-2.5", "-2.5", -2, -2.5, true},
        {"0.1", "0.1", 0, 0.1, true},
        // Whole numbers beyond 32 bits stay exact.
        {"4294967297", "4294967297", 4294967297LL, 4294967297.0, true},
        {"9007199254740993", "9007199254740993", 9007199254740993LL, 9007199254740992.0, true},
        {"1e300", "1e+300", nil, 1e300, true},
        // Numeric text.
        {"\"42\"", "42", 42, 42.0, true},
        {"\"4294967297\"", "4294967297", 4294967297LL, 4294967297.0, true},
        {"\"9223372036854775807\"", "9223372036854775807", 9223372036854775807LL,
         9223372036854775807.0, true},
        {"\"99999999999999999999\"", "99999999999999999999", nil, 1e20, true},
        {"\"3.75\"", "3.75", 3, 3.75, true},
        {"\"1e3\"", "1e3", 1000, 1000.0, true},
        {"\"12abc\"", "12abc", nil, nil, nil},
        {"\" 12\"", " 12", nil, nil, nil},
        {"\"0x10\"", "0x10", nil, nil, nil},
        {"\"nan\"", "nan", nil, nil, nil},
        // Flags as text.
        {"\"true\"", "true", nil, nil, true},
        {"\"YES\"", "YES", nil, nil, true},
        {"\"no\"", "no", nil, nil, false},
        {"\"F\"", "F", nil, nil, false},
        {"\"0\"", "0", 0, 0.0, false},
        {"true", "1", 1, 1.0, true},
        {"false", "0", 0, 0.0, false},
        // Nothing converts from null, objects or arrays.
        {"null", "nil", nil, nil, nil},
        {"{\"id\": 5}", "nil", nil, nil, nil},
        {"[5]", "nil", nil, nil, nil},
    };
    for (const Case& c : cases) {
        const MappingValue value = json(c.json);
        const QString text = ValueTransformer::stringValue(value);
        // QString compares null and empty as equal, so null is replaced by "nil" first. Without
        // that, the row for the empty string would pass even if stringValue() returned null.
        EXPECT_EQ(text.isNull() ? QStringLiteral("nil") : text, QString::fromUtf8(c.text))
            << c.json;
        // Comparing optionals checks presence as well as value: an empty result doesn't match 0.
        EXPECT_EQ(ValueTransformer::integerValue(value), c.integer) << c.json;
        EXPECT_EQ(ValueTransformer::numberValue(value), c.number) << c.json;
        EXPECT_EQ(ValueTransformer::boolValue(value), c.flag) << c.json;
    }
}
