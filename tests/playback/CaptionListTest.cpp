/*
 * Parses TTML documents into a CaptionList and checks the captions, their order and the lookup by
 * time. Tables of cases give a document, an offset and the expected captions; the tests after them
 * cover external entities, the memory libxml2 holds, very large documents and appends from several
 * threads. Each parse adds to what the list already has, and the order of parsing decides which
 * entry a lookup returns. A document with an error keeps the entries read before it.
 */
#include "playback/CaptionList.h"
#include "playback/CaptionEntry.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/Wait.h"

#include <QTemporaryFile>

#include <libxml/xmlmemory.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <cmath>
#include <future>
#include <random>
#include <thread>

namespace {

// The prolog stands before the root element, the only place where an XML declaration or a DOCTYPE
// may be.
QString ttml(const QString& paragraphs, const QString& prolog = {}) {
    return prolog +
           QStringLiteral("<tt xmlns=\"http://www.w3.org/ns/ttml\" "
                          "xmlns:ttp=\"http://www.w3.org/ns/ttml#parameter\" "
                          "xml:lang=\"en\"><body><div>") +
           paragraphs + QStringLiteral("</div></body></tt>");
}

struct Caption {
    double start;
    double end;
    QString text;

    // Times computed from rates need not be the nearest double to the written value.
    bool operator==(const Caption& other) const {
        // Equality is tried first because the difference of two equal infinities is NaN, which is
        // not below the tolerance.
        auto near = [](double a, double b) { return a == b || std::abs(a - b) < 1e-9; };
        return near(start, other.start) && near(end, other.end) && text == other.text;
    }
};

// GoogleTest finds this by argument-dependent lookup and uses it in failure messages. The brackets
// show that the start is included and the end is not.
void PrintTo(const Caption& caption, std::ostream* out) {
    *out << "[" << caption.start << ", " << caption.end << ") \"" << caption.text.toStdString()
         << "\"";
}

// Keeps the order of the list, so comparing the result checks the order too.
std::vector<Caption> captionsOf(const CaptionList& list) {
    std::vector<Caption> captions;
    for (const auto& entry : list.captions())
        captions.push_back({entry->startTime(), entry->endTime(), entry->text()});
    return captions;
}

std::vector<QString> textsOf(const CaptionList& list) {
    std::vector<QString> texts;
    for (const auto& entry : list.captions())
        texts.push_back(entry->text());
    return texts;
}

// The word in brackets tells a time without an entry from an entry whose text is empty.
QString textAt(const CaptionList& list, double time) {
    const auto entry = list.getCaptionForCurrentPlaybackTime(time);
    return entry ? entry->text() : QStringLiteral("(none)");
}

// "white space between spans" -> WhiteSpaceBetweenSpans
template <typename Case> std::string caseName(const testing::TestParamInfo<Case>& info) {
    // GoogleTest accepts only letters, digits and underscores here, and each name must be unique
    // in its suite. Names that differ just in their punctuation would collide.
    std::string name;
    bool upper = true;
    for (const char* c = info.param.name; *c; ++c) {
        // The casts are needed because the character functions are undefined for negative values,
        // which a plain char may hold.
        if (!std::isalnum(static_cast<unsigned char>(*c))) {
            upper = true;
            continue;
        }
        name += upper ? char(std::toupper(static_cast<unsigned char>(*c))) : *c;
        upper = false;
    }
    return name;
}

struct DocumentCase {
    const char* name;
    QString document;
    // Added to both times of each paragraph: with 10, a begin of 1.5 becomes 11.5 and an end of 4
    // becomes 14.
    double offset;
    std::vector<Caption> captions;
};

// The name is enough in a message; some of the documents run to hundreds of characters.
void PrintTo(const DocumentCase& c, std::ostream* out) {
    *out << c.name;
}

class Document : public testing::TestWithParam<DocumentCase> {};

TEST_P(Document, GivesItsCaptions) {
    CaptionList list;
    list.parseAndAppend(GetParam().document, GetParam().offset);
    EXPECT_EQ(captionsOf(list), GetParam().captions);
}

// The placeholder takes the multiplier. 12 frames at 24 a second are half a second, so the caption
// begins at 1.5 if frames count and at 1 if they do not.
const QString kFrames = QStringLiteral(
    "<p region=\"r1\" begin=\"00:00:01:12\" end=\"00:00:02\" ttp:frameRate=\"24\" %1>x</p>");

INSTANTIATE_TEST_SUITE_P(
    Paragraphs, Document,
    testing::Values(
        DocumentCase{"shifted by the offset",
                     ttml("<p region=\"r1\" begin=\"00:00:01.500\" end=\"00:00:04\">Hello</p>"),
                     10,
                     {{11.5, 14, "Hello"}}},
        DocumentCase{"in document order",
                     ttml("<p region=\"r\" begin=\"5s\" end=\"6s\">B</p>"
                          "<p region=\"r\" begin=\"1s\" end=\"2s\">A</p>"),
                     0,
                     {{5, 6, "B"}, {1, 2, "A"}}},
        DocumentCase{"frame rate with its multiplier",
                     ttml(kFrames.arg("ttp:frameRateMultiplier=\"1 1\"")),
                     0,
                     {{1.5, 2, "x"}}},
        DocumentCase{"frame rate without a multiplier counts no frames",
                     ttml(kFrames.arg(QString())),
                     0,
                     {{1, 2, "x"}}},
        // A denominator of 0 makes the effective rate 0, whatever the numerator and the rate.
        DocumentCase{"multiplier over 0 counts no frames",
                     ttml(kFrames.arg("ttp:frameRateMultiplier=\"0 0\"")),
                     0,
                     {{1, 2, "x"}}},
        DocumentCase{"multiplier over 0 of a rate of 0",
                     ttml("<p region=\"r\" begin=\"00:00:01:12\" end=\"25f\" "
                          "ttp:frameRate=\"0\" ttp:frameRateMultiplier=\"1 0\">x</p>"),
                     0,
                     {{1, 0, "x"}}},
        DocumentCase{"rates too large for a double count as none",
                     ttml("<p region=\"r\" begin=\"" + QString(400, u'9') +
                          "t\" end=\"25f\" ttp:tickRate=\"1e999\" ttp:frameRate=\"1e999\" "
                          "ttp:frameRateMultiplier=\"0 1\">x</p>"),
                     0,
                     {{0, 0, "x"}}},
        DocumentCase{"multiplier of two numbers",
                     ttml("<p region=\"r\" begin=\"00:00:00:30\" end=\"1s\" ttp:frameRate=\"30\" "
                          "ttp:frameRateMultiplier=\"1000 1001\">x</p>"),
                     0,
                     {{1.001, 1, "x"}}},
        DocumentCase{
            "frames and sub-frames",
            ttml("<p region=\"r\" begin=\"00:00:01:12.1\" end=\"25f\" ttp:frameRate=\"25\" "
                 "ttp:frameRateMultiplier=\"1\" ttp:subFrameRate=\"4\">x</p>"),
            0,
            {{1.49, 1, "x"}}},
        DocumentCase{"ticks",
                     ttml("<p region=\"r\" begin=\"10000000t\" end=\"30000000t\" "
                          "ttp:tickRate=\"10000000\">x</p>"),
                     0,
                     {{1, 3, "x"}}},
        // Each paragraph reads its own rates; a rate on another element counts for nothing.
        DocumentCase{"rates of one paragraph only",
                     ttml("<p region=\"r\" begin=\"0t\" end=\"20t\" ttp:tickRate=\"10\">a</p>"
                          "<p region=\"r\" begin=\"0t\" end=\"20t\">b</p>"),
                     0,
                     {{0, 2, "a"}, {0, 0, "b"}}},
        DocumentCase{"unreadable time counts as the offset",
                     ttml("<p region=\"r\" begin=\"soon\" end=\"2s\">x</p>"),
                     5,
                     {{5, 7, "x"}}},
        DocumentCase{"ampersand in a time",
                     ttml("<p region=\"r\" begin=\"a&amp;1.5s\" end=\"2s\">x</p>"),
                     0,
                     {{1.5, 2, "x"}}}),
    caseName<DocumentCase>);

// A paragraph gives a caption only if it has a region and an end. Names are matched as written, so
// tt:p is not taken for p although its namespace is the same. Text is gathered from inner elements
// in document order. The exclamation mark after the inner span is missing from the expected text
// because that piece has no letter in it; the next group shows more of this.
INSTANTIATE_TEST_SUITE_P(
    Elements, Document,
    testing::Values(
        DocumentCase{"paragraph without region",
                     ttml("<p begin=\"1s\" end=\"2s\">Lost</p><p region=\"r\" begin=\"3s\" "
                          "end=\"4s\">Kept</p>"),
                     0,
                     {{3, 4, "Kept"}}},
        DocumentCase{"paragraph without end", ttml("<p region=\"r\" begin=\"1s\">Lost</p>"), 0, {}},
        DocumentCase{
            "prefixed paragraphs are other elements",
            QStringLiteral("<tt:tt xmlns:tt=\"http://www.w3.org/ns/ttml\"><tt:body><tt:p "
                           "region=\"r\" begin=\"1s\" end=\"2s\">x</tt:p></tt:body></tt:tt>"),
            0,
            {}},
        DocumentCase{"text before the paragraph is not its text",
                     ttml("<span>Title</span><p region=\"r\" begin=\"1s\" end=\"2s\">x</p>"),
                     0,
                     {{1, 2, "x"}}},
        DocumentCase{"text of inner elements",
                     ttml("<p region=\"r\" begin=\"1s\" end=\"2s\">Hello <span>world</span>!</p>"),
                     0,
                     {{1, 2, "Hello world"}}},
        DocumentCase{"CDATA is not read",
                     ttml("<p region=\"r\" begin=\"1s\" end=\"2s\">Hello<![CDATA[ there]]></p>"),
                     0,
                     {{1, 2, "Hello"}}}),
    caseName<DocumentCase>);

// Text is judged piece by piece, a tag ending one piece and beginning the next. In these cases a
// piece with a letter is kept whole, digits and signs included, while one without, such as 2014,
// the dots or a single space, is dropped. Letters outside ASCII count as letters. A paragraph left
// with no text still gives a caption, an empty one. In the last case, obeying the declared
// encoding would turn the two bytes of the accented letter into two characters.
INSTANTIATE_TEST_SUITE_P(
    Text, Document,
    testing::Values(
        DocumentCase{
            "year alone and ellipsis dropped, word with year kept whole",
            ttml("<p region=\"r\" begin=\"1s\" end=\"2s\"><span>2014</span><span>...</span>"
                 "<span>Summer 2014</span></p>"),
            0,
            {{1, 2, "Summer 2014"}}},
        DocumentCase{"white space between spans dropped",
                     ttml("<p region=\"r\" begin=\"1s\" end=\"2s\"><span>Hello</span> "
                          "<span>world</span></p>"),
                     0,
                     {{1, 2, "Helloworld"}}},
        DocumentCase{"line break inside text",
                     ttml("<p region=\"r\" begin=\"1s\" end=\"2s\">Line one\nline two</p>"),
                     0,
                     {{1, 2, "Line one\nline two"}}},
        DocumentCase{"references inside text",
                     ttml("<p region=\"r\" begin=\"1s\" end=\"2s\">Tom &amp; Jerry &#8230; "
                          "&lt;3</p>"),
                     0,
                     {{1, 2, QString::fromUtf8("Tom & Jerry \u2026 <3")}}},
        DocumentCase{
            "letters beyond ASCII",
            ttml(QString::fromUtf8("<p region=\"r\" begin=\"1s\" end=\"2s\">\u00e9</p>"
                                   "<p region=\"r\" begin=\"2s\" end=\"3s\">\u4e2d</p>"
                                   "<p region=\"r\" begin=\"3s\" end=\"4s\">\u00bf?</p>")),
            0,
            {{1, 2, QString::fromUtf8("\u00e9")}, {2, 3, QString::fromUtf8("\u4e2d")}, {3, 4, ""}}},
        DocumentCase{
            "declared encoding is ignored: the text is UTF-8",
            ttml(QString::fromUtf8("<p region=\"r\" begin=\"1s\" end=\"2s\">caf\u00e9</p>"),
                 "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"),
            0,
            {{1, 2, QString::fromUtf8("caf\u00e9")}}}),
    caseName<DocumentCase>);

// Good paragraphs to put around a faulty one: First has to stay, and Third would show that reading
// went on after the error.
const QString kFirst = QStringLiteral("<p region=\"r\" begin=\"1s\" end=\"2s\">First</p>");
const QString kThird = QStringLiteral("<p region=\"r\" begin=\"5s\" end=\"6s\">Third</p>");

// Each level is ten references to the level below, so l1 stands for 10 copies of the two letters
// and l9 for a thousand million, about 2 GB of text from a prolog of less than a kilobyte. A
// parser that expanded it would run out of time or memory.
QString laughs() {
    QString prolog = QStringLiteral("<!DOCTYPE tt [<!ENTITY l0 \"ha\">");
    for (int level = 1; level < 10; ++level)
        prolog += QStringLiteral("<!ENTITY l%1 \"%2\">")
                      .arg(level)
                      .arg(QStringLiteral("&l%1;").arg(level - 1).repeated(10));
    return prolog + QStringLiteral("]>");
}

// Entries before the first error stay; nothing after it is read.
INSTANTIATE_TEST_SUITE_P(
    Hostile, Document,
    testing::Values(
        DocumentCase{"empty", QString(), 0, {}},
        DocumentCase{"not XML", QStringLiteral("WEBVTT\n\n00:01.000 --> 00:04.000\nHello"), 0, {}},
        DocumentCase{"cut off in a paragraph",
                     ttml(kFirst).left(ttml(kFirst).indexOf("</div>")) +
                         QStringLiteral("<p region=\"r\" begin=\"3s\" end=\"4s\">Sec"),
                     0,
                     {{1, 2, "First"}}},
        DocumentCase{
            "badly nested",
            ttml(kFirst + "<p region=\"r\" begin=\"3s\" end=\"4s\">Second</b></p>" + kThird),
            0,
            {{1, 2, "First"}}},
        DocumentCase{"declared entity",
                     ttml(kFirst + "<p region=\"r\" begin=\"3s\" end=\"4s\">&e;</p>" + kThird,
                          "<!DOCTYPE tt [<!ENTITY e \"boom\">]>"),
                     0,
                     {{1, 2, "First"}}},
        DocumentCase{
            "entity expansion",
            ttml(kFirst + "<p region=\"r\" begin=\"3s\" end=\"4s\">&l9;</p>" + kThird, laughs()),
            0,
            {{1, 2, "First"}}},
        DocumentCase{
            "entity in an attribute",
            ttml(kFirst + "<p region=\"r\" begin=\"&l9;\" end=\"4s\">x</p>" + kThird, laughs()),
            0,
            {{1, 2, "First"}}},
        DocumentCase{"undeclared entity",
                     ttml(kFirst + "<p region=\"r\" begin=\"3s\" end=\"4s\">&nbsp;</p>" + kThird),
                     0,
                     {{1, 2, "First"}}},
        DocumentCase{
            "NUL character",
            ttml(kFirst + "<p region=\"r\" begin=\"3s\" end=\"4s\">a" + QChar(0) + "</p>" + kThird),
            0,
            {{1, 2, "First"}}}),
    caseName<DocumentCase>);

TEST(CaptionList, ExternalEntitiesAndDTDsAreNotLoaded) {
    QTemporaryFile secret;
    ASSERT_TRUE(secret.open());
    secret.write("Secret");
    // Closed so that the word is written out; the file itself stays on disk until the object is
    // destroyed, so the parser could read it.
    secret.close();
    FixtureServer server;
    // Answers whatever path is asked for, so that a load would succeed and leave two traces: a
    // counted request and the word Remote.
    server.setFallback([](const FixtureServer::Request&) {
        return FixtureServer::Response::text("<!ENTITY remote \"Remote\">");
    });

    // Three ways out of the document: the DTD itself, a local file and an entity on the server.
    // The entity remote is declared nowhere but in the DTD the server would send.
    const QString prolog = QStringLiteral("<!DOCTYPE tt SYSTEM \"%1/tt.dtd\" [<!ENTITY file SYSTEM "
                                          "\"file://%2\"><!ENTITY net SYSTEM \"%1/net\">]>")
                               .arg(server.baseURL(), secret.fileName());
    CaptionList list;
    // Off the main thread, so that a request would reach the server instead of blocking.
    auto parsed = std::async(std::launch::async, [&] {
        list.parseAndAppend(
            ttml(kFirst + "<p region=\"r\" begin=\"3s\" end=\"4s\">&remote;&file;&net;</p>" +
                     kThird,
                 prolog),
            0);
    });
    // Polls with a wait of zero and does not block in get, which would keep this thread from
    // serving a request the parser is waiting for.
    ASSERT_TRUE(waitFor(
        [&] { return parsed.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    // Lets a request that is still on its way arrive before the count is read.
    spinEventLoop(50);

    EXPECT_EQ(server.requestCount(), 0);
    for (const QString& text : textsOf(list)) {
        EXPECT_FALSE(text.contains("Secret"));
        EXPECT_FALSE(text.contains("Remote"));
    }
    // Shows that the document was really parsed, so that the absence of requests above means
    // something.
    EXPECT_EQ(textsOf(list).front(), "First");
}

// Blocks the XML library holds, counted through its allocation hooks while a scope lives.
class XmlBlocks {
public:
    // The library's functions are saved before they are replaced, because the counting ones call
    // through to them. Blocks from before this scope may be freed within it and count down, so a
    // value of live has no meaning alone; only the difference between two readings does.
    XmlBlocks() {
        xmlMemGet(&s_free, &s_malloc, &s_realloc, &s_strdup);
        xmlMemSetup(&XmlBlocks::release, &XmlBlocks::allocate, &XmlBlocks::reallocate,
                    &XmlBlocks::duplicate);
    }
    ~XmlBlocks() { xmlMemSetup(s_free, s_malloc, s_realloc, s_strdup); }
    // A copy would put the library's functions back when it goes, while the other object is still
    // meant to count.
    XmlBlocks(const XmlBlocks&) = delete;
    XmlBlocks& operator=(const XmlBlocks&) = delete;

    long live() const { return s_live; }

private:
    static void* allocate(size_t size) { return counted(s_malloc(size)); }
    // Reallocating null is a fresh allocation and counts as one. A block that already exists stays
    // one block whether it moves or not, and also when the call fails, since the old block is then
    // still held.
    static void* reallocate(void* block, size_t size) {
        void* moved = s_realloc(block, size);
        return block ? moved : counted(moved);
    }
    static char* duplicate(const char* text) { return static_cast<char*>(counted(s_strdup(text))); }
    // Freeing null is allowed and gives nothing back, so it must not lower the count.
    static void release(void* block) {
        if (block)
            --s_live;
        s_free(block);
    }
    static void* counted(void* block) {
        if (block)
            ++s_live;
        return block;
    }

    // Static because the library takes plain function pointers, which cannot carry an object. This
    // allows one scope at a time: a second would save the counting functions as the library's own,
    // and they would then call themselves without end.
    static inline xmlFreeFunc s_free;
    static inline xmlMallocFunc s_malloc;
    static inline xmlReallocFunc s_realloc;
    static inline xmlStrdupFunc s_strdup;
    static inline std::atomic<long> s_live = 0;
};

TEST(CaptionList, EntityDeclarationsAreFreedWithTheDocument) {
    // Many declarations, so that entities left behind would add up. The reference to e1 ends the
    // parse early, as in the case of the declared entity above, so what is measured is the release
    // after an error.
    QString declarations;
    for (int i = 0; i < 500; ++i)
        declarations += QStringLiteral("<!ENTITY e%1 \"entity %1\">").arg(i);
    const QString document =
        ttml(kFirst + "<p region=\"r\" begin=\"3s\" end=\"4s\">&e1;</p>" + kThird,
             "<!DOCTYPE tt [" + declarations + "]>");
    CaptionList list;
    // The first parse may leave the library's own once-only set-up behind.
    list.parseAndAppend(document, 0);
    const XmlBlocks blocks;
    const long before = blocks.live();
    // A block lost per document would show three times over in the difference.
    for (int i = 0; i < 3; ++i)
        list.parseAndAppend(document, 0);
    EXPECT_EQ(blocks.live(), before);
    EXPECT_EQ(textsOf(list).front(), "First");
}

// Work and memory stay in proportion to the document.
TEST(CaptionList, DeepNestingAndHugeTextAreBounded) {
    // Code that recursed once per level could run out of stack at this depth. Both paragraphs are
    // expected, so deep nesting in itself is no error.
    CaptionList deep;
    deep.parseAndAppend(ttml(kFirst + QStringLiteral("<span>").repeated(200000) + kThird +
                             QStringLiteral("</span>").repeated(200000)),
                        0);
    EXPECT_EQ(textsOf(deep), (std::vector<QString>{"First", "Third"}));

    // The same depth without the closing tags: the error comes while all the spans are still open,
    // and the first caption has to outlast it.
    CaptionList unclosed;
    unclosed.parseAndAppend(ttml(kFirst + QStringLiteral("<span>").repeated(200000)), 0);
    EXPECT_EQ(textsOf(unclosed), std::vector<QString>{"First"});

    CaptionList huge;
    // Eight characters two million times over: 16 million characters in a single text.
    const QString text = QStringLiteral("caption ").repeated(2000000);
    huge.parseAndAppend(ttml(kFirst + "<p region=\"r\" begin=\"3s\" end=\"4s\">" + text + "</p>"),
                        0);
    const auto texts = textsOf(huge);
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.front(), "First");
    // The parser may refuse a text this long; if it takes it, it takes it whole.
    if (texts.size() > 1) {
        EXPECT_EQ(texts[1].size(), text.size());
    }
}

// A document cut off inside a paragraph leaves nothing open for the next one.
TEST(CaptionList, EachDocumentStartsAfresh) {
    CaptionList list;
    list.parseAndAppend(
        QStringLiteral("<tt><body><div><p region=\"r\" begin=\"1s\" end=\"2s\">Cut"), 10);
    // If the region and times of the cut paragraph were still held, the one without a region could
    // pass as a caption. The offsets differ as well, so that the old one would show: the expected
    // times are 5 + 20 and 6 + 20.
    list.parseAndAppend(ttml("<p begin=\"3s\" end=\"4s\">Unregioned</p>"
                             "<p region=\"r\" begin=\"5s\" end=\"6s\">Own</p>"),
                        20);
    EXPECT_EQ(captionsOf(list), (std::vector<Caption>{{25, 26, "Own"}}));
}

TEST(CaptionList, LookupTakesTheFirstParsedEntryCoveringTheTime) {
    CaptionList list;
    // From 2 to 3 both b and c cover the time and b is shown, because it was parsed first,
    // although c began earlier.
    list.parseAndAppend(ttml("<p region=\"r\" begin=\"1s\" end=\"2s\">a</p>"
                             "<p region=\"r\" begin=\"2s\" end=\"3s\">b</p>"
                             "<p region=\"r\" begin=\"1.5s\" end=\"4s\">c</p>"),
                        0);
    // Covers all the times above but was parsed last, so it shows only where the others leave a
    // gap: before 1 and from 4 on.
    list.parseAndAppend(ttml("<p region=\"r\" begin=\"0s\" end=\"10s\">late</p>"), 0);

    // Each boundary is tried at its exact value and just before it. The end is excluded: 1.999
    // still gives a, while 2 gives b, and c is left with 3 to 4 out of its span from 1.5 to 4.
    const std::vector<std::pair<double, QString>> lookups = {
        {-1, "(none)"}, {0, "late"}, {0.999, "late"}, {1, "a"},    {1.999, "a"},    {2, "b"},
        {2.999, "b"},   {3, "c"},    {3.999, "c"},    {4, "late"}, {9.999, "late"}, {10, "(none)"}};
    for (const auto& [time, text] : lookups)
        EXPECT_EQ(textAt(list, time), text) << time;
}

TEST(CaptionList, TheSameDocumentTwiceShowsTheFirstCopy) {
    CaptionList list;
    const QString document = ttml("<p region=\"r\" begin=\"1s\" end=\"2s\">a</p>");
    list.parseAndAppend(document, 0);
    list.parseAndAppend(document, 0);
    const auto captions = list.captions();
    ASSERT_EQ(captions.size(), 2u);
    // The copies have the same times and text, so the pointers are compared to tell which of them
    // was returned.
    EXPECT_EQ(list.getCaptionForCurrentPlaybackTime(1.5), captions.front());
}

// Two threads append while the main thread looks up: every answer covers its time, and once the
// writers are done the list answers as a walk in parse order does.
TEST(CaptionList, AppendsFromWorkersWhileTheMainThreadLooksUp) {
    constexpr int kDocuments = 100;
    constexpr int kParagraphs = 50;
    // Paragraphs start every second and last one and a half, so neighbours overlap by half a
    // second, and the last of a document, ending at 50.5, reaches into the next. Both writers fill
    // the same times, so the winner at a given time depends on which was appended first.
    auto documentFrom = [](const QString& writer, int document) {
        QString paragraphs;
        for (int i = 0; i < kParagraphs; ++i)
            paragraphs += QStringLiteral("<p region=\"r\" begin=\"%1s\" end=\"%2s\">%3 %4</p>")
                              .arg(i)
                              .arg(i + 1.5)
                              .arg(writer)
                              .arg(document);
        return ttml(paragraphs);
    };

    CaptionList list;
    std::atomic<int> running = 2;
    auto writer = [&](const QString& name) {
        // Document n is shifted by 50 n seconds, so the last one, n = 99, starts at 4950 and ends
        // at 5000.5.
        for (int document = 0; document < kDocuments; ++document)
            list.parseAndAppend(documentFrom(name, document), document * kParagraphs);
        --running;
    };
    std::thread first(writer, QStringLiteral("one"));
    std::thread second(writer, QStringLiteral("two"));

    std::mt19937 random(3);
    // Runs from 0 to 5002, slightly past the last end, so that times without a caption can come up
    // too.
    std::uniform_real_distribution<double> times(0, kDocuments * kParagraphs + 2);
    int wrong = 0;
    while (running > 0) {
        const double time = times(random);
        // Finding nothing is no mistake while documents are still being added; an entry that does
        // not cover the time asked for is.
        if (const auto entry = list.getCaptionForCurrentPlaybackTime(time);
            entry && !entry->covers(time))
            ++wrong;
    }
    // Once both threads are joined the list no longer changes, so the copy taken next and the
    // lookups after it see the same entries.
    first.join();
    second.join();
    EXPECT_EQ(wrong, 0);

    const auto captions = list.captions();
    // Two writers with 100 documents of 50 paragraphs make 10000 entries, so no append was lost to
    // the other thread.
    ASSERT_EQ(captions.size(), size_t(2 * kDocuments * kParagraphs));
    for (int i = 0; i < 2000; ++i) {
        const double time = times(random);
        // Stays null when no entry covers the time, and the lookup must then return null as well.
        // Otherwise both must give the same object.
        std::shared_ptr<const CaptionEntry> walked;
        for (const auto& entry : captions) {
            if (entry->covers(time)) {
                walked = entry;
                break;
            }
        }
        ASSERT_EQ(list.getCaptionForCurrentPlaybackTime(time), walked) << time;
    }
}

} // namespace
