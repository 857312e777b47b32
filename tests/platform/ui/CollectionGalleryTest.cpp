/*
 * Builds one 1024 by 768 window with a carousel and its page dots, a segmented switch, a
 * horizontal and a vertical collection view and two rich text labels, and saves a picture of it.
 * Both collection views draw on one Episodes object, while one SeriesItems object is data source
 * and delegate of the carousel; still() paints the pictures for both. Before the picture is taken,
 * a manual clock carries the carousel through an animated scroll to its second item.
 */
#include "platform/ui/Button.h"
#include "platform/ui/CarouselView.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageIndicator.h"
#include "platform/ui/RichTextLabel.h"
#include "platform/ui/SegmentedSwitch.h"

#include "tests/support/GalleryLook.h"
#include "tests/support/ManualTimeSource.h"
#include "tests/support/Screenshot.h"

#include <QApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

// The scrolling views of the layer in the application's look, saved for review.
namespace {

// A 16:9 picture whose sky takes its hue from the item.
QPixmap still(int index, QSize size) {
    QPixmap pixmap(size);
    QPainter painter(&pixmap);
    // 47 and 360 share no factor, so a hue comes back only after 360 items; item 8 gives 376,
    // which wraps to 16. Both colours wrap because fromHsv takes hues below 360: item 7 has 329 at
    // the top and 369, so 9, at the bottom.
    const int hue = (index * 47) % 360;
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, QColor::fromHsv(hue, 120, 150));
    sky.setColorAt(1, QColor::fromHsv((hue + 40) % 360, 160, 210));
    painter.fillRect(pixmap.rect(), sky);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x22, 0x26, 0x29));
    painter.drawEllipse(QPointF(size.width() * 0.3, size.height() * 1.1), size.width() * 0.45,
                        size.height() * 0.45);
    painter.drawEllipse(QPointF(size.width() * 0.8, size.height() * 1.15), size.width() * 0.35,
                        size.height() * 0.5);
    return pixmap;
}

class EpisodeCell : public CollectionViewCell {
    Q_OBJECT
public:
    EpisodeCell()
        : m_image(new ImageView(this))
        , m_title(new Label(this))
        , m_subtitle(new Label(this)) {
        m_image->setContentMode(ImageView::ContentMode::ScaleAspectFill);
        m_title->setFont(GalleryLook::font("OpenSans-Semibold.ttf", 14));
        m_subtitle->setFont(GalleryLook::font("OpenSans-Regular.ttf", 12));
        m_subtitle->setNumberOfLines(2);
        setSelectedBackgroundColor(QColor(0x2c, 0x31, 0x34));
        setCornerRadius(3);
        connect(this, &CollectionViewCell::stateChanged, this, &EpisodeCell::restyle);
        // The connection reports later changes only, so the first colours are set by hand.
        restyle();
    }

    // Runs for new and reused cells alike, so everything that depends on the row is set here. Rows
    // count from 0 and the texts from 1: row 7 reads "Harbour Lights 8" on channel 2.
    void show(int row) {
        m_image->setImage(still(row, {176, 99}));
        m_title->setText(QString("Harbour Lights %1").arg(row + 1));
        m_subtitle->setText(
            QString("season 2 episode %1:12\nChannel %2").arg(row + 1).arg(row % 6 + 1));
        setAccessibleName(m_title->text());
    }

protected:
    void resizeEvent(QResizeEvent*) override {
        // At the 188 pixels slider() gives a cell, the picture is 176 by 99, the size show()
        // paints. QRect::bottom() is the last row inside, here 104, so the title starts at 110,
        // the subtitle at 131, and its 36 pixels end within the cell height of 170.
        m_image->setGeometry(6, 6, width() - 12, (width() - 12) * 9 / 16);
        m_title->setGeometry(8, m_image->geometry().bottom() + 6, width() - 16, 20);
        m_subtitle->setGeometry(8, m_title->geometry().bottom() + 2, width() - 16, 36);
    }

private:
    void restyle() {
        const bool marked = isSelected() || isHighlighted();
        m_title->setTextColor(marked ? GalleryLook::title : GalleryLook::text);
        m_subtitle->setTextColor(marked ? QColor(0x84, 0x85, 0x8a) : GalleryLook::secondary);
    }

    ImageView* m_image;
    Label* m_title;
    Label* m_subtitle;
};

class Episodes : public CollectionViewDataSource {
public:
    int numberOfItemsInSection(CollectionView&, int) override { return 2000; }
    CollectionViewCell* cellForItemAtIndexPath(CollectionView& view,
                                               const IndexPath& indexPath) override {
        auto* cell = view.dequeueReusableCell<EpisodeCell>("EpisodeCell", indexPath);
        cell->show(indexPath.row);
        return cell;
    }
};

class SeriesItems : public CarouselViewDataSource, public CarouselViewDelegate {
public:
    int numberOfItemsInCarousel(CarouselView&) override { return 6; }
    QWidget* viewForItemAtIndex(CarouselView& carousel, int index, QWidget* reusing) override {
        // The cast gives null both for no view and for one of another type, and then a new view is
        // built. Children that stay the same are made in that branch; picture, text and fade
        // depend on the index and are set on every call, so that a reused view shows nothing of
        // its former item.
        auto* view = qobject_cast<ImageView*>(reusing);
        if (!view) {
            view = new ImageView;
            view->resize(420, 236);
            view->setContentMode(ImageView::ContentMode::ScaleAspectFill);
            auto* title = new Label(view);
            title->setObjectName("title");
            title->setFont(GalleryLook::font("OpenSans-Semibold.ttf", 20));
            title->setTextColor(GalleryLook::title);
            title->setShadowColor(QColor(0, 0, 0, 200));
            title->setShadowOffset({0, 1});
            title->setGeometry(16, 190, 388, 32);
            // Made after the title, the fade lies above it and darkens picture and title together.
            auto* fade = new View(view);
            fade->setObjectName("fade");
            fade->setBackgroundColor(Qt::black);
            fade->setGeometry(view->rect());
        }
        view->setImage(still(index + 3, {420, 236}));
        view->findChild<Label*>("title")->setText(
            QString("Northern Shore, series %1").arg(index + 1));
        // True for the moment of the call only; after the scroll the test body sets fade and title
        // again.
        const bool current = index == carousel.currentItemIndex();
        View::setAlpha(view->findChild<View*>("fade"), current ? 0.0 : 0.75);
        view->findChild<Label*>("title")->setHidden(!current);
        return view;
    }
    double valueForOption(CarouselView&, CarouselOption option, double value) override {
        return option == CarouselOption::Wrap ? 1.0 : value;
    }
    double carouselItemWidth(CarouselView&) override { return 440; }
};

CollectionView* slider(QWidget* parent, Episodes& episodes, bool horizontal, QRect frame) {
    auto* view = new CollectionView(parent);
    view->setObjectName(horizontal ? "horizontalSlider" : "verticalSlider");
    CollectionViewFlowLayout* layout = view->collectionViewLayout();
    layout->setScrollDirection(horizontal ? CollectionViewFlowLayout::ScrollDirection::Horizontal
                                          : CollectionViewFlowLayout::ScrollDirection::Vertical);
    layout->setItemSize({188, 170});
    layout->setMinimumLineSpacing(8);
    layout->setMinimumInteritemSpacing(8);
    // With 8 above and below, a 170 high cell exactly fills the 186 of the horizontal slider. In
    // the vertical one 424 - 32 leaves 392 pixels, enough for two cells of 188 but not for three.
    layout->setSectionInset({16, 8, 16, 8});
    view->registerClass<EpisodeCell>("EpisodeCell");
    view->setGeometry(frame);
    // Set last, so that the class is registered and the layout complete before cells are asked
    // for. The caller's object has to outlive its use by the view.
    view->setDataSource(&episodes);
    return view;
}

Label* heading(QWidget* parent, const QString& text, QRect frame) {
    auto* label = new Label(text, parent);
    label->setFont(GalleryLook::font("OpenSans-Semibold.ttf", 13));
    label->setTextColor(GalleryLook::secondary);
    label->setGeometry(frame);
    return label;
}

} // namespace

TEST(CollectionGallery, TheScrollingViewsInTheLook) {
    ManualTimeSource clock;
    Episodes episodes;
    SeriesItems series;

    // Declared after the data sources, so it is destroyed before them and takes its child views
    // with it.
    View gallery;
    gallery.setObjectName("gallery");
    gallery.resize(1024, 768);
    gallery.setBackgroundColor(QColor(0x1f, 0x21, 0x23));
    QPalette palette = gallery.palette();
    palette.setColor(QPalette::Highlight, GalleryLook::accent);
    palette.setColor(QPalette::WindowText, GalleryLook::text);
    gallery.setPalette(palette);

    auto* carousel = new CarouselView(&gallery);
    carousel->setObjectName("carousel");
    carousel->setBackgroundColor(Qt::black);
    carousel->setGeometry(0, 0, 1024, 260);
    carousel->setDecelerationRate(0.85);
    // The delegate goes first, so that its answers on wrapping and item width are there once the
    // data source supplies items.
    carousel->setDelegate(&series);
    carousel->setDataSource(&series);

    auto* pages = new PageIndicator(&gallery);
    pages->setObjectName("pageControl");
    pages->setDotDiameter(10);
    pages->setDotSpacing(10);
    pages->setCurrentPageIndicatorColor(QColor::fromRgbF(0.9, 0.9, 0.9));
    pages->setPageIndicatorColor(QColor::fromRgbF(0.7, 0.7, 0.7));
    pages->setOutlinesOtherDots(true);
    pages->setNumberOfPages(carousel->numberOfItems());
    pages->setCurrentPage(carousel->currentItemIndex());
    // Nothing here sets the indicator's size, so its width is read after the dots and the page
    // count are known. At 154 by 44 it lands at 435, 216, centred along the carousel's lower edge.
    pages->move((1024 - pages->width()) / 2, 260 - pages->height());

    auto* switcher = new SegmentedSwitch(&gallery);
    switcher->setObjectName("switcher");
    switcher->setFont(GalleryLook::font("OpenSans-Semibold.ttf", 14));
    switcher->leftButton()->setTitle("Most watched");
    switcher->rightButton()->setTitle("Latest");
    switcher->rightButton()->setSelected(true);
    switcher->setGeometry(362, 276, 300, 34);

    auto* horizontal = slider(&gallery, episodes, true, {0, 322, 1024, 186});
    // Items lie 196 apart from 16 on, so at 300 the left edge cuts item 1 and items 1 to 6 are in
    // view. The selected item 3 and the focused item 5 are both whole.
    horizontal->setContentOffset({300, 0});
    horizontal->selectItemAtIndexPath({0, 3}, false, CollectionView::ScrollPosition::None);

    heading(&gallery, "Vertical, the same 2,000 items", {16, 516, 420, 20});
    auto* vertical = slider(&gallery, episodes, false, {0, 540, 424, 228});
    vertical->setContentOffset({0, 90});

    heading(&gallery, "Rich text", {456, 516, 400, 20});
    auto* description = new RichTextLabel(&gallery);
    description->setObjectName("description");
    description->setFont(GalleryLook::font("OpenSans-Regular.ttf", 14));
    description->setTextColor(GalleryLook::text);
    description->setGeometry(456, 544, 540, 160);
    description->setText(
        "Season 2. A family of lighthouse keepers on a windswept island keeps the light "
        "burning through a winter of storms, while the mainland slowly forgets them. Letters "
        "arrive late or not at all, and the youngest keeper starts to answer them himself.",
        [](AttributedString text) {
            AttributedString::Attributes spaced;
            spaced.paragraphStyle = ParagraphStyle{3.0, {}};
            text.addAttributes(spaced, 0, text.length());
            AttributedString::Attributes heading;
            heading.bold = true;
            heading.foregroundColor = GalleryLook::title;
            // The first 9 characters are "Season 2."; the spacing above covers the whole text.
            text.addAttributes(heading, 0, 9);
            return text;
        });
    description->sizeToFit();
    auto* cut = new RichTextLabel(&gallery);
    cut->setFont(GalleryLook::font("OpenSans-Regular.ttf", 12));
    cut->setTextColor(GalleryLook::secondary);
    cut->setNumberOfLines(1);
    cut->setGeometry(456, 712, 540, 20);
    cut->setText("One line only: the rest of this longer text goes behind an ellipsis at the "
                 "end of the line, however wide the label is.");

    gallery.show();
    QApplication::setActiveWindow(&gallery);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&gallery));
    horizontal->setFocus(Qt::TabFocusReason);
    horizontal->setFocusedItem({0, 5});

    // Scroll the carousel to the next series, as a tap beside the current one would.
    carousel->scrollToItemAtIndex(1, true);
    clock.advance(0.4);
    // The page dots are not connected to the carousel and have to be told.
    pages->setCurrentPage(carousel->currentItemIndex());
    for (const int index : carousel->indexesForVisibleItems()) {
        QWidget* item = carousel->itemViewAtIndex(index);
        View::setAlpha(item->findChild<View*>("fade"), index == 1 ? 0.0 : 0.75);
        item->findChild<Label*>("title")->setHidden(index != 1);
    }

    EXPECT_EQ(carousel->currentItemIndex(), 1);
    // findChildren counts hidden cells too. Six items are in view here and two lines of two in the
    // vertical slider, so 8 leaves little room for spare cells.
    EXPECT_LE(horizontal->findChildren<CollectionViewCell*>().size(), 8);
    EXPECT_LE(vertical->findChildren<CollectionViewCell*>().size(), 8);
    EXPECT_EQ(pages->size(), QSize(154, 44));
    EXPECT_FALSE(Screenshot::save(gallery, "platform-ui-collections").isEmpty());
}

#include "CollectionGalleryTest.moc"
