#pragma once

#include "platform/net/HTTPClient.h"
#include "platform/ui/WeakDelegate.h"
#include "platform/ui/WebViewDelegate.h"

#include <QList>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>

class QTextBrowser;

// A web page as Qt's rich text shows it: the HTML and the CSS that rich text supports; no script
// runs and no form is sent. The page's stylesheets and pictures are fetched through the HTTP
// client when their addresses are http or https (absolute, or made so by the base URL), at most
// maximumSubresources of them; nothing else is read, local files included. A picture or
// stylesheet that cannot be fetched is left out, as a browser would.
//
// Each load reports its start, then its finish (once its stylesheets and pictures are in) or its
// failure to the delegate, always from the event loop, never inside the call that began it. A
// load begun while another runs replaces it, and the replaced one reports nothing more. A tapped
// link is offered to the delegate; allowed, the view loads it.
class WebView : public QWidget {
    Q_OBJECT
public:
    static constexpr int maximumSubresources = 64;

    explicit WebView(QWidget* parent = nullptr);
    ~WebView() override;

    // Held weakly when the delegate is a QObject.
    WebViewDelegate* delegate() const;
    void setDelegate(WebViewDelegate* delegate);

    // Relative addresses of the page resolve against baseURL; with an empty one they stay
    // unresolved and load nothing.
    void loadHTMLString(const QString& html, const QUrl& baseURL);
    // Fetches the page through the HTTP client; a failed fetch is the load's failure.
    void loadRequest(const URLRequest& request);
    // Ends the running load; it reports nothing more.
    void stopLoading();
    bool isLoading() const { return m_loading; }

    // Styles of the view for every page, before the page's own.
    void setDefaultStyleSheet(const QString& css);
    QString defaultStyleSheet() const { return m_defaultStyleSheet; }

    // The page as shown.
    QTextBrowser* textBrowser() const { return m_browser; }
    QUrl baseURL() const { return m_baseURL; }

private:
    struct Page;
    void begin(const URLRequest& request, WebViewNavigationType type, std::function<void()> load);
    void fetchPage(const URLRequest& request);
    void start(const QString& html, const QUrl& baseURL);
    void fetchSubresources(const std::shared_ptr<Page>& page);
    void display(const Page& page);
    void fail(const Error& error);
    void linkTapped(const QUrl& link);
    bool isCurrent(quint64 generation) const { return m_loading && generation == m_generation; }

    QTextBrowser* m_browser;
    WeakDelegate<WebViewDelegate> m_delegate;
    QString m_defaultStyleSheet;
    QUrl m_baseURL;
    bool m_loading = false;
    quint64 m_generation = 0;
    QList<HTTPOperation> m_operations;
};
