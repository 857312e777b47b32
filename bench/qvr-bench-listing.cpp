// The A-to-Z listing's grouping of a 20,000-series catalogue (sort and group), and the resident
// memory with a listing table open over 150 and over 20,000 series: rows are reused, so the
// memory should hardly grow. Last line: "memory ratio R".
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "screens/listing/QVRProgramListingCell.h"
#include "screens/listing/QVRProgramListingHeader.h"
#include "screens/listing/QVRSeriesSections.h"

#include <QApplication>
#include <QFile>
#include <QRandomGenerator>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// The seed is fixed, so each call repeats the same sequence: the 150 titles of the small catalogue
// are the first 150 of the large one.
QVRSeriesSections::SeriesList catalogue(int count) {
    // Capitals, Norwegian letters, lower case and digits all occur as first characters, so the
    // grouping meets more than plain A to Z. Q and X are absent, so no title starts with them.
    static const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPRSTUVWYZÆØÅabc0123456789");
    static const char* words[] = {"sommer", "natt", "fjord", "og", "venner", "i", "nord", "dag"};
    QRandomGenerator random(7);
    QVRSeriesSections::SeriesList list;
    list.reserve(count);
    for (int i = 0; i < count; ++i) {
        QString title(letters.at(random.bounded(int(letters.size()))));
        for (int w = 0; w < 3; ++w)
            title += QLatin1Char(' ') + QString::fromLatin1(words[random.bounded(8)]);
        auto series = std::make_shared<QVRSeries>();
        // The index at the end keeps titles distinct even when the letter and the three words
        // repeat, as in "F natt og dag12".
        series->setSeriesTitle(title + QString::number(i));
        list.append(series);
    }
    return list;
}

class Listing : public TableViewDataSource, public TableViewDelegate {
public:
    explicit Listing(QVRSeriesSections sections)
        : m_sections(std::move(sections)) {}
    int numberOfSectionsInTableView(TableView&) override { return m_sections.sectionCount(); }
    int numberOfRowsInSection(TableView&, int section) override {
        return int(m_sections.seriesInSection(section).size());
    }
    TableViewCell* cellForRowAtIndexPath(TableView& table, const IndexPath& path) override {
        // The unchecked cast relies on openListing registering this class under "cell"; the header
        // below relies on "header" in the same way.
        auto* cell = static_cast<QVRProgramListingCell*>(
            table.dequeueReusableCellWithIdentifier("cell", path));
        // Set on every request, because a dequeued cell may still hold another row's series.
        cell->setSeries(m_sections.seriesAt(path.section, path.row));
        return cell;
    }
    double heightForRowAtIndexPath(TableView&, const IndexPath&) override {
        return QVRProgramListingCell::rowHeight;
    }
    double heightForHeaderInSection(TableView&, int) override {
        return QVRProgramListingHeader::headerHeight;
    }
    QWidget* viewForHeaderInSection(TableView& table, int section) override {
        auto* header = static_cast<QVRProgramListingHeader*>(
            table.dequeueReusableHeaderFooterViewWithIdentifier("header"));
        header->setTitle(QVRSeriesSections::titleForKey(m_sections.keys().value(section)));
        return header;
    }

private:
    QVRSeriesSections m_sections;
};

// The second field of statm is the resident set in pages: 25,600 pages of 4,096 bytes give 100 MB.
// If the file can't be opened the result is 0, which main checks before dividing.
double residentMegabytes() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// The memory with a table over the catalogue open and scrolled through.
double openListing(int count) {
    // The listing comes before the table that points to it, so it outlives the table.
    Listing listing(QVRSeriesSections::fromSeries(catalogue(count)));
    TableView table;
    table.registerCellClass<QVRProgramListingCell>("cell");
    table.registerHeaderFooterClass<QVRProgramListingHeader>("header");
    table.resize(1024, 704);
    table.setDataSource(&listing);
    table.setDelegate(&listing);
    table.show();
    // Handles the events pending after show() before the content height is read.
    QCoreApplication::processEvents();
    const double end = table.contentSize().height();
    // About fifty jumps cover the whole height, whatever the number of rows. Events are handled
    // after each one, so the rows there are really laid out and painted. With no content the loop
    // doesn't run.
    for (double y = 0; y < end; y += end / 50) {
        table.setContentOffset({0, y}, false);
        QCoreApplication::processEvents();
    }
    // Read before the locals are destroyed, so the open table and its sections are in the figure.
    return residentMegabytes();
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    // Built once, outside the timing, and alive until main ends, so it adds the same amount to
    // both memory figures below.
    const QVRSeriesSections::SeriesList series = catalogue(20000);
    std::vector<double> times;
    for (int run = 0; run < 5; ++run) {
        const auto start = Clock::now();
        const QVRSeriesSections sections = QVRSeriesSections::fromSeries(series);
        // The time is taken before the sections are destroyed at the end of the pass, so freeing
        // them isn't counted.
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        if (sections.isEmpty())
            return 1;
    }
    std::sort(times.begin(), times.end());
    // Of five sorted times, index 2 is the median.
    std::printf("sections of 20000 series: median %.1f ms, worst %.1f ms\n", times[2],
                times.back());

    // The small listing goes first: memory freed by the large one may stay with the process and
    // would raise a later small figure.
    const double small = openListing(150);
    const double large = openListing(20000);
    std::printf("resident memory: %.1f MB over 150 series, %.1f MB over 20000\n", small, large);
    std::printf("memory ratio %.2f\n", small > 0 ? large / small : 0.0);
    return 0;
}
