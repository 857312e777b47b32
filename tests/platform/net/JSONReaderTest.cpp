/*
 * Checks a JSON reader that walks through a text step by step, first against QJsonDocument and
 * then against fixed values. A caller opens an object or array, asks for the next member or
 * element, and reads or skips its value before asking again. A text counts as read only if its
 * value was consumed and the reader is then at the end.
 */
#include "platform/net/JSONReader.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <gtest/gtest.h>

namespace {

// Reads a whole document, every value checked.
bool readsWhole(QByteArrayView text) {
    // Both halves matter: skipValue stops after the first value, so "[1][2]" or "[1] x" is refused
    // only by the check for the end.
    JSONReader reader(text);
    return reader.skipValue() && reader.atEnd();
}

// A failed read fails the test but still returns the value, so the caller's own comparisons run
// and show how far off it was.
MappingValue only(const QByteArray& text) {
    JSONReader reader(text);
    MappingValue value;
    EXPECT_TRUE(reader.readValue(&value) && reader.atEnd()) << text.constData();
    return value;
}

} // namespace

// The mapping reads what the platform's document reader reads, and refuses what it refuses.
TEST(JSONReader, AcceptsWhatQJsonDocumentAccepts) {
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
        "[1e5]",
        "[1E+5]",
        "[1.e5]",
        "[1e-5]",
        "[-9223372036854775808]",
        "[9223372036854775808]",
        "[0.0]",
        "[1e05]",
        "[true, false, null]",
        R"(["\u00e6\ud83d\ude00"])",
        R"(["\ud800"])",
        R"(["\x"])",
        "[\"\\\xF4\"]",
        "[\"\\\xC3\xA9\"]",
        "[\"a\x01b\"]",
        "[\"\t\"]",
        "[\"\xc3\xa6\"]",
        R"({"a": 1, "a": 2})",
        R"(["\"\\\/\b\f\n\r\t"])",
        // Refused.
        "",
        " ",
        "[",
        "]",
        "[1,]",
        R"({"a": 1,})",
        "[1 2]",
        R"({"a" 1})",
        "{1: 2}",
        R"({"a": })",
        "[01]",
        "[-01]",
        "[+1]",
        "[-]",
        "[.]",
        "[1e]",
        "[1e5.]",
        "[1e400]",
        "[-1e400]",
        "[1e-400]",
        "[tru]",
        "[nul]",
        "[true false]",
        "[1] x",
        "[1][2]",
        R"(["\u12"])",
        R"(["\u12G4"])",
        "[\"\xff\"]",
        "[\"\xc0\x80\"]",
        "[\"\xed\xa0\x80\"]",
        "[\"abc",
        R"({"a": 1)",
        "[,1]",
        "{\"a\":1 \"b\":2}",
    };
    // The expected answer is not written in the table but asked of QJsonDocument for each text.
    // The "Refused" mark among the cases is only a guide; what counts is that both readers agree.
    for (const QByteArray& text : cases) {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(text, &error);
        EXPECT_EQ(readsWhole(text), error.error == QJsonParseError::NoError) << text.constData();
    }
}

// Checked directly, because a QJsonDocument holds an object or an array at the top and cannot
// serve as the measure for these.
TEST(JSONReader, ScalarsAtTheTopAreJSON) {
    for (const char* text : {"42", "\"s\"", "null", "true"})
        EXPECT_TRUE(readsWhole(text)) << text;
}

TEST(JSONReader, Values) {
    using Kind = MappingValue::Kind;
    struct Case {
        QByteArray text;
        Kind kind;
        QString textValue;
        qint64 integer;
        double number;
    };
    // 9223372036854775808 is one past the largest qint64 and falls back to a double.
    // 9007199254740993 is 2^53 + 1, which a double cannot hold, so it shows that integers are not
    // read by way of one. "1e3" stays a Number although its value is whole. A backslash before a
    // character that is no known escape is dropped, so "a\qb" gives "aqb".
    const Case cases[] = {
        {R"("plain")", Kind::Text, "plain", 0, 0},
        {R"("")", Kind::Text, "", 0, 0},
        {R"("a\"b\\c\/d\n")", Kind::Text, "a\"b\\c/d\n", 0, 0},
        {R"("\u00C6r\u00f8")", Kind::Text, QString::fromUtf8("Ærø"), 0, 0},
        {R"("\ud83c\udfac!")", Kind::Text, QString::fromUcs4(U"\U0001F3AC!"), 0, 0},
        {"\"\xc3\x86r\xc3\xb8\"", Kind::Text, QString::fromUtf8("Ærø"), 0, 0},
        {"\"\\\xF4\"", Kind::Text, QString(QChar(0xF4)), 0, 0},
        {R"("a\qb")", Kind::Text, "aqb", 0, 0},
        {"4294967297", Kind::Integer, {}, 4294967297LL, 0},
        {"-9223372036854775808", Kind::Integer, {}, std::numeric_limits<qint64>::min(), 0},
        {"9223372036854775808", Kind::Number, {}, 0, 9223372036854775808.0},
        {"9007199254740993", Kind::Integer, {}, 9007199254740993LL, 0},
        {"-0", Kind::Integer, {}, 0, 0},
        {"2.5", Kind::Number, {}, 0, 2.5},
        {"1e3", Kind::Number, {}, 0, 1000},
        {".5", Kind::Number, {}, 0, 0.5},
        {"null", Kind::Null, {}, 0, 0},
        {R"({"a": [1, 2]})", Kind::Object, {}, 0, 0},
        {"[{}]", Kind::Array, {}, 0, 0},
    };
    for (const Case& c : cases) {
        const MappingValue value = only(c.text);
        // Every field is compared, not just the one that fits the kind, so a value left in the
        // wrong field is caught too.
        EXPECT_EQ(value.kind, c.kind) << c.text.constData();
        EXPECT_EQ(value.text, c.textValue) << c.text.constData();
        EXPECT_EQ(value.integer, c.integer) << c.text.constData();
        EXPECT_EQ(value.number, c.number) << c.text.constData();
    }
    EXPECT_TRUE(only("true").flag);
    EXPECT_FALSE(only("false").flag);
}

TEST(JSONReader, WalkingObjectsAndArrays) {
    JSONReader reader(R"({"k\u0065y": [1, {"skip": [true]}, "x"], "plain": 2, "last": {}})");
    ASSERT_TRUE(reader.beginObject());
    QByteArrayView key;
    ASSERT_TRUE(reader.nextMember(&key));
    EXPECT_EQ(key, "key");
    EXPECT_EQ(reader.peek(), JSONReader::Next::Array);
    ASSERT_TRUE(reader.beginArray());
    QList<MappingValue::Kind> kinds;
    while (reader.nextElement()) {
        MappingValue value;
        // Reading the inner object as a value must also step over its contents, or the next call
        // would not find the third element.
        ASSERT_TRUE(reader.readValue(&value));
        kinds.append(value.kind);
    }
    EXPECT_EQ(kinds,
              (QList<MappingValue::Kind>{MappingValue::Kind::Integer, MappingValue::Kind::Object,
                                         MappingValue::Kind::Text}));
    // Once nextElement has returned false the array is closed, and the walk goes on in the object
    // around it with no further call.
    ASSERT_TRUE(reader.nextMember(&key));
    EXPECT_EQ(key, "plain");
    EXPECT_TRUE(reader.skipValue());
    ASSERT_TRUE(reader.nextMember(&key));
    EXPECT_EQ(key, "last");
    // Asking for the wrong kind must neither consume anything nor count as a failure; the skip
    // that follows still reads the object.
    EXPECT_FALSE(reader.beginArray()); // an object is next, not an array
    EXPECT_TRUE(reader.skipValue());
    // False here should mean the end of the object. The two checks below tell that apart from a
    // text that broke off or went wrong.
    EXPECT_FALSE(reader.nextMember(&key));
    EXPECT_TRUE(reader.atEnd());
    EXPECT_FALSE(reader.failed());
}

TEST(JSONReader, NestingStopsWhereQJsonDocumentStops) {
    for (int depth : {JSONReader::maximumDepth, JSONReader::maximumDepth + 1, 100000}) {
        // As many closing as opening brackets, so the text is well formed at every depth and only
        // the nesting limit can refuse it.
        const QByteArray text = QByteArray(depth, '[') + QByteArray(depth, ']');
        QJsonParseError error;
        QJsonDocument::fromJson(text, &error);
        EXPECT_EQ(readsWhole(text), error.error == QJsonParseError::NoError) << depth;
    }
    const QByteArray opened(5000, '[');
    JSONReader deep(opened);
    EXPECT_FALSE(deep.skipValue());
    EXPECT_FALSE(deep.error().isEmpty());
    // Offsets count from zero, so the brackets at 0 to maximumDepth - 1 are accepted and the one
    // at offset maximumDepth is the first too deep.
    EXPECT_EQ(deep.errorOffset(), JSONReader::maximumDepth);
}
