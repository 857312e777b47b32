#include "playback/CaptionList.h"

#include "playback/CaptionEntry.h"
#include "playback/TimeExpression.h"

#include <QList>

#include <libxml/parser.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace {

std::string_view view(const xmlChar* text) {
    return text ? std::string_view(reinterpret_cast<const char*>(text)) : std::string_view();
}

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The number a text starts with (after white space), 0 when it starts with none.
double leadingNumber(std::string_view text) {
    size_t pos = 0;
    while (pos < text.size() && isSpace(text[pos]))
        ++pos;
    const bool minus = pos < text.size() && text[pos] == '-';
    if (pos < text.size() && (text[pos] == '-' || text[pos] == '+'))
        ++pos;
    if (pos >= text.size() || !(text[pos] == '.' || (text[pos] >= '0' && text[pos] <= '9')))
        return 0;
    double value = 0;
    const auto result = std::from_chars(text.data() + pos, text.data() + text.size(), value);
    if (result.ec == std::errc::result_out_of_range)
        value = std::numeric_limits<double>::infinity();
    return minus ? -value : value;
}

// "numerator denominator", or one number standing alone. A denominator of 0 gives 0, so the
// effective rate is 0 and frames count nothing, as with any other rate of 0.
double multiplierFactor(std::string_view text) {
    size_t pos = 0;
    while (pos < text.size() && isSpace(text[pos]))
        ++pos;
    const double numerator = leadingNumber(text.substr(pos));
    while (pos < text.size() && !isSpace(text[pos]))
        ++pos;
    while (pos < text.size() && isSpace(text[pos]))
        ++pos;
    if (pos >= text.size())
        return numerator;
    const double denominator = leadingNumber(text.substr(pos));
    return denominator != 0 ? numerator / denominator : 0;
}

// A rate too large for a double (or such a rate times a factor of 0) counts as no rate: counts in
// its unit then give 0 instead of NaN.
double usableRate(double rate) {
    return std::isfinite(rate) ? rate : 0;
}

// Whitespace, digits and punctuation alone do not make caption text.
bool holdsLetter(std::string_view run) {
    bool beyondAscii = false;
    for (const unsigned char c : run) {
        const unsigned char lower = c | 0x20;
        if (lower >= 'a' && lower <= 'z')
            return true;
        beyondAscii = beyondAscii || c >= 0x80;
    }
    if (!beyondAscii)
        return false;
    const QString text = QString::fromUtf8(run.data(), qsizetype(run.size()));
    for (const char32_t c : text.toUcs4()) {
        if (QChar::isLetter(c) || QChar::isMark(c))
            return true;
    }
    return false;
}

// An attribute's value. In SAX1 mode the parser hands "&" over as "&#38;"; the (rare) value that
// holds one is decoded into storage.
std::string_view attributeValue(const xmlChar* value, std::string& storage) {
    constexpr std::string_view kAmpersand = "&#38;";
    const std::string_view text = view(value);
    if (text.find(kAmpersand) == std::string_view::npos)
        return text;
    storage.clear();
    for (size_t pos = 0; pos < text.size();) {
        if (text.substr(pos, kAmpersand.size()) == kAmpersand) {
            storage += '&';
            pos += kAmpersand.size();
        } else {
            storage += text[pos++];
        }
    }
    return storage;
}

enum Attribute {
    Region,
    Begin,
    End,
    FrameRate,
    Multiplier,
    TickRate,
    SubFrameRate,
    AttributeCount
};

// The attributes a paragraph is read for, by name as written; -1 for any other.
int attributeSlot(const char* name) {
    switch (name[0]) {
    case 'r':
        return std::strcmp(name, "region") == 0 ? Region : -1;
    case 'b':
        return std::strcmp(name, "begin") == 0 ? Begin : -1;
    case 'e':
        return std::strcmp(name, "end") == 0 ? End : -1;
    case 't':
        break;
    default:
        return -1;
    }
    if (std::strncmp(name, "ttp:", 4) != 0)
        return -1;
    const char* parameter = name + 4;
    if (std::strcmp(parameter, "frameRate") == 0)
        return FrameRate;
    if (std::strcmp(parameter, "frameRateMultiplier") == 0)
        return Multiplier;
    if (std::strcmp(parameter, "tickRate") == 0)
        return TickRate;
    if (std::strcmp(parameter, "subFrameRate") == 0)
        return SubFrameRate;
    return -1;
}

// Entity declarations go into a document of their own that the parser attaches to its context
// even without a tree builder; freeing the context leaves that document behind.
struct FreeContext {
    void operator()(xmlParserCtxt* context) const {
        xmlFreeDoc(context->myDoc);
        context->myDoc = nullptr;
        xmlFreeParserCtxt(context);
    }
};

// The parse of one document: its offset, the paragraph being read and the entries completed.
// Nothing of it outlives the document.
class DocumentParse {
public:
    explicit DocumentParse(double startingFrom)
        : m_startingFrom(startingFrom) {}

    void run(const QByteArray& utf8);
    std::vector<std::shared_ptr<const CaptionEntry>> takeEntries() { return std::move(m_entries); }

private:
    static void startElement(void* self, const xmlChar* name, const xmlChar** attributes);
    static void endElement(void* self, const xmlChar* name);
    static void characters(void* self, const xmlChar* text, int length);
    static void ignore(void*, const xmlChar*, int) {}

    void paragraphStarted(const xmlChar** attributes);
    void paragraphEnded();
    void flushRun();

    const double m_startingFrom;
    // The parser hands text over in pieces (at references, inside long runs); the letter rule
    // applies to all the text between two tags.
    std::string m_run;
    std::string m_text;
    std::shared_ptr<CaptionEntry> m_open;
    std::vector<std::shared_ptr<const CaptionEntry>> m_entries;
};

void DocumentParse::run(const QByteArray& utf8) {
    // Element and attribute names as written (SAX1: no namespace processing). No entity is
    // resolved: the handler has no entity lookup and the user data is not the context, so a
    // reference to a declared entity is an error that ends the document. No DTD or other file is
    // loaded and nothing goes to the network.
    xmlSAXHandler handler;
    std::memset(&handler, 0, sizeof handler);
    handler.initialized = 1;
    handler.startElement = &DocumentParse::startElement;
    handler.endElement = &DocumentParse::endElement;
    handler.characters = &DocumentParse::characters;
    handler.ignorableWhitespace = &DocumentParse::characters;
    handler.cdataBlock = &DocumentParse::ignore;

    const std::unique_ptr<xmlParserCtxt, FreeContext> context(
        xmlCreatePushParserCtxt(&handler, this, nullptr, 0, nullptr));
    if (!context)
        return;
    xmlCtxtUseOptions(context.get(), XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING |
                                         XML_PARSE_IGNORE_ENC);

    constexpr qsizetype kChunk = 1 << 30;
    const char* data = utf8.constData();
    qsizetype left = utf8.size();
    do {
        const int length = int(std::min(left, kChunk));
        left -= length;
        if (xmlParseChunk(context.get(), data, length, left == 0) != XML_ERR_OK)
            break;
        data += length;
    } while (left > 0);
}

void DocumentParse::startElement(void* self, const xmlChar* name, const xmlChar** attributes) {
    auto* parse = static_cast<DocumentParse*>(self);
    parse->flushRun();
    if (view(name) == "p")
        parse->paragraphStarted(attributes);
}

void DocumentParse::endElement(void* self, const xmlChar* name) {
    auto* parse = static_cast<DocumentParse*>(self);
    parse->flushRun();
    if (view(name) == "p")
        parse->paragraphEnded();
}

void DocumentParse::characters(void* self, const xmlChar* text, int length) {
    static_cast<DocumentParse*>(self)->m_run.append(reinterpret_cast<const char*>(text),
                                                    size_t(length));
}

void DocumentParse::flushRun() {
    if (holdsLetter(m_run))
        m_text += m_run;
    m_run.clear();
}

void DocumentParse::paragraphStarted(const xmlChar** attributes) {
    m_text.clear();

    std::optional<std::string_view> values[AttributeCount];
    std::string storage[AttributeCount];
    for (int i = 0; attributes && attributes[i]; i += 2) {
        const int slot = attributeSlot(reinterpret_cast<const char*>(attributes[i]));
        if (slot >= 0)
            values[slot] = attributeValue(attributes[i + 1], storage[slot]);
    }

    auto number = [&values](Attribute attribute) {
        return values[attribute] ? leadingNumber(*values[attribute]) : 0;
    };
    // The rates of this paragraph alone apply to its times.
    CaptionTiming timing;
    if (values[FrameRate] && values[Multiplier])
        timing.frameRate = usableRate(number(FrameRate) * multiplierFactor(*values[Multiplier]));
    timing.tickRate = usableRate(number(TickRate));
    timing.subFrameRate = usableRate(number(SubFrameRate));

    if (!values[Region] || !values[Begin] || !values[End])
        return;
    m_open = std::make_shared<CaptionEntry>(
        TimeExpression::seconds(*values[Begin], timing) + m_startingFrom,
        TimeExpression::seconds(*values[End], timing) + m_startingFrom, QString());
}

void DocumentParse::paragraphEnded() {
    if (!m_open)
        return;
    m_open->setText(QString::fromUtf8(m_text.data(), qsizetype(m_text.size())));
    m_entries.push_back(std::move(m_open));
    m_text.clear();
}

} // namespace

CaptionList::CaptionList() {
    // Documents are parsed on other threads; the library wants its set-up done once beforehand.
    xmlInitParser();
}

CaptionList::~CaptionList() = default;

void CaptionList::parseAndAppend(const QString& document, double startingFrom) {
    DocumentParse parse(startingFrom);
    parse.run(document.toUtf8());
    append(parse.takeEntries());
}

std::shared_ptr<const CaptionEntry>
CaptionList::getCaptionForCurrentPlaybackTime(double time) const {
    const std::lock_guard lock(m_mutex);
    const auto found = m_index.find(time);
    return found ? m_captions[*found] : nullptr;
}

double CaptionList::getInterval(const QString& expression, const CaptionTiming& timing) {
    const QByteArray utf8 = expression.toUtf8();
    return TimeExpression::seconds(std::string_view(utf8.constData(), size_t(utf8.size())), timing);
}

std::vector<std::shared_ptr<const CaptionEntry>> CaptionList::captions() const {
    const std::lock_guard lock(m_mutex);
    return m_captions;
}

void CaptionList::append(std::vector<std::shared_ptr<const CaptionEntry>> entries) {
    if (entries.empty())
        return;
    const std::lock_guard lock(m_mutex);
    m_captions.reserve(m_captions.size() + entries.size());
    for (auto& entry : entries) {
        m_index.add(entry->startTime(), entry->endTime(), m_captions.size());
        m_captions.push_back(std::move(entry));
    }
}
