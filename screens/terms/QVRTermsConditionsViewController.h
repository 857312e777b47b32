#pragma once

#include "platform/net/HTTPClient.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Button.h"
#include "platform/ui/WebView.h"
#include "platform/ui/WebViewDelegate.h"
#include "screens/views/QVRBaseViewController.h"

#include <QByteArray>
#include <QPointer>

#include <functional>

// The service's terms and conditions on the first start: the page is fetched (answering the
// host's Basic challenge with the terms credential of the settings), cut down to its stylesheet
// links and content blocks, shown, and accepted once. Accepting is stored, so later starts skip
// the screen; then the screen dismisses itself and runs the block its presenter gave it.
class QVRTermsConditionsViewController : public QVRBaseViewController, public WebViewDelegate {
    Q_OBJECT
public:
    using DismissBlock = std::function<void()>;

    static inline const QString acceptedTermsKey = QStringLiteral("user_accepted_termsconditions");
    // The content blocks of the page: divs of exactly this class.
    static inline const QString contentBlockClass = QStringLiteral("cfct-module kzo-html");

    explicit QVRTermsConditionsViewController(QObject* parent = nullptr);
    ~QVRTermsConditionsViewController() override;

    // Set before the user can accept; runs once the screen has gone after acceptance.
    void showTermsConditionsScreen(DismissBlock block);
    const DismissBlock& termsConditionsDismissBlock() const { return m_dismissBlock; }

    void viewDidLoad() override;
    void willRotateToInterfaceOrientation(InterfaceOrientation orientation,
                                          double duration) override;

    // A fresh configuration, then the page, whatever the configuration's fetch gave.
    void loadSettings();
    void loadWebViewContent();
    // The refresh button's action.
    void reloadData();
    // The accept button's action.
    void acceptButtonTapped();

    // The page's request.
    void didReceiveAuthenticationChallenge(URLAuthenticationChallenge& challenge);
    void didReceiveData(const QByteArray& data);
    void connectionDidFinishLoading();
    void didFailWithError(const Error& error);

    bool shouldStartLoadWithRequest(WebView& webView, const URLRequest& request,
                                    WebViewNavigationType navigationType) override;
    void webViewDidStartLoad(WebView& webView) override;
    void webViewDidFinishLoad(WebView& webView) override;
    void didFailLoadWithError(WebView& webView, const Error& error) override;

    // The stylesheet links of the head and the content blocks of the body, in document order,
    // with every "&amp;" made "&"; a null text with the parser's error when the text does not
    // parse (empty or null).
    static QString assembledPage(const QString& text, Error* error);
    // Whether the terms credential answers a challenge on a load of termsURL: the first one of the
    // load, from the terms host and port over the terms scheme, for Basic.
    static bool mayAnswerChallenge(const URLAuthenticationChallenge& challenge,
                                   const QUrl& termsURL);
    // The page shown when the web view cannot show the terms; the error's text escaped.
    static QString errorPageHTML(const Error& error);

    ActivityIndicator* activityIndicator() const { return m_activityIndicator; }
    WebView* webView() const { return m_webView; }
    Button* acceptButton() const { return m_acceptButton; }
    Button* refreshButton() const { return m_refreshButton; }
    // The bytes of the running load; null until its first bytes arrive.
    const QByteArray& responseData() const { return m_responseData; }

protected:
    QWidget* loadView() override;

private:
    void showFailure(const Error& error);
    void placeSubviews();

    DismissBlock m_dismissBlock;
    QPointer<ActivityIndicator> m_activityIndicator;
    QPointer<WebView> m_webView;
    QPointer<Button> m_acceptButton;
    QPointer<Button> m_refreshButton;
    QByteArray m_responseData;
    HTTPOperation m_connection;
    bool m_accepted = false;
};
