/*
 * Checks a streaming JSON reader in two ways: its accept-or-refuse verdicts are compared with
 * those of QJsonDocument on the same bytes, and its decoded values, keys and error details with
 * expected results written here. The helpers open a document, start at its root with depth 0, and
 * ask atEnd() last, since a complete first value says nothing about the bytes after it. The later
 * tests drive the walking calls directly, passing a depth one higher for each container they
 * enter. They also cover the nesting limit and a second document opened in the middle of a walk.
 */
#include "platform/net/OnDemandDocument.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <gtest/gtest.h>

namespace {

// Reads a whole document, every value checked.
bool readsWhole(QByteArrayView text) {
    OnDemandDocument document(text);
    // The order matters: skip() first consumes the top value, and only then can atEnd() judge the
    // remainder. For "[1][2]" the first array is complete in itself, so the second check is needed
    // to refuse the text.
    return document.skip(document.root(), 0) && document.atEnd();
}

// Reads text as a document of its own and returns the decoded top value. A failed read is recorded
// against the calling test but still returns, so the caller's comparisons run on whatever value
// holds by then.
MappingValue only(const QByteArray& text) {
    OnDemandDocument document(text);
    MappingValue value;
    // EXPECT is used because the fatal ASSERT macros need a function returning void. The message
    // asks for error() only when failed() is set and prints nothing in its place otherwise.
    EXPECT_TRUE(document.read(document.root(), 0, &value) && document.atEnd())
        << text.constData() << ": " << (document.failed() ? document.error() : "");
    return value;
}

// The first element of a one-element array, so that the value is read inside the document.
MappingValue element(const QByteArray& text) {
    // The brackets put a delimiter straight after the value: 42 becomes [42], so the number ends
    // at a bracket and not at the end of the input.
    OnDemandDocument document("[" + text + "]");
    OnDemandDocument::Array array;
    MappingValue value;
    EXPECT_TRUE(document.array(document.root(), 0, &array) &&
                document.forEachElement(array,
                                        [&](OnDemandDocument::Value& first) {
                                            // Depth is 1 because the element lies inside the array
                                            // opened at depth 0. Returning the outcome of read()
                                            // lets a failed element fail the whole walk.
                                            return document.read(first, 1, &value);
                                        }) &&
                document.atEnd())
        << text.constData() << ": " << (document.failed() ? document.error() : "");
    return value;
}

} // namespace

// The mapping reads what the platform's document reader reads, and refuses what it refuses.
TEST(OnDemandDocument, AcceptsWhatQJsonDocumentAccepts) {
    // No verdict is stored with a case: QJsonDocument decides each one at run time, so the
    // "Refused" marker only guides the reader and moving a case across it changes nothing. Cases
    // containing a zero byte pass their length explicitly, since a QByteArray built from a bare
    // literal would end at that byte; [1] plus a zero is 4 bytes.
    const QByteArray cases[] = {
        "[]",
        "{}",
        " [1] ",
        "[1]\n",
        "\xEF\xBB\xBF[1]",
        "[[[]]]",
        R"({"a": {"b": [1, {"c": null}]}})",
        "[-0]",
        "[1.0]",
        "[1.]",
        "[.5]",
        "[-.5]",
        "[1e5]",
        "[1E+5]",
        "[1.e5]",
        "[1e-5]",
        "[-9223372036854775808]",
        "[9223372036854775808]",
        "[123456789012345678901234567890]",
        "[4.9e-324]",
        "[0.0]",
        "[0e999]",
        "[1e05]",
        "[true, false, null]",
        R"(["\u00e6\ud83d\ude00"])",
        R"(["\ud800"])",
        R"(["\x"])",
        "[\"\\\xF4\"]",
        "[\"a\x01b\"]",
        QByteArray("[\"a\0b\"]", 7),
        "[\"\\\x01\"]",
        "[\"\t\"]",
        "{\"k\x01\": \"\\\xE6\", \"t\": \"\xc3\xa6\"}",
        "[\"\xc3\xa6\"]",
        R"({"a": 1, "a": 2})",
        R"(["\"\\\/\b\f\n\r\t"])",
        // Refused.
        "",
        " ",
        "\xEF\xBB\xBF",
        " \xEF\xBB\xBF[1]",
        "[",
        "]",
        "[1,]",
        R"({"a": 1,})",
        "[1 2]",
        R"({"a" 1})",
        R"({"a"b: 1})",
        R"(["a"b])",
        "{1: 2}",
        R"({"a": })",
        "[01]",
        "[00]",
        "[-01]",
        "[+1]",
        "[-]",
        "[.]",
        "[1e]",
        "[1.5e+]",
        "[1e5.]",
        "[0x1]",
        "[NaN]",
        "[Infinity]",
        "[1e400]",
        "[-1e400]",
        "[1e-400]",
        "[tru]",
        "[truex]",
        "[nul]",
        "[true false]",
        "[\x0c 1]",
        "[1\x0b]",
        "[\x01]",
        "[1] x",
        "[1][2]",
        "{}{}",
        "[1]\x01",
        QByteArray("[1]\0", 4),
        R"(["\u12"])",
        R"(["\u12G4"])",
        "[\"\xff\"]",
        "[\"\xc0\x80\"]",
        "[\"\xed\xa0\x80\"]",
        // The byte after a backslash stands alone; the bytes after it must be UTF-8 without it.
        "[\"\\\xC3\xA9\"]",
        "[\"\\\xF4\x80\x80\x80\"]",
        "[\"abc",
        "[\"abc\\\"]",
        R"({"a": 1)",
        "[[1]",
        "[,1]",
        "{\"a\":1 \"b\":2}",
        "{\"a\":1,,\"b\":2}",
        "[1,,2]",
        "{\"a\":1:2}",
        R"({"a": "xy": [2]})",
        R"({"a": "xy": {"b": 1}, "c": 2})",
        R"(["xy": 1])",
        "{\"\xff\": 1}",
        // Raw control characters read alone, refused for something else.
        "[\"\x01\", \"\xff\"]",
        "[\"\x01\", 1e400]",
        "[\"\x01\", \"\\\xC3\xA9\"]",
        "[\"\x01\"] x",
    };
    for (const QByteArray& text : cases) {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(text, &error);
        // A mismatch in either direction fails: accepting too much is as wrong as refusing too
        // much. Percent encoding keeps the listed JSON punctuation readable in the message while
        // control bytes and broken UTF-8 show as codes, such as %01.
        EXPECT_EQ(readsWhole(text), error.error == QJsonParseError::NoError)
            << text.toPercentEncoding(" []{}\":,.-+").constData();
    }
}

// QJsonDocument takes only an object or an array at the top, so it can't serve as the reference
// here and the verdicts are written out.
TEST(OnDemandDocument, ScalarsAtTheTopAreJSON) {
    for (const char* text : {"42", "\"s\"", "null", "true", " 1.5 ", "\xEF\xBB\xBF\"s\""})
        EXPECT_TRUE(readsWhole(text)) << text;
    // Apart from "nul", each text starts with a complete scalar, so the refusal has to come from
    // what follows it, such as the second number in "4 2".
    for (const char* text : {"42 x", "\"s\" \"t\"", "nul", "4 2", "true,"})
        EXPECT_FALSE(readsWhole(text)) << text;
}

TEST(OnDemandDocument, Values) {
    using Kind = MappingValue::Kind;
    // Every row states all four results, including those its kind doesn't use. The row for 2.5
    // therefore also requires integer to stay 0 and the text to stay empty.
    struct Case {
        QByteArray text;
        Kind kind;
        QString textValue;
        qint64 integer;
        double number;
    };
    // Whole numbers that fit qint64 stay Integer: 9007199254740993 is 2^53 + 1, which a double
    // can't hold. One past the qint64 maximum, 9223372036854775808, becomes a Number, and so does
    // 1e3 despite being whole. The literals with \x01 are split before the b because a hex escape
    // would otherwise take b as another digit.
    const Case cases[] = {
        {R"("plain")", Kind::Text, "plain", 0, 0},
        {R"("")", Kind::Text, "", 0, 0},
        {R"("a\"b\\c\/d\n")", Kind::Text, "a\"b\\c/d\n", 0, 0},
        {R"("\u00C6r\u00f8")", Kind::Text, QString::fromUtf8("Ærø"), 0, 0},
        {R"("\ud83c\udfac!")", Kind::Text, QString::fromUcs4(U"\U0001F3AC!"), 0, 0},
        {R"("\ud800")", Kind::Text, QString(QChar(0xD800)), 0, 0},
        {"\"\xc3\x86r\xc3\xb8\"", Kind::Text, QString::fromUtf8("Ærø"), 0, 0},
        {"\"\\\xF4\"", Kind::Text, QString(QChar(0xF4)), 0, 0},
        {"\"a\x01"
         "b\\\x02\"",
         Kind::Text,
         QStringLiteral("a\x01"
                        "b\x02"),
         0, 0},
        {R"("a\qb")", Kind::Text, "aqb", 0, 0},
        {"4294967297", Kind::Integer, {}, 4294967297LL, 0},
        {"-9223372036854775808", Kind::Integer, {}, std::numeric_limits<qint64>::min(), 0},
        {"9223372036854775808", Kind::Number, {}, 0, 9223372036854775808.0},
        {"9007199254740993", Kind::Integer, {}, 9007199254740993LL, 0},
        {"-0", Kind::Integer, {}, 0, 0},
        {"2.5", Kind::Number, {}, 0, 2.5},
        {"1e3", Kind::Number, {}, 0, 1000},
        {".5", Kind::Number, {}, 0, 0.5},
        {"1.", Kind::Number, {}, 0, 1},
        {"null", Kind::Null, {}, 0, 0},
        {R"({"a": [1, 2]})", Kind::Object, {}, 0, 0},
        {"[{}]", Kind::Array, {}, 0, 0},
    };
    for (const Case& c : cases) {
        // Each text is read both as the top value and as an array element, and both must give the
        // same result.
        for (const MappingValue& value : {only(c.text), element(c.text)}) {
            EXPECT_EQ(value.kind, c.kind) << c.text.constData();
            EXPECT_EQ(value.text, c.textValue) << c.text.constData();
            EXPECT_EQ(value.integer, c.integer) << c.text.constData();
            // Exact comparison works because the expected numbers, such as 0.5, 2.5 and 2^63, have
            // exact double forms.
            EXPECT_EQ(value.number, c.number) << c.text.constData();
        }
    }
    // Flags are checked apart from the table, which has no column for them.
    EXPECT_TRUE(only("true").flag);
    EXPECT_FALSE(element("false").flag);
}

TEST(OnDemandDocument, WalkingObjectsAndArrays) {
    OnDemandDocument document("{\"k\\u0065y\": [1, {\"skip\": [true]}, \"x\"], \"plain\": 2, "
                              "\"a\x01\": 3, \"last\": {}}");
    OnDemandDocument::Object object;
    // ASSERT stops the test here, since walking an object that failed to open would prove nothing.
    ASSERT_TRUE(document.object(document.root(), 0, &object));
    QByteArrayList keys;
    QList<MappingValue::Kind> kinds;
    ASSERT_TRUE(
        document.forEachMember(object, [&](QByteArrayView key, OnDemandDocument::Value& value) {
            keys.append(key.toByteArray());
            // Asking for the kind must not use the value up, because the same value is then
            // skipped or opened as an array.
            if (document.kind(value) != OnDemandDocument::Kind::Array)
                return document.skip(value, 1);
            OnDemandDocument::Array array;
            return document.array(value, 1, &array) &&
                   document.forEachElement(array, [&](OnDemandDocument::Value& element) {
                       MappingValue read;
                       // Elements are at depth 2: the object is 0, its member values 1. Reading
                       // the nested object yields just its kind, yet the walk must still go on to
                       // "x" after it.
                       if (!document.read(element, 2, &read))
                           return false;
                       kinds.append(read.kind);
                       return true;
                   });
        }));
    EXPECT_EQ(keys, (QByteArrayList{"key", "plain", "a\x01", "last"}));
    // Only the elements of the first member's array are recorded; the other members are skipped.
    EXPECT_EQ(kinds,
              (QList<MappingValue::Kind>{MappingValue::Kind::Integer, MappingValue::Kind::Object,
                                         MappingValue::Kind::Text}));
    EXPECT_TRUE(document.atEnd());
    EXPECT_FALSE(document.failed());
}

TEST(OnDemandDocument, NestingStopsWhereQJsonDocumentStops) {
    constexpr int limit = OnDemandDocument::maximumDepth;
    // The depths straddle the limit by one on each side, so an off-by-one shows up, and the last
    // goes far beyond it.
    for (int depth : {limit - 1, limit, limit + 1, 100000}) {
        const QByteArray arrays = QByteArray(depth, '[') + QByteArray(depth, ']');
        // Only containers count towards depth: for depth 2 this gives {"a":{"a":1}}, where the
        // inner 1 adds no level.
        QByteArray objects = QByteArray("{\"a\":").repeated(depth) + "1" + QByteArray(depth, '}');
        for (const QByteArray& text : {arrays, objects}) {
            QJsonParseError error;
            QJsonDocument::fromJson(text, &error);
            EXPECT_EQ(readsWhole(text), error.error == QJsonParseError::NoError) << depth;
        }
    }
    const QByteArray deep = QByteArray(limit + 1, '[') + QByteArray(limit + 1, ']');
    OnDemandDocument document(deep);
    EXPECT_FALSE(document.skip(document.root(), 0));
    EXPECT_STREQ(document.error(), "too deeply nested");
    // Offsets start at 0, so the bracket at offset limit is the first one too many. Were the limit
    // 3, "[[[[" would fail at offset 3, its fourth bracket.
    EXPECT_EQ(document.errorOffset(), limit);
}

// Each thread keeps one parser for the next document; a document read while another is open
// gets one of its own.
TEST(OnDemandDocument, DocumentsOpenAtOnce) {
    OnDemandDocument outer(R"([1, 2])");
    OnDemandDocument::Array array;
    ASSERT_TRUE(outer.array(outer.root(), 0, &array));
    QList<qint64> values;
    ASSERT_TRUE(outer.forEachElement(array, [&](OnDemandDocument::Value& value) {
        MappingValue read;
        if (!outer.read(value, 1, &read))
            return false;
        values.append(read.integer);
        // Opens and finishes a second document on the same thread while outer is still in the
        // middle of its array.
        const MappingValue inner = only(QByteArray::number(read.integer * 10));
        values.append(inner.integer);
        return true;
    }));
    EXPECT_TRUE(outer.atEnd());
    // Finding 2 after 10 shows that outer kept its place and its contents while the inner document
    // was read.
    EXPECT_EQ(values, (QList<qint64>{1, 10, 2, 20}));
}
