// Figures of the manifest reader on the largest manifests its limits let through, and on hostile
// ones it refuses: how long one read takes (beside a frame's 16.7 ms: the player reads on a
// worker) and how far it raises the resident memory.

#include "bench/PeakMemory.h"
#include "platform/media/DashManifest.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kRuns = 5;
// 2026-01-01T00:00:00Z
constexpr double kNow = 1767225600.0;
const QUrl kURL(QStringLiteral("http://media.test/live/manifest.mpd"));

struct Figures {
    double seconds = 0;
    qint64 peak = -1;
    bool read = false;
};

// Speed and memory are measured in separate reads, so that tracking the peak can't slow the timed
// ones. The result kept in `read` is that of the last timed run.
Figures measure(const QByteArray& xml) {
    Figures figures;
    std::vector<double> times;
    for (int i = 0; i < kRuns; ++i) {
        QElapsedTimer timer;
        timer.start();
        Error error;
        // The manifest is a temporary that dies at the end of this statement, so the time covers
        // freeing it as well as reading it.
        figures.read = DashManifest::read(xml, kURL, kNow, &error).has_value();
        times.push_back(double(timer.nsecsElapsed()) / 1e9);
    }
    std::sort(times.begin(), times.end());
    figures.seconds = times[times.size() / 2];
    figures.peak = PeakMemory::during([&] {
        Error error;
        return DashManifest::read(xml, kURL, kNow, &error);
    });
    return figures;
}

// A live manifest whose time-shift buffer reaches back a year, with 1 s segments.
QByteArray yearLongWindow(int sets, int representations, bool timeline) {
    // Both forms describe 1 s segments, as the timescale defaults to 1. In the timeline a single S
    // element with r="-1" repeats to the end of the period, so a few bytes stand for about 31.5
    // million segments a year.
    const QString segments =
        timeline
            ? QStringLiteral(R"(<SegmentTemplate media="$RepresentationID$/$Time$.m4s">)"
                             R"(<SegmentTimeline><S t="0" d="1" r="-1"/></SegmentTimeline>)"
                             R"(</SegmentTemplate>)")
            : QStringLiteral(
                  R"(<SegmentTemplate duration="1" media="$RepresentationID$/$Number%08d$.m4s"/>)");
    QString body;
    for (int s = 0; s < sets; ++s) {
        // The set number is filled in before the segments are appended; otherwise arg() could take
        // the %08d in their template for a place marker.
        body += QStringLiteral(R"(<AdaptationSet id="%1" contentType="video">)").arg(s) + segments;
        for (int r = 0; r < representations; ++r)
            body +=
                QStringLiteral(R"(<Representation id="v%1-%2" bandwidth="1000"/>)").arg(s).arg(r);
        body += QStringLiteral("</AdaptationSet>");
    }
    // The start lies exactly 365 days before kNow, so the window reaches back to the beginning of
    // the stream.
    return QStringLiteral(R"(<?xml version="1.0"?><MPD xmlns="urn:mpeg:dash:schema:mpd:2011")"
                          R"( type="dynamic" availabilityStartTime="2025-01-01T00:00:00Z")"
                          R"( timeShiftBufferDepth="P1Y" minimumUpdatePeriod="PT0.5S"><Period>%1)"
                          R"(</Period></MPD>)")
        .arg(body)
        .toUtf8();
}

// A static manifest of explicit segment URLs as long as the byte limit allows.
QByteArray longSegmentList() {
    QByteArray body;
    const QByteArray head = R"(<?xml version="1.0"?><MPD mediaPresentationDuration="P30D"><Period>)"
                            R"(<AdaptationSet contentType="video"><Representation id="v">)"
                            R"(<SegmentList duration="1">)";
    const QByteArray tail = "</SegmentList></Representation></AdaptationSet></Period></MPD>";
    body = head;
    // The 40 spare bytes cover one more entry, which takes at most 32, so the text stays below 4
    // MiB. With entries this short the count of 100,000 ends the loop first, at about 3.2 MB.
    for (int i = 0; body.size() + tail.size() + 40 < 4 * 1024 * 1024 && i < 100'000; ++i)
        body += "<SegmentURL media=\"s" + QByteArray::number(i) + ".m4s\"/>";
    return body + tail;
}

// Sizes are decimal, 1 kB being 1,000 bytes. The read or refused column shows what the reader
// really did, to be compared with the label; a mismatch doesn't change the exit code.
void print(const char* what, const QByteArray& xml) {
    const Figures f = measure(xml);
    std::printf("%-64s %7.1f kB  %s  %8.1f ms  peak %7.1f MB\n", what, xml.size() / 1e3,
                f.read ? "read   " : "refused", f.seconds * 1e3, f.peak / 1e6);
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    print("year-long window, 4 representations (the fragment limit)", yearLongWindow(1, 4, false));
    print("year-long window, 4 representations, timeline", yearLongWindow(1, 4, true));
    // 64 x 64 is 4,096 representations, which over a year of 1 s segments would come to about 129
    // billion fragments, against 126 million for the four above.
    print("year-long window, 64 x 64 representations (refused)", yearLongWindow(64, 64, false));
    print("year-long window, 64 x 64 representations, timeline (refused)",
          yearLongWindow(64, 64, true));
    print("a segment list up to the byte limit", longSegmentList());
    return 0;
}
