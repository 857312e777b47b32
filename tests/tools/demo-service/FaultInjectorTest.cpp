/*
 * Checks fault injection at three levels: the injector alone, the built program as a child
 * process, and a service in this process on a manual clock. The injector's tests look at the
 * sequence it draws, the kinds and the paths. The other two send raw requests and parse the bytes
 * with Answer, because a cut or malformed answer has to be judged as it came off the wire. Where a
 * healthy answer is needed for comparison, the rate of the running service is set to 0 for that
 * request.
 */
#include "tools/demo-service/FaultInjector.h"

#include "tools/demo-service/DemoService.h"

#include "platform/net/HTTPClient.h"

#include "tests/support/ManualTimeSource.h"
#include "tests/support/TestSettings.h"
#include "tests/support/Wait.h"
#include "tests/tools/demo-service/RawConnection.h"

#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace {

using Fault = FaultInjector::Fault;

// Moves the injector on by count draws, so two sequences can be compared only when both injectors
// are fresh.
std::vector<Fault> draws(FaultInjector& injector, int count) {
    std::vector<Fault> faults;
    for (int i = 0; i < count; ++i)
        faults.push_back(injector.next());
    return faults;
}

// The parts of one answer read off the wire.
struct Answer {
    // 0 and -1 mean that no complete head, or no length, has been seen yet.
    int status = 0;
    qint64 declaredLength = -1;
    QByteArray body;

    // Can be called again and again on a growing buffer: until the blank line is in, it returns
    // the defaults. The body is everything after the first head, including the start of a further
    // answer if there is one.
    static Answer of(const QByteArray& bytes) {
        Answer answer;
        const qsizetype blank = bytes.indexOf("\r\n\r\n");
        if (!bytes.startsWith("HTTP/1.1 ") || blank < 0)
            return answer;
        // "HTTP/1.1 " is 9 characters long, so the status code takes up positions 9 to 11.
        answer.status = bytes.mid(9, 3).toInt();
        for (const QByteArray& line : bytes.left(blank).split('\n')) {
            // The name is 15 characters with its colon. Splitting at the line feed leaves a
            // carriage return at the end of the line, which trimming removes before the number is
            // read.
            if (line.toLower().startsWith("content-length:"))
                answer.declaredLength = line.mid(15).trimmed().toLongLong();
        }
        answer.body = bytes.mid(blank + 4);
        return answer;
    }
    // The status has to be tested too: with the defaults alone, an empty body of size 0 is already
    // more than the length of -1. An answer without a declared length counts as whole once its
    // head is in.
    bool isWhole() const { return status != 0 && body.size() >= declaredLength; }
    bool isJSON() const {
        QJsonParseError error;
        QJsonDocument::fromJson(body, &error);
        return error.error == QJsonParseError::NoError;
    }
};

// The program itself, started with the given arguments on a free port.
class ServiceProgram {
public:
    explicit ServiceProgram(const QStringList& arguments) {
        // Merged, so that the listening line and error messages are both found in output(),
        // whichever stream they are written to.
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(QStringLiteral(QVR_BUILD_DIR "/bin/qvr-demo-service"),
                        QStringList{"--settings", QStringLiteral(QVR_SOURCE_DIR "/config/demo.ini"),
                                    "--port", "0"} +
                            arguments);
    }
    ~ServiceProgram() {
        // The program serves until it is stopped. Waiting afterwards makes sure it has ended
        // before its QProcess is destroyed.
        m_process.kill();
        m_process.waitForFinished();
    }

    // The port it listens on, or 0 once it has ended.
    quint16 port() {
        const QRegularExpression listening(QStringLiteral("listening on http://[^:]+:(\\d+)"));
        // Goes on while unread bytes remain, so a line written just before the program ended is
        // still found. The match runs over everything gathered so far, since a line can arrive in
        // pieces.
        while (m_process.state() != QProcess::NotRunning || m_process.bytesAvailable()) {
            m_output += m_process.readAll();
            if (const auto match = listening.match(QString::fromUtf8(m_output)); match.hasMatch())
                return quint16(match.captured(1).toUInt());
            m_process.waitForReadyRead(100);
        }
        return 0;
    }
    int exitCode() {
        // The exit code means something only after the process has finished.
        m_process.waitForFinished();
        return m_process.exitCode();
    }
    // port() has already taken some of the output out of the process, so its store comes first.
    // What is read here is handed over without being stored.
    QByteArray output() { return m_output + m_process.readAll(); }

private:
    QProcess m_process;
    QByteArray m_output;
};

class FaultyService : public ::testing::Test {
protected:
    // A second call replaces the service with a new one, which lets a test start over with another
    // kind of fault.
    void start(double rate, QList<Fault> kinds = FaultInjector::allFaults) {
        DemoService::Options options;
        options.faultRate = rate;
        options.faultKinds = std::move(kinds);
        service = std::make_unique<DemoService>(TestSettings::defaults(), options);
        ASSERT_TRUE(service->listen());
    }

    // Without the token /urls.json answers 401, and no configuration document would be there to
    // compare.
    static QByteArray configurationRequest() {
        return "GET /urls.json HTTP/1.1\r\nHost: a\r\nauth_token: " +
               TestSettings::defaults().catalogueClientToken.toUtf8() + "\r\n\r\n";
    }

    // The configuration document as a healthy service answers it.
    Answer healthyAnswer() {
        // The rate is put back once the healthy answer is in, so the caller's next request fails
        // as it was set up to.
        const double rate = service->faults().rate();
        service->faults().setRate(0);
        RawConnection connection(service->port());
        connection.send(configurationRequest());
        EXPECT_TRUE(waitFor([&] { return Answer::of(connection.read()).isWhole(); }));
        service->faults().setRate(rate);
        return Answer::of(connection.read());
    }

    // Held answers wait on this clock too. As the earlier member it outlives the service.
    ManualTimeSource clock;
    std::unique_ptr<DemoService> service;
};

} // namespace

TEST(FaultInjector, FailsTheShareOfTheRateWithEveryKindAndRepeatsItsSequence) {
    constexpr int count = 20000;
    for (const double rate : {0.05, 0.3, 0.9, 1.0}) {
        SCOPED_TRACE(rate);
        FaultInjector injector(rate, 7);
        const std::vector<Fault> faults = draws(injector, count);
        std::map<Fault, int> kinds;
        for (const Fault fault : faults)
            ++kinds[fault];
        // Indexing the map adds a zero for a missing key, so this also works at rate 1.0, where no
        // draw is None.
        const int failed = count - kinds[Fault::None];
        // The tolerance leaves room for chance: at 0.05 about 1000 of the 20000 draws fail, some
        // 250 of each of the four kinds, and a share of 0.20 to 0.30 passes. The seed is fixed, so
        // a run does not differ from the one before.
        EXPECT_NEAR(double(failed) / count, rate, 0.015);
        for (const Fault kind : FaultInjector::allFaults)
            EXPECT_NEAR(double(kinds[kind]) / failed, 0.25, 0.05) << int(kind);

        FaultInjector again(rate, 7);
        EXPECT_EQ(draws(again, count), faults) << "the same seed, the same sequence";
        FaultInjector other(rate, 8);
        EXPECT_NE(draws(other, count), faults);
    }

    // Nothing fails at rate 0; a higher rate fails the answers a lower one fails, the same way.
    FaultInjector none(0, 7);
    // All three injectors share a seed and are drawn once in each round. Leaving out a draw for
    // one of them would shift its sequence against the others.
    FaultInjector some(0.2, 7);
    FaultInjector more(0.6, 7);
    int failed = 0;
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(none.next(), Fault::None);
        const Fault low = some.next();
        const Fault high = more.next();
        if (low != Fault::None)
            EXPECT_EQ(high, low) << i;
        failed += high != Fault::None;
    }
    EXPECT_GT(failed, 0);
}

TEST(FaultInjector, KeepsToTheKindsItIsGivenAndToRatesFromZeroToOne) {
    FaultInjector cuts(1, 3, {Fault::CutConnection});
    for (const Fault fault : draws(cuts, 200))
        EXPECT_EQ(fault, Fault::CutConnection);
    // A NaN that was kept would fail both comparisons below, so it has to be turned into a number
    // within the range as well.
    for (const double rate : {-1.0, 2.0, std::nan("")}) {
        FaultInjector injector(rate, 3);
        EXPECT_GE(injector.rate(), 0.0);
        EXPECT_LE(injector.rate(), 1.0);
    }
}

TEST(FaultInjector, FailsOnlyThePathsItIsAimedAt) {
    FaultInjector injector;
    // With no paths set, everything in the table but the media may fail. A list replaces that
    // default: "/epg/" alone spares "/cms/channel", and naming "/media/" exposes the media too.
    const struct {
        QStringList paths;
        const char* path;
        bool mayFail;
    } cases[] = {
        {{}, "/urls.json", true},
        {{}, "/cms/series", true},
        {{}, "/images/series/1.png", true},
        {{}, "/media/episode/manifest.mpd", false},
        {{"/epg/"}, "/epg/1700000000", true},
        {{"/epg/"}, "/cms/channel", false},
        {{"/epg/", "/media/"}, "/media/live/1/manifest.mpd", true},
    };
    for (const auto& c : cases) {
        injector.setPaths(c.paths);
        EXPECT_EQ(injector.mayFail(QString::fromLatin1(c.path)), c.mayFail)
            << c.path << " under " << c.paths.join(u',').toStdString();
    }
}

TEST(FaultInjector, HoldsAnAnswerLongerThanAClientWaits) {
    // If the hold were shorter, the answer would reach the client as a merely slow one and its
    // time out would never be tried.
    EXPECT_GT(FaultInjector::holdTime(),
              HTTPClient::kTransferDeadlineFactor * HTTPClient::defaultTimeoutInterval());
}

TEST(FaultyServiceProgram, FailsEveryAnswerAtRateOneTheSameWayForTheSameSeed) {
    // Below the range, above it, and not a number. port() returns 0 once the program has ended
    // without its listening line.
    for (const char* rate : {"-0.1", "1.5", "many"}) {
        ServiceProgram refused({"--faults", rate});
        EXPECT_EQ(refused.port(), 0) << rate;
        EXPECT_EQ(refused.exitCode(), 2);
        EXPECT_TRUE(refused.output().contains("fault rate")) << refused.output().constData();
    }

    // What each of a run's first requests got, each on a connection of its own.
    const QByteArray token =
        BuildSettings::fromFile(QStringLiteral(QVR_SOURCE_DIR "/config/demo.ini"))
            .catalogueClientToken.toUtf8();
    // Each call starts a new program, so its sequence begins at the first draw. Every request has
    // its own connection because a cut one could not carry the next.
    const auto outcomes = [&](const char* seed) {
        ServiceProgram program({"--faults", "1", "--faults-seed", seed});
        const quint16 port = program.port();
        EXPECT_NE(port, 0) << program.output().constData();
        QStringList seen;
        for (int i = 0; i < 8 && port; ++i) {
            RawConnection connection(port);
            connection.send("GET /urls.json HTTP/1.1\r\nHost: a\r\nauth_token: " + token +
                            "\r\n\r\n");
            // Not an expectation: for a held answer the second runs out, and that is the outcome
            // to record.
            waitFor([&] { return Answer::of(connection.read()).isWhole() || connection.closed(); },
                    1000);
            const Answer answer = Answer::of(connection.read());
            // Wholeness is tested before the connection, so a complete answer counts as such even
            // if the connection closed after it. The possible entries are a status, a status with
            // " broken", "cut" and "held".
            if (answer.isWhole())
                seen << QString::number(answer.status) + (answer.isJSON() ? "" : " broken");
            else
                seen << (connection.closed() ? "cut" : "held");
        }
        return seen;
    };
    const QStringList first = outcomes("3");
    ASSERT_EQ(first.size(), 8);
    // The list compares whole entries, so "200 broken" is not taken for "200".
    EXPECT_FALSE(first.contains("200")) << first.join(u',').toStdString();
    EXPECT_EQ(outcomes("3"), first);
    EXPECT_NE(outcomes("4"), first);
}

TEST_F(FaultyService, EachKindOfFaultAsItArrives) {
    const struct {
        Fault kind;
        int status;
        bool whole; // the body as long as the head says
        bool json;
        bool closed;
    } cases[] = {
        {Fault::ServerError, 500, true, true, false},
        {Fault::MalformedBody, 200, true, false, false},
        {Fault::CutConnection, 200, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.kind));
        // Rate 1 with a single kind leaves no doubt which fault the next answer gets.
        start(1, {c.kind});
        const Answer healthy = healthyAnswer();
        ASSERT_EQ(healthy.status, 200);
        ASSERT_TRUE(healthy.isJSON());
        RawConnection connection(service->port());
        connection.send(configurationRequest());
        ASSERT_TRUE(connection.waitForAnswer());
        // A connection meant to stay open gives no signal to wait for, so the loop runs for a
        // moment in which a wrong close would show.
        if (c.closed)
            EXPECT_TRUE(connection.waitUntilClosed());
        else
            spinEventLoop(50);
        const Answer answer = Answer::of(connection.read());
        EXPECT_EQ(answer.status, c.status);
        // Compared for equality, as isWhole() would also accept more bytes than declared.
        EXPECT_EQ(answer.body.size() == answer.declaredLength, c.whole);
        EXPECT_EQ(answer.isJSON(), c.json);
        EXPECT_EQ(connection.closed(), c.closed);
        if (c.kind != Fault::ServerError) {
            EXPECT_FALSE(answer.body.isEmpty());
            // The last byte of a malformed body may differ from the real one, so it is left out. A
            // cut body has to be the beginning of the real one in full.
            EXPECT_TRUE(healthy.body.startsWith(answer.body.chopped(c.whole ? 1 : 0)))
                << "a part of the real answer";
        }
    }
}

TEST_F(FaultyService, ADelayedAnswerComesAfterTheClientsTimeOutWhileOthersAreServed) {
    start(1, {Fault::Delay});
    RawConnection held(service->port());
    held.send(configurationRequest());
    // send() has already let the service read the first request, which keeps the delay it drew.
    // The new rate counts for the requests that follow.
    service->faults().setRate(0);

    // Past the connection's idle time and almost to the end of the hold: nothing yet, and the
    // service answers another connection meanwhile.
    clock.advance(FaultInjector::holdTime() - 1);
    RawConnection other(service->port());
    other.send(configurationRequest());
    ASSERT_TRUE(other.waitForAnswer());
    EXPECT_EQ(other.status(), 200);
    // One step before the end of the hold, not even a head has been sent.
    EXPECT_TRUE(held.read().isEmpty());
    EXPECT_FALSE(held.closed());

    clock.advance(1);
    ASSERT_TRUE(waitFor([&] { return Answer::of(held.read()).isWhole(); }));
    // Compares the raw bytes, head included, with an answer that was never held.
    EXPECT_EQ(held.read(), other.read()) << "the answer as it was made";

    // A client that gave up before: the held answer goes with its connection.
    service->faults().setRate(1);
    auto leaving = std::make_unique<RawConnection>(service->port());
    leaving->send(configurationRequest());
    leaving.reset();
    // Gives the service time to notice the closed connection before the clock reaches the end of
    // the hold.
    spinEventLoop(30);
    clock.advance(FaultInjector::holdTime());
    service->faults().setRate(0);
    // The service still answers after the hold has run out for a connection that is gone.
    EXPECT_EQ(healthyAnswer().status, 200);
}

TEST_F(FaultyService, FaultsStopAtRateZeroAndNeverTouchTheMediaStreams) {
    start(1);
    RawConnection media(service->port());
    media.send("GET /media/episode/manifest.mpd HTTP/1.1\r\nHost: a\r\n\r\n");
    ASSERT_TRUE(media.waitForAnswer());
    // An injected server error would be a 500, so the 503 and its text show that the media route
    // itself answered.
    EXPECT_EQ(media.status(), 503) << "the service's own answer without media";
    EXPECT_TRUE(media.read().contains("The demo media is missing"));

    service->faults().setRate(0);
    const Answer healthy = healthyAnswer();
    RawConnection connection(service->port());
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        // read() holds everything since the connection was opened. The size before the request
        // marks where the new answer starts.
        const qsizetype before = connection.read().size();
        connection.send(configurationRequest());
        ASSERT_TRUE(
            waitFor([&] { return connection.read().size() - before >= healthy.body.size(); }));
        const Answer answer = Answer::of(connection.read().mid(before));
        EXPECT_EQ(answer.status, 200);
        EXPECT_EQ(answer.body, healthy.body);
    }
}
