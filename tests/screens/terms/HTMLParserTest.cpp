/*
 * Feeds small pages to the parser and checks how it recovers broken markup, which elements it
 * finds and what their attributes and raw text contain. A parser is built from text with an
 * optional error, then head() or body() gives the node from which findChildTags searches. The
 * tests hold null and empty strings apart, as that is how a missing attribute differs from an
 * empty one.
 */
#include "screens/terms/HTMLParser.h"

#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// Turns the matches into a list of strings, so that one comparison covers their number, order and
// content.
QStringList rawOf(const std::vector<HTMLNode>& nodes) {
    QStringList out;
    for (const HTMLNode& node : nodes)
        out << node.rawContents();
    return out;
}

} // namespace

TEST(HTMLParser, EmptyOrNullTextIsErrorOneAndParsesNothing) {
    // A null and an empty QString are different states, and both have to take the same path: code
    // 1, with null nodes for head and body.
    for (const QString& text : {QString(), QStringLiteral("")}) {
        Error error;
        const HTMLParser parser(text, &error);
        EXPECT_EQ(error.domain(), QStringLiteral("HTMLParserdomain"));
        EXPECT_EQ(error.code(), 1);
        EXPECT_TRUE(error.userInfo().isEmpty());
        EXPECT_TRUE(parser.head().isNull());
        EXPECT_TRUE(parser.body().isNull());
    }
}

TEST(HTMLParser, RecoversBrokenMarkupAndFindsHeadAndBody) {
    // The error starts out filled, so isNull() afterwards shows that a successful parse clears it
    // and does not merely leave it alone.
    Error error(QStringLiteral("stale"), 9);
    const HTMLParser parser(QStringLiteral("<title>x</title><p>unclosed <b>bold"), &error);
    EXPECT_TRUE(error.isNull());
    // The reader supplies the missing head and body, as a browser would.
    EXPECT_FALSE(parser.head().isNull());
    ASSERT_FALSE(parser.body().isNull());
    // The bold element was never closed in the text, yet its raw contents carry an end tag. It is
    // also found inside the paragraph, so the search goes deeper than direct children.
    EXPECT_EQ(rawOf(parser.body().findChildTags("b")), QStringList{"<b>bold</b>"});
}

TEST(HTMLParser, WithoutHeadTheBodyIsStillFound) {
    // The error argument is left out here. A head is not always supplied: this page opens with its
    // body and has nothing that belongs in a head, so head() stays null.
    const HTMLParser parser(QStringLiteral("<body><div>a</div></body>"));
    ASSERT_FALSE(parser.body().isNull());
    EXPECT_EQ(parser.body().findChildTags("div").size(), 1u);
    EXPECT_TRUE(parser.head().isNull());
}

TEST(HTMLParser, FindsNestedMatchesDepthFirstInDocumentOrder) {
    const HTMLParser parser(QStringLiteral(
        "<html><body><DIV id=a><div id=b></div></DIV><p><div id=c></div></p></body></html>"));
    QStringList ids;
    // The search goes on inside an element that already matched: b lies within a and comes
    // directly after it, before c.
    for (const HTMLNode& node : parser.body().findChildTags("div"))
        ids << node.getAttributeNamed("id");
    // Element names come in lower case whatever the page wrote.
    EXPECT_EQ(ids, (QStringList{"a", "b", "c"}));
    // The name asked for is compared exactly, so capitals find nothing, not even the element the
    // page wrote in capitals.
    EXPECT_TRUE(parser.body().findChildTags("DIV").empty());
    EXPECT_TRUE(parser.body().findChildTags("span").empty());
}

TEST(HTMLParser, AttributesWithAndWithoutAValue) {
    const HTMLParser parser(
        QStringLiteral("<body><input id=\"x\" disabled title=\"a &amp; b\" empty=\"\"></body>"));
    const std::vector<HTMLNode> inputs = parser.body().findChildTags("input");
    ASSERT_EQ(inputs.size(), 1u);
    // A reference into the vector, which therefore has to be kept in a variable for as long as the
    // node is used.
    const HTMLNode& input = inputs.front();
    EXPECT_EQ(input.getAttributeNamed("id"), QStringLiteral("x"));
    // Attribute values come with their entities decoded, whereas rawContents() keeps them escaped,
    // as the raw contents test shows.
    EXPECT_EQ(input.getAttributeNamed("title"), QStringLiteral("a & b"));
    EXPECT_TRUE(input.getAttributeNamed("missing").isNull());
    // A bare or empty attribute is there, never nil.
    EXPECT_FALSE(input.getAttributeNamed("disabled").isNull());
    EXPECT_FALSE(input.getAttributeNamed("empty").isNull());
    EXPECT_TRUE(input.getAttributeNamed("empty").isEmpty());
}

TEST(HTMLParser, RawContentsIsTheElementWithItsTagsAsUtf8) {
    const HTMLParser parser(QStringLiteral(
        "<body><div class=\"k\">Blåbær &amp; <a href=\"/x?a=1&amp;b=2\">ø</a></div></body>"));
    // The text holds letters that take two bytes in UTF-8. Reading the bytes in another encoding
    // would turn each into two characters and break the comparison.
    const std::vector<HTMLNode> divs = parser.body().findChildTags("div");
    ASSERT_EQ(divs.size(), 1u);
    EXPECT_EQ(
        divs.front().rawContents(),
        QStringLiteral("<div class=\"k\">Blåbær &amp; <a href=\"/x?a=1&amp;b=2\">ø</a></div>"));
}

TEST(HTMLParser, InvalidUtf8DecodedByTheCallerStillParses) {
    // The caller decodes the bytes; replacement characters must not stop the reader.
    const QString text = QString::fromUtf8("<body><p>\xff\xfe ok</p></body>");
    const HTMLParser parser(text);
    ASSERT_FALSE(parser.body().isNull());
    EXPECT_EQ(parser.body().findChildTags("p").size(), 1u);
}
