/*
 * Serves a terms page behind HTTP Basic authentication, and a stylesheet and a contact page
 * without it. The terms handler checks the request's credential against the settings first and
 * answers with either a challenge or the page, whose links are built from the service's base URL.
 * The bodies are fixed text apart from that URL.
 */
#include "tools/demo-service/TermsRoutes.h"

#include "tools/demo-service/DemoService.h"

namespace TermsRoutes {

namespace {

// A page shaped like the broadcaster's: the app keeps the stylesheet links of the head and the
// content blocks of class "cfct-module kzo-html", and drops the site's frame around them.
QByteArray termsPage(const QString& base) {
    // One arg() call fills every %1, so the text must not contain another percent sign followed by
    // a digit. One content block is nested inside another, and one carries the extra class
    // "highlighted"; keep both when editing, as they are the irregular cases among otherwise plain
    // blocks.
    return QStringLiteral(R"(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<title>Terms &amp; Conditions</title>
<link rel="stylesheet" href="%1/terms/style.css">
<link rel="icon" href="%1/terms/favicon.png">
</head>
<body>
<div class="site-header"><a href="%1/">QVR Play</a> <span>Menu</span></div>
<div class="cfct-module kzo-html">
<h1>Terms &amp; Conditions of QVR Play</h1>
<p>These terms apply to the QVR Play tablet application and to every programme you watch in it.
By accepting them you agree to use the service for private, non-commercial viewing only.</p>
</div>
<div class="cfct-module kzo-html">
<h2>1. Your account &amp; subscription</h2>
<p>Live channels and some episodes need an account with a running subscription. Keep your
password to yourself; you are responsible for what is done with your account.</p>
<div class="cfct-module kzo-html">
<p>A subscription renews at the end of each period until you cancel it in your account settings.</p>
</div>
</div>
<div class="cfct-module kzo-html">
<h2>2. Content, advertising &amp; availability</h2>
<p>Programmes are available for the period shown with each episode. Live channels carry
advertising breaks. Subtitles and audio languages depend on the programme.</p>
</div>
<div class="cfct-module kzo-html highlighted">
<p>This box belongs to the site's own layout and is not part of the terms.</p>
</div>
<div class="cfct-module kzo-html">
<h2>3. Privacy</h2>
<p>The application reports which screens you open and when playback starts and stops, so that
we can improve the service. Read more on our
<a href="%1/contacts?topic=privacy&amp;lang=en" title="Privacy &amp; cookies">privacy page</a>.</p>
</div>
<div class="site-footer">&copy; QVR Play</div>
</body>
</html>
)")
        .arg(base)
        .toUtf8();
}

const QByteArray stylesheet =
    R"(body { background-color: #17181A; color: #CCCCCC; font-family: "Open Sans"; }
h1 { color: #FFFFFF; font-size: 22px; }
h2 { color: #FFFFFF; font-size: 18px; }
p { font-size: 15px; }
a { color: #E90800; }
)";

QByteArray contactsPage() {
    return R"(<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8"><title>Contact us</title></head>
<body><h1>Contact QVR Play</h1>
<p>Questions about your subscription or the app: write to
<a href="mailto:support@example.com">support@example.com</a>.</p>
<p>Customer service is open every day from 8:00 to 22:00.</p>
</body></html>
)";
}

// Builds the complete header value a client has to send and compares it as a whole. For user "a"
// and password "b" that is "Basic YTpi", the Base64 form of "a:b".
bool hasTermsCredential(const DemoService& service, const QHttpServerRequest& request) {
    const BuildSettings& settings = service.settings();
    // Without a configured user no request passes, not even one sending an empty name and
    // password. An empty password with a user set is still a usable credential.
    if (settings.termsUser.isEmpty())
        return false;
    const QByteArray expected =
        "Basic " + (settings.termsUser + u':' + settings.termsPassword).toUtf8().toBase64();
    return DemoService::constantTimeEquals(request.value("Authorization"), expected);
}

QHttpServerResponse challenge() {
    QHttpServerResponse response("text/html; charset=utf-8",
                                 "<html><body>Authorization required</body></html>",
                                 QHttpServerResponder::StatusCode::Unauthorized);
    // A 401 answer names its scheme in this header; clients that wait for a challenge before
    // sending credentials depend on it.
    response.setHeader("WWW-Authenticate", R"(Basic realm="QVR terms")");
    return response;
}

} // namespace

// The terms handler keeps a reference to the service and reads settings and base URL on each
// request, so the service must outlive its routes.
void install(DemoService& service) {
    service.server().route(QStringLiteral("/terms"), QHttpServerRequest::Method::Get,
                           [&service](const QHttpServerRequest& request) {
                               if (!hasTermsCredential(service, request))
                                   return challenge();
                               return QHttpServerResponse("text/html; charset=utf-8",
                                                          termsPage(service.baseURL()));
                           });
    // A client fetches the stylesheet in a request of its own, which needs no credential here.
    service.server().route(QStringLiteral("/terms/style.css"), QHttpServerRequest::Method::Get,
                           [] { return QHttpServerResponse("text/css", stylesheet); });
    // The handler takes no request, so the query that the terms page puts on its link has no
    // effect on the answer.
    service.server().route(QStringLiteral("/contacts"), QHttpServerRequest::Method::Get, [] {
        return QHttpServerResponse("text/html; charset=utf-8", contactsPage());
    });
}

} // namespace TermsRoutes
