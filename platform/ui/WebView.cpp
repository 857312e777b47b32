/*
 * Turns a page into what QTextBrowser can show. A load from a string, a request or a tapped link
 * goes through begin, which asks the delegate, ends the load before it and posts the rest to the
 * event loop. The HTML, given or fetched, then reaches start, is parsed into a Page, waits in
 * fetchSubresources for its stylesheets and pictures, and is shown by display. stopLoading raises
 * m_generation, and callbacks carry the number they began with, so one left over from a replaced
 * load neither shows nor reports anything.
 */
#include "platform/ui/WebView.h"

#include "platform/foundation/MainThread.h"

#include <QHash>
#include <QImage>
#include <QScroller>
#include <QStringDecoder>
#include <QTextBrowser>
#include <QVBoxLayout>

#include <libxml/HTMLparser.h>
#include <libxml/HTMLtree.h>

#include <memory>

namespace {

// A relative address has neither scheme nor host and fails here, so it must be resolved against a
// base first.
bool isWebAddress(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

// xmlGetProp hands out a copy that the caller must free with xmlFree. A missing attribute gives a
// null string, which callers treat like an empty one.
QString attribute(xmlNode* node, const char* name) {
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    if (!value)
        return {};
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(value));
    xmlFree(value);
    return text;
}

// The type is tested first because text and comment nodes have names too.
bool isNamed(const xmlNode* node, const char* name) {
    return node->type == XML_ELEMENT_NODE &&
           xmlStrcasecmp(node->name, reinterpret_cast<const xmlChar*>(name)) == 0;
}

struct DocFree {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};

// The page's document: pictures come only from what the page fetched. Qt's own lookup would read
// local files and the application's resources for any address the page names.
class PageDocument : public QTextDocument {
public:
    using QTextDocument::QTextDocument;

    // Keyed by the absolute address, as addAddress makes it; Qt resolves an image's name against
    // the document's base URL before it calls loadResource.
    QHash<QUrl, QVariant> pictures;

protected:
    QVariant loadResource(int type, const QUrl& name) override {
        // Stylesheets get nothing here, since display passes their text in as the default
        // stylesheet. A picture that was not fetched gives an invalid value.
        if (type != QTextDocument::ImageResource)
            return {};
        return pictures.value(name);
    }
};

} // namespace

// A page as read, before and after its stylesheets and pictures have been fetched.
struct WebView::Page {
    quint64 generation = 0;
    QUrl baseURL;
    QString html; // without its links: rich text cannot use them
    QList<QUrl> styleSheetURLs;
    QList<QUrl> pictureURLs;
    QHash<QUrl, QString> styleSheets;
    QHash<QUrl, QVariant> pictures;
    // Fetches still out, plus one that fetchSubresources holds while it is starting them.
    int pending = 0;

    // Read by libxml2's HTML reader as a browser would, without network, then written out
    // again well-formed, which Qt's rich text reader needs (a lone <link> at the start hides
    // the rest of the page from it).
    void read(const QString& text) {
        // The text is encoded here, so the reader is told UTF-8 whatever charset the page itself
        // declares.
        const QByteArray utf8 = text.toUtf8();
        const std::unique_ptr<xmlDoc, DocFree> doc(htmlReadMemory(
            utf8.constData(), int(utf8.size()), nullptr, "UTF-8",
            HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET));
        // Without a document html and both lists stay empty; the load still goes on and shows an
        // empty page.
        if (!doc)
            return;
        // Must come before the dump: it takes links and scripts out of the tree and collects the
        // addresses on the way.
        walk(xmlDocGetRootElement(doc.get()));
        xmlChar* out = nullptr;
        int size = 0;
        htmlDocDumpMemoryFormat(doc.get(), &out, &size, 0);
        html = QString::fromUtf8(reinterpret_cast<const char*>(out), size);
        xmlFree(out);
    }

    // Handles a node and the siblings after it, and calls itself for the children; a null first
    // node is an empty list.
    void walk(xmlNode* first) {
        for (xmlNode* node = first; node;) {
            // Read now, because the node may be freed below.
            xmlNode* next = node->next;
            if (isNamed(node, "link") || isNamed(node, "script")) {
                if (isNamed(node, "link") && isStyleSheetLink(node))
                    addAddress(styleSheetURLs, attribute(node, "href"));
                // xmlFreeNode does not detach the node, so it is unlinked first or its neighbours
                // would point to freed memory. It frees the children as well, so a removed node is
                // not walked into.
                xmlUnlinkNode(node);
                xmlFreeNode(node);
            } else {
                if (isNamed(node, "img"))
                    addAddress(pictureURLs, attribute(node, "src"));
                walk(node->children);
            }
            node = next;
        }
    }

    // For example, "StyleSheet  print" becomes two words and is accepted, while "alternate
    // stylesheet" is refused.
    static bool isStyleSheetLink(xmlNode* node) {
        // A list of words between any white space; an alternate stylesheet is not applied.
        const QStringList kinds =
            attribute(node, "rel").simplified().split(u' ', Qt::SkipEmptyParts);
        return kinds.contains(QStringLiteral("stylesheet"), Qt::CaseInsensitive) &&
               !kinds.contains(QStringLiteral("alternate"), Qt::CaseInsensitive);
    }

    // The limit of 64 is shared by both lists: after 60 stylesheets and 4 pictures the next
    // address of either kind is dropped. Duplicates within a list and addresses that are not http
    // or https take no place.
    void addAddress(QList<QUrl>& list, const QString& address) {
        if (address.isEmpty() || styleSheetURLs.size() + pictureURLs.size() >= maximumSubresources)
            return;
        // With a base path of /news/page.html, "a.png" becomes /news/a.png. Without a valid base
        // it stays relative and isWebAddress refuses it.
        const QUrl url = baseURL.isValid() ? baseURL.resolved(QUrl(address)) : QUrl(address);
        if (isWebAddress(url) && !list.contains(url))
            list.append(url);
    }

    // Joined in the order of the page, not of arrival, so that a later stylesheet still overrides
    // an earlier one. One that failed adds only an empty line.
    QString styleSheetText() const {
        QString css;
        for (const QUrl& url : styleSheetURLs)
            css += styleSheets.value(url) + u'\n';
        return css;
    }
};

WebView::WebView(QWidget* parent)
    : QWidget(parent)
    , m_browser(new QTextBrowser(this)) {
    // display casts the browser's document to PageDocument without a check, so no other document
    // may be set on this browser.
    m_browser->setDocument(new PageDocument(m_browser));
    m_browser->setObjectName(QStringLiteral("webViewBrowser"));
    // Otherwise QTextBrowser would follow a tapped link itself, past the delegate; it now only
    // emits anchorClicked.
    m_browser->setOpenLinks(false);
    m_browser->setOpenExternalLinks(false);
    m_browser->setFrameShape(QFrame::NoFrame);
    m_browser->setTextInteractionFlags(Qt::TextBrowserInteraction);
    // The page draws its own background, if it has one; else the view's parent shows through.
    m_browser->viewport()->setAutoFillBackground(false);
    QPalette palette = m_browser->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    m_browser->setPalette(palette);
    QScroller::grabGesture(m_browser->viewport(), QScroller::TouchGesture);
    setFocusProxy(m_browser);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_browser);
    connect(m_browser, &QTextBrowser::anchorClicked, this,
            [this](const QUrl& link) { linkTapped(link); });
}

WebView::~WebView() {
    stopLoading();
}

WebViewDelegate* WebView::delegate() const {
    return m_delegate.get();
}

void WebView::setDelegate(WebViewDelegate* delegate) {
    m_delegate = delegate;
}

void WebView::setDefaultStyleSheet(const QString& css) {
    m_defaultStyleSheet = css;
}

// Leaves the shown page and its base URL as they are. The raised generation also voids a start
// that begin has posted but that has not run yet.
void WebView::stopLoading() {
    for (HTTPOperation& operation : m_operations)
        operation.cancel();
    m_operations.clear();
    m_loading = false;
    ++m_generation;
}

void WebView::loadHTMLString(const QString& html, const QUrl& baseURL) {
    URLRequest request;
    // Only the request shown to the delegate says about:blank; the page itself keeps the empty
    // base.
    request.url = baseURL.isEmpty() ? QUrl(QStringLiteral("about:blank")) : baseURL;
    begin(request, WebViewNavigationType::Other, [this, html, baseURL] { start(html, baseURL); });
}

void WebView::loadRequest(const URLRequest& request) {
    begin(request, WebViewNavigationType::Other, [this, request] { fetchPage(request); });
}

void WebView::linkTapped(const QUrl& link) {
    URLRequest request;
    // m_baseURL changes only in display, so a link tapped while another page is loading resolves
    // against the page it stands on.
    request.url = m_baseURL.isValid() ? m_baseURL.resolved(link) : link;
    begin(request, WebViewNavigationType::LinkClicked, [this, request] { fetchPage(request); });
}

void WebView::begin(const URLRequest& request, WebViewNavigationType type,
                    std::function<void()> load) {
    // Asked before stopLoading, so a refusal lets a load already running go on.
    if (WebViewDelegate* asked = delegate();
        asked && !asked->shouldStartLoadWithRequest(*this, request, type))
        return;
    stopLoading();
    m_loading = true;
    // Read after stopLoading has raised it: if it was 4, this load carries 5, and the next load,
    // with 6, makes this one stale.
    const quint64 generation = m_generation;
    MainThread::post(this, [this, generation, load = std::move(load)] {
        if (!isCurrent(generation))
            return;
        if (WebViewDelegate* told = delegate())
            told->webViewDidStartLoad(*this);
        // The delegate may have begun another load meanwhile.
        if (isCurrent(generation))
            load();
    });
}

void WebView::fetchPage(const URLRequest& request) {
    const quint64 generation = m_generation;
    m_operations.append(HTTPClient::enqueueRequest(
        request, this,
        [this, generation](const HTTPResponse& response, const QByteArray& body) {
            // The page's base is the address in the response, not the one in the request.
            if (isCurrent(generation))
                start(QStringDecoder(QStringDecoder::Utf8).decode(body), response.url);
        },
        [this, generation](const Error& error) {
            if (isCurrent(generation))
                fail(error);
        }));
}

// Called only for the current load, so m_generation is this page's own number.
void WebView::start(const QString& html, const QUrl& baseURL) {
    auto page = std::make_shared<Page>();
    page->generation = m_generation;
    page->baseURL = baseURL;
    page->read(html);
    fetchSubresources(page);
}

void WebView::fetchSubresources(const std::shared_ptr<Page>& page) {
    // The callbacks share ownership of the page and keep it alive until the last one is gone. A
    // stale page still counts down but is not displayed.
    const auto fetched = [this, page] {
        if (--page->pending == 0 && isCurrent(page->generation))
            display(*page);
    };
    // Captures by reference because it is used only within this call; the callbacks inside it
    // outlive the call and copy what they need.
    const auto fetch = [&](const QUrl& url, bool picture) {
        URLRequest request;
        request.url = url;
        m_operations.append(HTTPClient::enqueueRequest(
            request, this,
            [page, url, picture, fetched](const HTTPResponse&, const QByteArray& body) {
                if (picture) {
                    // Data that is no readable image is left out but still counts as fetched, or
                    // the page would wait for it forever.
                    const QImage image = QImage::fromData(body);
                    if (!image.isNull())
                        page->pictures.insert(url, QVariant::fromValue(image));
                } else {
                    page->styleSheets.insert(url,
                                             QStringDecoder(QStringDecoder::Utf8).decode(body));
                }
                fetched();
            },
            [fetched](const Error&) { fetched(); }));
    };
    // Two stylesheets and three pictures give 6. The extra one is taken off by the last line, so
    // the count cannot reach 0 before all fetches are started, and a page without any is displayed
    // by that line.
    page->pending = int(page->styleSheetURLs.size() + page->pictureURLs.size()) + 1;
    for (const QUrl& url : page->styleSheetURLs)
        fetch(url, false);
    for (const QUrl& url : page->pictureURLs)
        fetch(url, true);
    fetched();
}

void WebView::display(const Page& page) {
    m_operations.clear();
    m_baseURL = page.baseURL;
    auto* document = static_cast<PageDocument*>(m_browser->document());
    document->clear();
    // Pictures, base URL and styles go in before setHtml, which uses them as it builds the
    // document; a default stylesheet set later would not change text already there. The page's CSS
    // comes after the view's, so it wins between equal rules.
    document->pictures = page.pictures;
    document->setBaseUrl(page.baseURL);
    document->setDefaultStyleSheet(m_defaultStyleSheet + u'\n' + page.styleSheetText());
    m_browser->setHtml(page.html);
    // Cleared before the delegate hears of it, so the delegate finds the view idle and may begin
    // another load from the call.
    m_loading = false;
    if (WebViewDelegate* told = delegate())
        told->webViewDidFinishLoad(*this);
}

// Reached only when the page itself cannot be fetched; a lost stylesheet or picture just counts
// down. The page shown before stays.
void WebView::fail(const Error& error) {
    m_operations.clear();
    m_loading = false;
    if (WebViewDelegate* told = delegate())
        told->didFailLoadWithError(*this, error);
}
