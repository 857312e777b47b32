/*
 * Turns the WWW-Authenticate headers of a response into one challenge that a caller can answer
 * with a user and password. The reader splits each header value into schemes with their realms,
 * and fromResponse() gathers them in header order, prefers Basic and otherwise takes the first.
 * The chosen scheme and realm join the URL's host, protocol and port in the protection space.
 */
#include "platform/net/URLAuthenticationChallenge.h"

namespace {

struct Challenge {
    QString scheme;
    QString realm;
};

// Leaves out '=', ',', the quote and white space, which is what ends a token in read().
bool isTokenChar(QChar c) {
    return c.isLetterOrNumber() || QStringLiteral("!#$%&'*+-.^_`|~").contains(c);
}

// Reads "Scheme param=value, param="quoted", Other ..." (RFC 9110 section 11.6.1) far enough to
// tell the schemes and their realms apart; a token68 after a scheme is skipped.
class ChallengeReader {
public:
    explicit ChallengeReader(const QString& text)
        : m_text(text) {}

    // Schemes and parameters both start with a token; an '=' after it marks a parameter, which
    // belongs to the last scheme found. In 'Digest realm="a", Basic realm="b"' the comma before
    // Basic thus starts a second challenge.
    QList<Challenge> read() {
        QList<Challenge> found;
        while (skipSeparators()) {
            const QString token = readToken();
            if (token.isEmpty()) {
                ++m_at; // not a token: step over it
                continue;
            }
            skipSpaces();
            if (peek() == u'=' && !found.isEmpty()) {
                ++m_at;
                skipSpaces();
                const QString value = peek() == u'"' ? readQuoted() : readToken();
                if (token.compare(QStringLiteral("realm"), Qt::CaseInsensitive) == 0)
                    found.last().realm = value;
                continue;
            }
            found.append({token, {}});
            skipToken68();
        }
        return found;
    }

private:
    // Gives a null character past the end, which equals none of the characters it is compared
    // with.
    QChar peek() const { return m_at < m_text.size() ? m_text.at(m_at) : QChar(); }
    void skipSpaces() {
        while (m_at < m_text.size() && m_text.at(m_at).isSpace())
            ++m_at;
    }
    bool skipSeparators() {
        while (m_at < m_text.size() && (m_text.at(m_at).isSpace() || m_text.at(m_at) == u','))
            ++m_at;
        return m_at < m_text.size();
    }
    QString readToken() {
        const qsizetype start = m_at;
        while (m_at < m_text.size() && isTokenChar(m_text.at(m_at)))
            ++m_at;
        return m_text.mid(start, m_at - start);
    }
    // A backslash is dropped and the character after it taken literally, so an escaped quote does
    // not end the value. Without a closing quote the rest of the text is the value, and m_at ends
    // one past the size; hence the bounds tests use < rather than !=.
    QString readQuoted() {
        QString value;
        ++m_at; // the opening quote
        while (m_at < m_text.size() && m_text.at(m_at) != u'"') {
            if (m_text.at(m_at) == u'\\' && m_at + 1 < m_text.size())
                ++m_at;
            value += m_text.at(m_at++);
        }
        ++m_at; // the closing quote
        return value;
    }
    // "Negotiate abc123==": a blob that is no parameter; anything else is read as parameters.
    void skipToken68() {
        const qsizetype start = m_at;
        while (m_at < m_text.size() &&
               (m_text.at(m_at).isLetterOrNumber() || QStringLiteral("-._~+/").contains(peek())))
            ++m_at;
        if (m_at == start)
            return;
        while (peek() == u'=')
            ++m_at;
        skipSpaces();
        if (m_at >= m_text.size() || peek() == u',')
            return;
        // More text follows, so this was a parameter or another scheme: for 'realm="x"' the scan
        // stops at the quote, and going back lets read() see the name again.
        m_at = start;
    }

    // A reference, so the text must outlive the reader; fromResponse() finishes reading within the
    // expression that makes the temporary string.
    const QString& m_text;
    qsizetype m_at = 0;
};

} // namespace

URLAuthenticationChallenge::URLAuthenticationChallenge(URLProtectionSpace space,
                                                       int previousFailureCount)
    : m_space(std::move(space))
    , m_previousFailureCount(previousFailureCount) {}

URLAuthenticationChallenge
URLAuthenticationChallenge::fromResponse(const QUrl& url,
                                         const QList<QPair<QByteArray, QByteArray>>& headers,
                                         int previousFailureCount) {
    QList<Challenge> offered;
    for (const auto& [name, value] : headers) {
        if (name.compare("WWW-Authenticate", Qt::CaseInsensitive) == 0)
            offered += ChallengeReader(QString::fromLatin1(value)).read();
    }
    // With no challenge offered this is a default Challenge, leaving scheme and realm empty.
    Challenge chosen = offered.value(0);
    for (const Challenge& challenge : offered) {
        if (challenge.scheme.compare(URLProtectionSpace::BasicAuthenticationMethod,
                                     Qt::CaseInsensitive) == 0) {
            chosen = challenge;
            break;
        }
    }
    URLProtectionSpace space;
    space.host = url.host();
    space.protocol = url.scheme();
    const int defaultPort = space.protocol == QLatin1String("https")  ? 443
                            : space.protocol == QLatin1String("http") ? 80
                                                                      : -1;
    // A port written in the URL wins over the default; a protocol other than http and https
    // without one gives -1.
    space.port = url.port(defaultPort);
    space.realm = chosen.realm;
    // Takes the constant's spelling for Basic whatever case the server used; other schemes stay as
    // sent.
    space.authenticationMethod =
        chosen.scheme.compare(URLProtectionSpace::BasicAuthenticationMethod, Qt::CaseInsensitive) ==
                0
            ? URLProtectionSpace::BasicAuthenticationMethod
            : chosen.scheme;
    return URLAuthenticationChallenge(std::move(space), previousFailureCount);
}

void URLAuthenticationChallenge::useCredential(const QString& user, const QString& password) {
    m_answered = true;
    m_user = user;
    m_password = password;
}
