// A content slider of 2,000 episode cells scrolled through frame by frame, offscreen: the time
// of each frame (laying the cells out and painting the slider), and the cells alive meanwhile.
// Last line: "frame median M ms worst W ms".
#include "platform/ui/CollectionView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "screens/views/QVRFlowLayout.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// At 24 pixels a frame the last offset is 1199 * 24 = 28,776, which is about 156 cells of 184
// pixels into the row.
constexpr int kItems = 2000;
constexpr int kFrames = 1200;
// About a fast flick: 24 pixels a frame.
constexpr qreal kStep = 24;

// A cell of the slider's shape: a picture, a title and two lines of subtitle.
class SliderCell : public CollectionViewCell {
public:
    // The three views are children of the cell, so Qt deletes them with it. Their fixed rectangles
    // end at y = 162, inside the item height of 170 set in main.
    SliderCell()
        : m_image(new ImageView(this))
        , m_title(new Label(this))
        , m_subtitle(new Label(this)) {
        m_image->setContentMode(ImageView::ContentMode::ScaleAspectFill);
        m_subtitle->setNumberOfLines(2);
        m_image->setGeometry(0, 0, 176, 99);
        m_title->setGeometry(4, 104, 168, 20);
        m_subtitle->setGeometry(4, 126, 168, 36);
    }
    // Runs for a reused cell as well as a new one, so it sets all three views; one left out would
    // still show the row the cell had before.
    void show(int row, const QPixmap& picture) {
        m_image->setImage(picture);
        m_title->setText(QString("Episode %1").arg(row + 1));
        m_subtitle->setText(QString("season 1 episode %1:%2\nChannel 1").arg(row + 1).arg(kItems));
    }

private:
    ImageView* m_image;
    Label* m_title;
    Label* m_subtitle;
};

class Episodes : public CollectionViewDataSource {
public:
    // Twelve pictures, hues 0 to 330, each twice the image view's 176 x 99, so painting includes
    // scaling them. A QPixmap needs the application object, so this is constructed after it.
    Episodes() {
        for (int hue = 0; hue < 360; hue += 30) {
            QPixmap picture(352, 198);
            picture.fill(QColor::fromHsv(hue, 120, 180));
            m_pictures.push_back(picture);
        }
    }
    int numberOfItemsInSection(CollectionView&, int) override { return kItems; }
    CollectionViewCell* cellForItemAtIndexPath(CollectionView& view,
                                               const IndexPath& indexPath) override {
        // The cast is unchecked: it holds because main registers SliderCell under this same
        // identifier.
        auto* cell = static_cast<SliderCell*>(
            view.dequeueReusableCellWithReuseIdentifier("SliderCell", indexPath));
        // Rows share the pictures in turn: row 13 gets picture 13 % 12 = 1.
        cell->show(indexPath.row, m_pictures[size_t(indexPath.row) % m_pictures.size()]);
        return cell;
    }

private:
    std::vector<QPixmap> m_pictures;
};

double milliseconds(Clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

} // namespace

int main(int argc, char** argv) {
    // Qt reads the variable while the application is constructed, so it is set before that; a
    // platform chosen by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    // Declared before the slider, which is given its address, so it is destroyed after the slider.
    Episodes episodes;
    CollectionView slider(new QVRFlowLayout);
    CollectionViewFlowLayout* layout = slider.collectionViewLayout();
    layout->setScrollDirection(CollectionViewFlowLayout::ScrollDirection::Horizontal);
    layout->setItemSize({176, 170});
    layout->setMinimumLineSpacing(8);
    layout->setSectionInset({8, 21, 8, 21});
    slider.registerClass<SliderCell>("SliderCell");
    slider.resize(1024, 212);
    slider.setDataSource(&episodes);
    slider.show();

    // One image serves all frames, which keeps its allocation out of the times.
    QImage frame(slider.size(), QImage::Format_ARGB32_Premultiplied);
    std::vector<double> times;
    int mostCells = 0;
    for (int index = 0; index < kFrames; ++index) {
        const auto start = Clock::now();
        slider.setContentOffset({index * kStep, 0});
        QPainter painter(&frame);
        slider.render(&painter);
        // Ended before the clock is read, so the painter's closing work counts in the frame.
        painter.end();
        times.push_back(milliseconds(Clock::now() - start));
        // Counted after the time is taken, since the search walks the slider's whole widget tree.
        // Hidden cells count too while they remain its children.
        mostCells = std::max(mostCells, int(slider.findChildren<CollectionViewCell*>().size()));
    }
    std::sort(times.begin(), times.end());
    std::printf("items %d, frames %d at %.0f px a frame, 1024 x 212\n", kItems, kFrames, kStep);
    // 184 is the item width of 176 plus the spacing of 8: 1024 / 184 gives 5 whole cells, and 2
    // more allow for those cut at either edge, so 7.
    std::printf("cells alive at most %d (a screenful: %d)\n", mostCells, 1024 / 184 + 2);
    std::printf("frame median %.2f ms worst %.2f ms\n", times[times.size() / 2], times.back());
    return 0;
}
