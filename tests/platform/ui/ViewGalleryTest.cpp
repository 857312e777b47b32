/*
 * Builds one 1024 by 640 window holding labels, buttons, text fields, image views, spinners and
 * progress bars, and saves a picture of it. The helpers paint the icons, backgrounds and photo in
 * code, and create labels and buttons as children of the window, so Qt's parent ownership frees
 * them with it. Most of the result is meant for the eye; the expectations cover only the two
 * spinner positions, the hidden password text and the saving itself. The window has to be shown
 * and active before focus is given and the picture taken.
 */
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/AnchorLayout.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"

#include "tests/support/GalleryLook.h"
#include "tests/support/Screenshot.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTest>

#include <gtest/gtest.h>

// Every view of the layer in the application's look, saved for review.
namespace {

// The gradient's radius follows the width alone: 1024 by 640 gives 716.8, while a corner lies
// about 604 from the centre, so even the corners stop a little short of the outer colour. The fill
// covers the whole pixmap, which therefore needs no clearing first.
QPixmap background(QSize size) {
    QPixmap pixmap(size);
    QPainter painter(&pixmap);
    QRadialGradient vignette(QPointF(size.width() / 2.0, size.height() / 2.0), size.width() * 0.7);
    vignette.setColorAt(0, GalleryLook::charcoal);
    vignette.setColorAt(1, GalleryLook::panel);
    painter.fillRect(pixmap.rect(), vignette);
    return pixmap;
}

// The default border is an invalid QColor, which stands for no outline at all. Clearing to
// transparent comes first because a new QPixmap has undefined content, and the area outside the
// rounded corners is not painted afterwards.
QPixmap rounded(QSize size, const QColor& fill, const QColor& border = {}) {
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(border.isValid() ? QPen(border, 1) : Qt::NoPen);
    painter.setBrush(fill);
    // A pen one pixel wide is centred on its path, so the half pixel inset keeps the outline
    // inside the pixmap: at 260 by 40 the path runs from 0.5 to 259.5 across. Without it the outer
    // half of the line would be cut off.
    painter.drawRoundedRect(QRectF(pixmap.rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    return pixmap;
}

// The triangle points right, from a base at x 3 to a tip at (14, 8), halfway down the 16 pixel
// square. Its colour is fixed when painted, so a state with another colour needs its own icon.
QPixmap playIcon(const QColor& color) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath triangle;
    triangle.moveTo(3, 2);
    triangle.lineTo(14, 8);
    triangle.lineTo(3, 14);
    triangle.closeSubpath();
    painter.fillPath(triangle, color);
    return pixmap;
}

// A 16:9 landscape. Both dark ellipses have their centres below the bottom edge, so only their
// tops show, each reaching up to y 120 (200 - 80 and 210 - 90). The round sun is drawn last, right
// of the middle.
QPixmap picture() {
    QPixmap pixmap(320, 180);
    QPainter painter(&pixmap);
    QLinearGradient sky(0, 0, 0, 180);
    sky.setColorAt(0, QColor(0x3a, 0x5f, 0x8a));
    sky.setColorAt(1, QColor(0xd9, 0x8a, 0x4a));
    painter.fillRect(pixmap.rect(), sky);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(0x22, 0x26, 0x29));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPointF(90, 200), 150, 80);
    painter.drawEllipse(QPointF(260, 210), 120, 90);
    painter.setBrush(QColor(0xff, 0xe0, 0x9a));
    painter.drawEllipse(QPointF(230, 60), 22, 22);
    return pixmap;
}

// The parent owns the new label; the returned pointer only serves callers that adjust it further
// and must not be deleted by them.
Label* label(QWidget* parent, const QString& text, int size, const QColor& color, QRect frame) {
    auto* view = new Label(text, parent);
    view->setFont(GalleryLook::font("OpenSans-Semibold.ttf", size));
    view->setTextColor(color);
    view->setGeometry(frame);
    return view;
}

// The backgrounds are painted at the size of the frame, so the frame passed in should be the final
// one: a button resized later would still hold pictures made for the old size. The object name
// tells apart buttons that otherwise differ only in title and state.
Button* button(QWidget* parent, const QString& name, const QString& title, QRect frame) {
    auto* view = new Button(parent);
    view->setObjectName(name);
    view->setTitle(title);
    view->setFont(GalleryLook::font("OpenSans-Semibold.ttf", 15));
    view->setTitleColor(GalleryLook::text);
    view->setTitleColor(GalleryLook::title, ControlState::Highlighted);
    view->setTitleColor(GalleryLook::title, ControlState::Selected);
    view->setTitleColor(GalleryLook::secondary, ControlState::Disabled);
    // Only the selected state gets an icon of its own here, next to the one set without a state;
    // highlighted and disabled have title colours and backgrounds but no separate icon.
    view->setImage(playIcon(GalleryLook::text));
    view->setImage(playIcon(GalleryLook::title), ControlState::Selected);
    view->setBackgroundImage(rounded(frame.size(), QColor(0x33, 0x37, 0x3b)));
    view->setBackgroundImage(rounded(frame.size(), QColor(0x45, 0x4a, 0x4f)),
                             ControlState::Highlighted);
    view->setBackgroundImage(rounded(frame.size(), GalleryLook::accent), ControlState::Selected);
    view->setBackgroundImage(rounded(frame.size(), QColor(0x24, 0x26, 0x28)),
                             ControlState::Disabled);
    view->setGeometry(frame);
    return view;
}

} // namespace

TEST(ViewGallery, EveryViewInTheLook) {
    View gallery;
    gallery.setObjectName("gallery");
    // The size has to be set before the background is made, since that pixmap is painted for
    // gallery.size().
    gallery.resize(1024, 640);
    // A changed copy of the palette is set back on the window, from where child widgets inherit
    // the roles they do not set themselves.
    QPalette palette = gallery.palette();
    palette.setColor(QPalette::Highlight, GalleryLook::accent);
    palette.setColor(QPalette::WindowText, GalleryLook::text);
    gallery.setPalette(palette);
    gallery.setBackgroundPattern(background(gallery.size()));

    // Labels.
    label(&gallery, "Labels", 22, GalleryLook::title, {32, 24, 300, 32});
    auto* wrapped = label(&gallery,
                          "A long series description that runs on over more lines than the "
                          "label allows, so the last line ends in an ellipsis.",
                          14, GalleryLook::text, {32, 64, 300, 40});
    // The frame is 40 high and the text longer than two lines of it, so this limit is what brings
    // out the ellipsis.
    wrapped->setNumberOfLines(2);
    auto* shadowed = label(&gallery, "Shadowed title", 20, GalleryLook::title, {32, 112, 300, 30});
    shadowed->setShadowColor(QColor(0, 0, 0, 200));
    shadowed->setShadowOffset({0, 2});
    auto* centred = label(&gallery, "Centred", 14, GalleryLook::secondary, {32, 148, 300, 20});
    centred->setTextAlignment(Qt::AlignHCenter);
    auto* caption = label(&gallery, "Caption 12 (eng)", 16, GalleryLook::title, {32, 176, 160, 28});
    caption->setTextAlignment(Qt::AlignHCenter);
    caption->setBackgroundColor(QColor(0, 0, 0, 170));
    caption->setCornerRadius(5);

    // Buttons in every state.
    label(&gallery, "Buttons", 22, GalleryLook::title, {380, 24, 300, 32});
    button(&gallery, "normal", "Watch live", {380, 64, 150, 40});
    auto* pressed = button(&gallery, "highlighted", "Pressed", {540, 64, 150, 40});
    // The state is set directly, with no mouse event, so it still holds when the picture is taken.
    pressed->setDown(true);
    auto* selected = button(&gallery, "selected", "Latest", {380, 112, 150, 40});
    selected->setSelected(true);
    auto* disabled = button(&gallery, "disabled", "Disabled", {540, 112, 150, 40});
    disabled->setEnabled(false);
    // Its focus is set only near the end, once the window is active. The width of 310 spans both
    // button columns and the gap of 10 between them.
    auto* focused = button(&gallery, "focused", "Log in", {380, 160, 310, 40});

    // Text fields on their pictures.
    label(&gallery, "Text fields", 22, GalleryLook::title, {730, 24, 260, 32});
    // The frames sit at y 64 and 112. They are created before the text fields because later
    // siblings stack on top in Qt; the other way round they would cover the fields.
    for (int row = 0; row < 2; ++row) {
        auto* field = new ImageView(&gallery);
        field->setImage(rounded({260, 40}, GalleryLook::panel, QColor(0x4a, 0x4d, 0x52)));
        field->setGeometry(730, 64 + row * 48, 260, 40);
    }
    auto* username = new TextField(&gallery);
    username->setObjectName("username");
    // Inset from its 260 by 40 frame by 12 at the sides and 2 above and below: 730 + 12, 64 + 2,
    // 260 - 24 and 40 - 4. The password field repeats this 48 further down.
    username->setGeometry(742, 66, 236, 36);
    username->setFont(GalleryLook::font("OpenSans-Semibold.ttf", 15));
    username->setTextColor(GalleryLook::title);
    username->setPlaceholder("User name");
    username->setPlaceholderColor(QColor(Qt::lightGray));
    auto* password = new TextField(&gallery);
    password->setObjectName("password");
    password->setGeometry(742, 114, 236, 36);
    password->setFont(GalleryLook::font("OpenSans-Semibold.ttf", 15));
    password->setTextColor(GalleryLook::title);
    password->setSecureTextEntry(true);
    password->setText("secret");

    // Pictures by content mode, rounded, and faded.
    label(&gallery, "Image views", 22, GalleryLook::title, {32, 232, 300, 32});
    const QPixmap photo = picture();
    // One photo of 320 by 180 goes into three square views, so the modes differ visibly: filling
    // crops the sides, fitting leaves bands above and below, and stretching distorts it.
    const struct {
        const char* name;
        ImageView::ContentMode mode;
    } modes[] = {{"fill", ImageView::ContentMode::ScaleAspectFill},
                 {"fit", ImageView::ContentMode::ScaleAspectFit},
                 {"stretch", ImageView::ContentMode::ScaleToFill}};
    int x = 32;
    for (const auto& mode : modes) {
        auto* view = new ImageView(&gallery);
        view->setObjectName(mode.name);
        view->setImage(photo);
        view->setContentMode(mode.mode);
        view->setBackgroundColor(GalleryLook::panel);
        view->setGeometry(x, 272, 140, 140);
        label(&gallery, mode.name, 13, GalleryLook::secondary, {x, 416, 140, 20})
            ->setTextAlignment(Qt::AlignHCenter);
        // Views of 140 with gaps of 16 start at x 32, 188 and 344. The last ends at 484, one more
        // gap before the rounded picture at 500.
        x += 156;
    }
    auto* roundedPicture = new ImageView(&gallery);
    roundedPicture->setImage(photo);
    roundedPicture->setContentMode(ImageView::ContentMode::ScaleAspectFill);
    roundedPicture->setCornerRadius(8);
    // The black child below has square corners of its own; clipping is what keeps it from showing
    // outside the rounded corners of the picture.
    roundedPicture->setClipsToBounds(true);
    // At a height of 140 a 16:9 photo is about 249 wide, so the frame has the photo's shape and
    // filling crops next to nothing.
    roundedPicture->setGeometry(500, 272, 249, 140);
    auto* fade = new View(roundedPicture);
    fade->setBackgroundColor(Qt::black);
    fade->setGeometry(0, 0, 124, 140);
    // Black at 0.75 leaves a quarter of the photo's brightness in the left 124 pixels.
    fade->setAlpha(0.75);
    label(&gallery, "rounded, left half faded", 13, GalleryLook::secondary, {500, 416, 249, 20})
        ->setTextAlignment(Qt::AlignHCenter);

    // Spinners and progress bars, placed by the anchor layout.
    label(&gallery, "Activity and progress", 22, GalleryLook::title, {32, 456, 400, 32});
    auto* panel = new View(&gallery);
    panel->setObjectName("panel");
    panel->setBackgroundColor(GalleryLook::panel);
    panel->setCornerRadius(8);
    panel->setGeometry(32, 496, 717, 112);
    AnchorLayout* layout = AnchorLayout::forView(panel);
    using A = LayoutAttribute;
    auto* small = new ActivityIndicator(panel);
    auto* large = new ActivityIndicator(panel);
    large->setStyle(ActivityIndicator::Style::Large);
    small->startAnimating();
    large->startAnimating();
    // The keys have to match the names in square brackets in the format string, which is how the
    // layout finds the widgets.
    const QHash<QString, QWidget*> spinners = {{"small", small}, {"large", large}};
    layout->addConstraints(
        LayoutConstraint::constraintsWithVisualFormat("H:|-24-[small]-24-[large]", {}, spinners));
    // The visual format only placed the spinners horizontally, so their vertical position needs
    // constraints of its own.
    for (QWidget* spinner : {small, large})
        layout->addConstraint(
            LayoutConstraint::constraintWithItem(spinner, A::CenterY, panel, A::CenterY));
    // Each bar hangs on the right edge of the one before it, the first on the large spinner. Four
    // bars of 120 with gaps of 32 take 608 of the panel's 717.
    QWidget* previous = large;
    for (const float share : {0.0f, 0.35f, 0.8f, 1.0f}) {
        auto* bar = new ProgressView(panel);
        bar->setProgress(share);
        bar->setTrackTintColor(QColor(0x3a, 0x3d, 0x42));
        bar->setProgressTintColor(GalleryLook::accent);
        layout->addConstraints({
            LayoutConstraint::constraintWithItem(bar, A::Left, previous, A::Right, 1.0, 32),
            LayoutConstraint::constraintWithItem(bar, A::Width, 120),
            LayoutConstraint::constraintWithItem(bar, A::CenterY, panel, A::CenterY),
        });
        previous = bar;
    }

    gallery.show();
    // A widget only gets the keyboard focus while its window is active, so the activation is
    // awaited before setFocus. The assertion ends the test here if the window does not become
    // active.
    QApplication::setActiveWindow(&gallery);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&gallery));
    focused->setFocus(Qt::TabFocusReason);
    // Runs any pending layout now, so that the geometry read below is the one the constraints
    // give.
    layout->layoutIfNeeded();
    EXPECT_EQ(small->geometry().left(), 24);
    // The margin of 24, the small spinner's width of 20 and the gap of 24 put the large one at 68;
    // a small spinner of another width fails here too.
    EXPECT_EQ(large->geometry().left(), 24 + 20 + 24);
    EXPECT_FALSE(password->displayText().contains("secret"));

    EXPECT_FALSE(Screenshot::save(gallery, "platform-ui-views").isEmpty());
}
