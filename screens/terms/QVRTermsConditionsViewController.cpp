/*
 * Fetches the terms page, reduces it to the parts worth showing and records the user's acceptance.
 * Loading the view starts a chain: configuration fetch, page request, collected bytes, assembled
 * page, web view. Accept appears when the web view finishes a load; a failed request or unparsable
 * text shows the refresh button instead, which validates the settings and requests the page again.
 * Both buttons share one place on the screen, and the response bytes belong to a single request at
 * a time.
 */
#include "screens/terms/QVRTermsConditionsViewController.h"

#include "core/config/QVRSettingsManager.h"
#include "core/ui/UIColorQVR.h"
#include "core/ui/UIFontQVR.h"
#include "platform/foundation/Application.h"
#include "platform/foundation/BuildSettings.h"
#include "platform/foundation/LocalizedString.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/AnchorLayout.h"
#include "platform/ui/Images.h"
#include "screens/terms/HTMLParser.h"
#include "screens/views/QVRBackgroundPattern.h"
#include "screens/views/QVRPrimaryButton.h"

#include <QStringDecoder>
#include <QTextBrowser>

namespace {

using Attribute = LayoutAttribute;

// The page column: half the view's width and 240 points more, so lines stay readable in both
// orientations; the buttons sit under it.
constexpr double pageWidthShare = 0.5;
// Added after the share: a view 768 points wide gives a column of 0.5 * 768 + 240 = 624, and one
// of 1024 gives 752.
constexpr double pageWidthExtra = 240;
constexpr double pageTop = 40;
// Must hold the button row: the buttons end 40 points above the bottom edge, which leaves 72 for
// their height and the space over them.
constexpr double pageBottomGap = 112;
constexpr double buttonBottomGap = 40;
constexpr double pageMargin = 24;

// For pages that bring no styles of their own: the app's text on its dark ground.
const QString pageStyle =
    QStringLiteral("body { color: #CCCCCC; font-family: 'Open Sans'; font-size: 15px; }"
                   "h1, h2, h3 { color: #FFFFFF; font-weight: 600; }"
                   "a { color: #E90800; }");

QString text(const char* key) {
    return LocalizedString(QString::fromLatin1(key));
}

// Ties an attribute of the item to the same attribute of the other widget, shifted by the
// constant. A negative constant on Bottom moves the item up.
LayoutConstraintPtr pin(QWidget* item, Attribute attribute, QWidget* to, double constant = 0) {
    return LayoutConstraint::constraintWithItem(item, attribute, to, attribute, 1.0, constant);
}

Button* makeRefreshButton(QWidget* parent) {
    auto* button = new Button(parent);
    button->setObjectName(QStringLiteral("refreshButton"));
    button->setFont(UIFontQVR::fontWithName(QStringLiteral("MyriadPro-Semibold"), 16));
    button->setTitleColor(UIColorQVR::tabBarSelectedTextColor());
    button->setImage(Images::imageNamed(QStringLiteral("btn_refresh")));
    button->setImage(Images::imageNamed(QStringLiteral("btn_refresh_pressed")),
                     ControlState::Highlighted);
    return button;
}

// Null when the bytes are no UTF-8, as a strict decoder answers.
QString decodedText(const QByteArray& bytes) {
    if (bytes.isNull())
        return {};
    // Stateless, so a sequence cut off at the end of the bytes counts as an error instead of being
    // kept for a next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode() converts only when its result becomes a QString, so this has to come before
    // hasError() is asked.
    const QString text = decoder.decode(bytes);
    return decoder.hasError() ? QString() : text;
}

// The whole attribute value has to be equal: a div with one more class beside the wanted ones is
// left out. A node without the attribute gives a null string, which does not equal the non-empty
// values used here.
void append(QString& page, const std::vector<HTMLNode>& nodes, const QString& attribute,
            const QString& value) {
    for (const HTMLNode& node : nodes) {
        if (node.getAttributeNamed(attribute) == value)
            page += node.rawContents();
    }
}

} // namespace

QVRTermsConditionsViewController::QVRTermsConditionsViewController(QObject* parent)
    : QVRBaseViewController(parent) {}

QVRTermsConditionsViewController::~QVRTermsConditionsViewController() {
    // The request's callbacks use this object, so the request is cancelled with it.
    m_connection.cancel();
}

void QVRTermsConditionsViewController::showTermsConditionsScreen(DismissBlock block) {
    m_dismissBlock = std::move(block);
}

QWidget* QVRTermsConditionsViewController::loadView() {
    auto* screen = new View;
    View::setTintColor(screen, UIColorQVR::QVRSignupLinkColor());

    auto* page = new WebView(screen);
    page->setObjectName(QStringLiteral("webView"));
    page->setAccessibleName(text("terms_title"));
    page->setDefaultStyleSheet(pageStyle);
    page->textBrowser()->setFont(UIFontQVR::systemFontOfSize(15));
    // Room between a page's own background and its text.
    page->textBrowser()->document()->setDocumentMargin(pageMargin);
    m_webView = page;

    auto* spinner = new ActivityIndicator(screen);
    spinner->setObjectName(QStringLiteral("activityIndicator"));
    spinner->setStyle(ActivityIndicator::Style::Large);
    spinner->setColor(UIColorQVR::tabBarSelectedTextColor());
    spinner->setAccessibleName(text("loading"));
    // Spins from the start: the page is fetched before the web view has anything to load.
    spinner->startAnimating();
    m_activityIndicator = spinner;

    auto* accept = new QVRPrimaryButton(screen);
    accept->setObjectName(QStringLiteral("acceptButton"));
    // Hidden until there is a page to accept; webViewDidFinishLoad shows it.
    accept->hide();
    connect(accept, &Button::tapped, this, [this] { acceptButtonTapped(); });
    m_acceptButton = accept;

    Button* refresh = makeRefreshButton(screen);
    refresh->hide();
    connect(refresh, &Button::tapped, this, [this] { reloadData(); });
    m_refreshButton = refresh;

    QWidget::setTabOrder(page, accept);
    QWidget::setTabOrder(accept, refresh);
    return screen;
}

void QVRTermsConditionsViewController::placeSubviews() {
    QWidget* screen = view();
    AnchorLayout* layout = AnchorLayout::forView(screen);
    if (!layout)
        return;
    layout->addConstraints({
        pin(m_webView, Attribute::CenterX, screen),
        LayoutConstraint::constraintWithItem(m_webView, Attribute::Width, screen, Attribute::Width,
                                             pageWidthShare, pageWidthExtra),
        pin(m_webView, Attribute::Top, screen, pageTop),
        pin(m_webView, Attribute::Bottom, screen, -pageBottomGap),
        pin(m_activityIndicator, Attribute::CenterX, m_webView),
        pin(m_activityIndicator, Attribute::CenterY, m_webView),
    });
    // Both buttons get the same frame. This works because showing one goes with hiding the other,
    // in showFailure and webViewDidFinishLoad.
    for (Button* button : {m_acceptButton.data(), m_refreshButton.data()}) {
        layout->addConstraints({
            pin(button, Attribute::CenterX, screen),
            pin(button, Attribute::Bottom, screen, -buttonBottomGap),
            LayoutConstraint::constraintWithItem(button, Attribute::Width,
                                                 QVRPrimaryButton::buttonSize.width()),
            LayoutConstraint::constraintWithItem(button, Attribute::Height,
                                                 QVRPrimaryButton::buttonSize.height()),
        });
    }
}

void QVRTermsConditionsViewController::viewDidLoad() {
    QVRBaseViewController::viewDidLoad();
    setScreenName(QStringLiteral("T&C Screen"));
    placeSubviews();
    m_refreshButton->setTitle(text("refresh"));
    // Until a load finishes the button takes neither the mouse nor keyboard focus.
    // webViewDidFinishLoad lifts both, so the two places must be changed together.
    m_acceptButton->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    m_acceptButton->setFocusPolicy(Qt::NoFocus);
    m_acceptButton->setTitle(text("accept"));
    QVRBackgroundPattern::setMainBackground(view(), statusBarOrientation());
    // The delegate is set before the loading starts, so that no web view event is missed.
    m_webView->setDelegate(this);
    loadSettings();
}

void QVRTermsConditionsViewController::willRotateToInterfaceOrientation(
    InterfaceOrientation orientation, double duration) {
    QVRBaseViewController::willRotateToInterfaceOrientation(orientation, duration);
    QVRBackgroundPattern::setMainBackground(view(), orientation);
}

void QVRTermsConditionsViewController::loadSettings() {
    const QPointer<QVRTermsConditionsViewController> screen = this;
    // One continuation serves both outcomes: after a failed fetch the page is still requested,
    // from the address the settings manager then holds. The guarded pointer covers a screen that
    // has gone in the meantime.
    const auto then = [screen] {
        if (screen)
            screen->loadWebViewContent();
    };
    QVRSettingsManager::sharedInstance()->loadSettingsOnSuccess(then,
                                                                [then](const Error&) { then(); });
}

void QVRTermsConditionsViewController::loadWebViewContent() {
    // A refresh may come while an earlier request is still running; cancelling it keeps two
    // answers from mixing in m_responseData.
    m_connection.cancel();
    // Every load reads its own bytes only.
    m_responseData = QByteArray();
    URLRequest request;
    request.url = QUrl(QVRSettingsManager::sharedInstance()->termsConditionsURL());
    request.timeoutInterval = HTTPClient::defaultTimeoutInterval();
    m_connection = HTTPClient::enqueueRequest(
        request, this,
        [this](const HTTPResponse&, const QByteArray& body) {
            // An empty body leaves m_responseData null. That decodes to a null text, the parser
            // reports its error, and the user gets the refresh button rather than a blank page.
            if (!body.isEmpty())
                didReceiveData(body);
            connectionDidFinishLoading();
        },
        [this](const Error& error) { didFailWithError(error); },
        [this](URLAuthenticationChallenge& challenge) {
            didReceiveAuthenticationChallenge(challenge);
        });
}

bool QVRTermsConditionsViewController::mayAnswerChallenge(
    const URLAuthenticationChallenge& challenge, const QUrl& termsURL) {
    const URLProtectionSpace& space = challenge.protectionSpace();
    const QString scheme = termsURL.scheme().toLower();
    const int defaultPort = scheme == QLatin1String("https")  ? 443
                            : scheme == QLatin1String("http") ? 80
                                                              : -1;
    // A credential the host has refused once is not sent again in the same load. The host must not
    // be empty, so a missing terms address cannot match a challenge that has no host either.
    // Scheme and host compare without regard to case.
    return challenge.previousFailureCount() == 0 && !termsURL.host().isEmpty() &&
           space.authenticationMethod == URLProtectionSpace::BasicAuthenticationMethod &&
           space.protocol.compare(scheme, Qt::CaseInsensitive) == 0 &&
           space.host.compare(termsURL.host(), Qt::CaseInsensitive) == 0 &&
           space.port == termsURL.port(defaultPort);
}

void QVRTermsConditionsViewController::didReceiveAuthenticationChallenge(
    URLAuthenticationChallenge& challenge) {
    // Anything else stays unanswered, and the load fails with the host's refusal.
    if (!mayAnswerChallenge(challenge,
                            QUrl(QVRSettingsManager::sharedInstance()->termsConditionsURL())))
        return;
    const BuildSettings& settings = BuildSettings::current();
    // Without a configured user the challenge is left unanswered, just like one that does not
    // match.
    if (settings.termsUser.isEmpty())
        return;
    challenge.useCredential(settings.termsUser, settings.termsPassword);
}

void QVRTermsConditionsViewController::didReceiveData(const QByteArray& data) {
    // An empty but non-null start keeps "nothing has arrived" apart from "something arrived",
    // since the null state is what callers of responseData() can test.
    if (m_responseData.isNull())
        m_responseData = QByteArray("");
    m_responseData.append(data);
}

// Builds the page from the serialised elements alone; scripts, menus and other markup outside the
// chosen elements are dropped. Stylesheet links go in front of the content they style.
QString QVRTermsConditionsViewController::assembledPage(const QString& text, Error* error) {
    Error parseError;
    const HTMLParser parser(text, &parseError);
    if (error)
        *error = parseError;
    if (!parseError.isNull())
        return {};
    // Starts non-null, so a text that parses but holds no matching element gives an empty page
    // without an error, whereas a null result goes with an error.
    QString page = QStringLiteral("");
    append(page, parser.head().findChildTags(QStringLiteral("link")), QStringLiteral("rel"),
           QStringLiteral("stylesheet"));
    append(page, parser.body().findChildTags(QStringLiteral("div")), QStringLiteral("class"),
           contentBlockClass);
    // The serialiser writes an ampersand in an attribute as an entity, so the address
    // "a.css?x=1&y=2" arrives here as "a.css?x=1&amp;y=2" and is turned back. The replacement
    // covers the whole page, texts included.
    return page.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
}

void QVRTermsConditionsViewController::connectionDidFinishLoading() {
    Error error;
    // Bytes that are not valid UTF-8 come out as a null text and so take the same error path as an
    // empty answer.
    const QString page = assembledPage(decodedText(m_responseData), &error);
    if (!error.isNull()) {
        showFailure(error);
        return;
    }
    m_webView->loadHTMLString(page, QUrl());
}

void QVRTermsConditionsViewController::didFailWithError(const Error& error) {
    showFailure(error);
}

// The common end of a failed request and an unparsable answer. The refresh button is enabled as
// well as shown, because reloadData disabled it if this load was a retry.
void QVRTermsConditionsViewController::showFailure(const Error& error) {
    m_acceptButton->hide();
    m_refreshButton->show();
    m_refreshButton->setEnabled(true);
    // Nothing loads any more.
    m_activityIndicator->stopAnimating();
    didDataLoadingFailWithError(error, false);
}

bool QVRTermsConditionsViewController::shouldStartLoadWithRequest(
    WebView&, const URLRequest& request, WebViewNavigationType navigationType) {
    // Loads not caused by a tapped link must pass, among them the assembled page itself. A tapped
    // link is handed to the application and refused here, so the web view keeps showing the terms.
    if (navigationType != WebViewNavigationType::LinkClicked)
        return true;
    // Web and mail addresses only; the terms stay as they are.
    Application::openURL(request.url);
    return false;
}

void QVRTermsConditionsViewController::webViewDidStartLoad(WebView&) {
    // The spinner already runs during the request; this covers the web view's own loading,
    // including the page loaded after a failure.
    m_activityIndicator->startAnimating();
}

void QVRTermsConditionsViewController::webViewDidFinishLoad(WebView&) {
    m_acceptButton->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    m_acceptButton->setFocusPolicy(Qt::StrongFocus);
    m_activityIndicator->stopAnimating();
    m_acceptButton->show();
    m_refreshButton->hide();
    // Hidden, but enabled again after a retry, so it can be tapped if it is shown later.
    m_refreshButton->setEnabled(true);
    didDataLoadingFailWithError(Error(), false);
}

QString QVRTermsConditionsViewController::errorPageHTML(const Error& error) {
    return QStringLiteral("<html><center><font size=+5 color='red'>An error occurred:<br>%1"
                          "</font></center></html>")
        .arg(error.localizedDescription().toHtmlEscaped());
}

void QVRTermsConditionsViewController::didFailLoadWithError(WebView& webView, const Error& error) {
    m_activityIndicator->stopAnimating();
    webView.loadHTMLString(errorPageHTML(error), QUrl());
}

void QVRTermsConditionsViewController::reloadData() {
    // Disabled while the validation runs, so that a second tap cannot start another. If validation
    // succeeds the button stays disabled while the page is requested, and showFailure or
    // webViewDidFinishLoad enables it again.
    m_refreshButton->setEnabled(false);
    m_activityIndicator->startAnimating();
    const QPointer<QVRTermsConditionsViewController> screen = this;
    QVRSettingsManager::validateSettingsWithSuccessBlock(
        [screen] {
            if (screen)
                screen->loadWebViewContent();
        },
        [screen](const Error&) {
            if (!screen)
                return;
            // No page request follows a failed validation, so the button and spinner are reset
            // here; otherwise the user could not try again.
            screen->m_refreshButton->setEnabled(true);
            screen->m_activityIndicator->stopAnimating();
        });
}

void QVRTermsConditionsViewController::acceptButtonTapped() {
    // Once: a second tap while the screen goes would run the block again.
    if (m_accepted)
        return;
    m_accepted = true;
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    // Stored before the dismissal, so the presenter's block already finds the acceptance in the
    // defaults.
    defaults.setObject(true, acceptedTermsKey);
    defaults.synchronize();
    // The presentation may delete the screen after its dismissal: the block is kept here.
    dismissViewController(false, [block = m_dismissBlock] {
        if (block)
            block();
    });
}
