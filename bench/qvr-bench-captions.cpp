// Caption parsing against a bare pass of the same XML parser over the same bytes, and the cost of
// one lookup in a long list. Last line: "parse/sax ratio R".
#include "playback/CaptionEntry.h"
#include "playback/CaptionList.h"

#include <QString>

#include <libxml/parser.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

QString clockTime(double seconds) {
    const int millis = int(seconds * 1000 + 0.5);
    return QString::asprintf("%02d:%02d:%02d.%03d", millis / 3600000, millis / 60000 % 60,
                             millis / 1000 % 60, millis % 1000);
}

// Paragraphs spread over the duration, some of two lines (the line break already replaced).
QString document(int paragraphs, double duration) {
    static const char* const lines[] = {"Where were you last night?", "I told you, I was at work.",
                                        "- Again?\n- Again.", "[DOOR SLAMS]",
                                        "We leave at dawn,\nbefore the tide turns."};
    QString text = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<tt xmlns=\"http://www.w3.org/ns/ttml\" xmlns:tts=\"http://www.w3.org/ns/ttml#styling\" "
        "xmlns:ttp=\"http://www.w3.org/ns/ttml#parameter\" ttp:timeBase=\"media\" "
        "xml:lang=\"en\">\n"
        "<head><styling><style xml:id=\"s1\" tts:color=\"white\"/></styling>"
        "<layout><region xml:id=\"bottom\" tts:origin=\"10% 80%\"/></layout></head>\n"
        "<body><div>\n");
    // A paragraph lasts four fifths of its step, which leaves a gap before the next one. With 1000
    // paragraphs in 720 seconds the step is 0.72, so the second runs from 0.720 to 1.296.
    const double step = duration / paragraphs;
    for (int i = 0; i < paragraphs; ++i) {
        const double begin = i * step;
        // The divisor 5 is the number of texts in lines and has to change with it. Passing the
        // three values in one arg() call substitutes them in a single pass, so a percent sign
        // within a value would be left alone.
        text += QStringLiteral("<p region=\"bottom\" style=\"s1\" begin=\"%1\" end=\"%2\">%3</p>\n")
                    .arg(clockTime(begin), clockTime(begin + step * 0.8),
                         QString::fromUtf8(lines[i % 5]));
    }
    return text + QStringLiteral("</div></body></tt>\n");
}

void ignoreElement(void*, const xmlChar*, const xmlChar**) {}
void ignoreEnd(void*, const xmlChar*) {}
void ignoreText(void*, const xmlChar*, int) {}

// The same parser with the same options and callbacks that do nothing.
void saxPass(const QByteArray& bytes) {
    // Zeroed so that the callbacks not set below are null and get skipped. With initialized at 1,
    // and not the SAX2 magic number, libxml2 uses the older startElement and endElement callbacks
    // set here.
    xmlSAXHandler handler;
    std::memset(&handler, 0, sizeof handler);
    handler.initialized = 1;
    handler.startElement = ignoreElement;
    handler.endElement = ignoreEnd;
    handler.characters = ignoreText;
    handler.ignorableWhitespace = ignoreText;
    int user = 0;
    xmlParserCtxtPtr context = xmlCreatePushParserCtxt(&handler, &user, nullptr, 0, nullptr);
    xmlCtxtUseOptions(context, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING |
                                   XML_PARSE_IGNORE_ENC);
    // The whole document goes in as one chunk; the final 1 marks it as the last, so the parse is
    // completed within this call.
    xmlParseChunk(context, bytes.constData(), int(bytes.size()), 1);
    xmlFreeParserCtxt(context);
}

// Uses a steady clock, so a change of the system time during the work cannot distort the figure.
double secondsOf(const std::function<void()>& work) {
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

} // namespace

int main() {
    // Done before any timing, so the library's global setup is not charged to the first parse.
    xmlInitParser();

    // Lookup: 100,000 random times in a list of 10,000 entries.
    CaptionList longList;
    // Each fragment's times start at zero, so it is appended with its own offset: the last one
    // goes in at 6480 seconds and the list reaches almost 7200.
    for (int fragment = 0; fragment < 10; ++fragment)
        longList.parseAndAppend(document(1000, 720), fragment * 720.0);
    const size_t entries = longList.captions().size();
    // The fixed seed repeats the same times from run to run. The range passes both ends of the
    // list, so some lookups find nothing, as do those that fall in the gaps.
    std::mt19937 random(1);
    std::uniform_real_distribution<double> times(-10, 7300);
    std::vector<double> lookups(100000);
    std::generate(lookups.begin(), lookups.end(), [&] { return times(random); });
    size_t found = 0;
    double lookupSeconds = 1e9;
    // The fastest round is kept, since interruptions only add time. Counting the hits makes use of
    // each result, so the lookups cannot be optimised away, and the count restarts so that it
    // describes one round.
    for (int round = 0; round < 5; ++round) {
        found = 0;
        lookupSeconds =
            std::min(lookupSeconds, secondsOf([&] {
                         for (const double time : lookups)
                             found += longList.getCaptionForCurrentPlaybackTime(time) != nullptr;
                     }));
    }
    // Seconds per lookup times 1e9: a best round of 0.005 seconds over 100,000 lookups prints 50.0
    // ns.
    std::printf("lookup: %zu times in %zu entries, %.1f ns per lookup (%zu found)\n",
                lookups.size(), entries, lookupSeconds / double(lookups.size()) * 1e9, found);

    // Parsing: a two-hour document of 1,500 paragraphs.
    const QString twoHours = document(1500, 7200);
    // Converted before the timing starts, so the bare pass is charged for parsing alone; any
    // conversion that parseAndAppend makes of the QString counts in its own time.
    const QByteArray bytes = twoHours.toUtf8();
    // Best of many rounds, the two passes taking turns; a list is made and dropped untimed.
    size_t parsed = 0;
    double parseSeconds = 1e9;
    double saxSeconds = 1e9;
    for (int round = 0; round < 300; ++round) {
        // A new list for each round, because parseAndAppend adds to what is there and the count
        // would grow.
        CaptionList list;
        parseSeconds = std::min(parseSeconds, secondsOf([&] { list.parseAndAppend(twoHours, 0); }));
        parsed = list.captions().size();
        saxSeconds = std::min(saxSeconds, secondsOf([&] { saxPass(bytes); }));
    }
    std::printf("parse: %zu paragraphs, %lld bytes, %.3f ms\n", parsed, (long long)bytes.size(),
                parseSeconds * 1e3);
    std::printf("sax pass: %.3f ms\n", saxSeconds * 1e3);
    // A ratio of 1.50 means that building the list costs half as much again as the bare pass. This
    // has to remain the last line printed.
    std::printf("parse/sax ratio %.2f\n", parseSeconds / saxSeconds);
    return 0;
}
