/*
 * Checks how a label turns a text with attributes into lines, sizes and pixels. Text goes in
 * through setText, whose optional callback may rework the attributed string before the label takes
 * it, or through setAttributedText. The results are read back from the runs, the line count,
 * sizeThatFits and a grabbed picture. Sizes are compared between two labels or with the font's own
 * metrics, since exact pixel widths depend on the fonts installed.
 */
#include "platform/ui/RichTextLabel.h"

#include <QFontMetricsF>
#include <QImage>

#include <gtest/gtest.h>

namespace {

const QString kDescription =
    "A family of lighthouse keepers on a windswept island keeps the light burning through a "
    "winter of storms, while the mainland forgets them one letter at a time.";

QFont pixelFont(int size) {
    QFont font;
    font.setPixelSize(size);
    return font;
}

// Works on its own copy and hands it back, so the caller has to use the result. A text without a
// string is returned as it came; otherwise one style covers the range from 0 to the full length.
AttributedString withLineSpacing(AttributedString text, double spacing) {
    if (text.hasString()) {
        AttributedString::Attributes attributes;
        attributes.paragraphStyle = ParagraphStyle{spacing, {}};
        text.addAttributes(attributes, 0, text.length());
    }
    return text;
}

// Whether some pixel in the rectangle is clearly of the colour's hue.
bool draws(const QImage& image, const QRect& area, Qt::GlobalColor color) {
    // QRect's bottom() and right() are the last row and column inside the rectangle, hence the
    // inclusive loops.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // The limits leave room for smoothed edges. Pure red (255, 0, 0) counts as red, while
            // white fails both tests because its red and blue are both 255.
            const bool red = pixel.red() > 150 && pixel.blue() < 90;
            const bool blue = pixel.blue() > 150 && pixel.red() < 90;
            if ((color == Qt::red && red) || (color == Qt::blue && blue))
                return true;
        }
    }
    return false;
}

} // namespace

TEST(RichTextLabel, TheConfigurationGetsTheTextWithTheLabelsOwnAttributes) {
    RichTextLabel label;
    label.setFont(pixelFont(15));
    label.setTextColor(Qt::darkGray);
    AttributedString given;

    label.setText(kDescription, [&](AttributedString text) {
        given = text;
        return withLineSpacing(std::move(text), 3.0);
    });

    ASSERT_TRUE(given.hasString());
    // A single run as long as the text means that the font and colour apply from the first
    // character to the last.
    ASSERT_EQ(given.runs().size(), 1u);
    EXPECT_EQ(given.runs().front().length, kDescription.size());
    EXPECT_EQ(given.runs().front().attributes.font->pixelSize(), 15);
    EXPECT_EQ(given.runs().front().attributes.foregroundColor, QColor(Qt::darkGray));
    // The callback sees the text before its own spacing is added, so no paragraph style is set
    // yet.
    EXPECT_FALSE(given.runs().front().attributes.paragraphStyle);
    // Index 40 lies well inside the text. Spacing and font must both be there, which shows that
    // addAttributes merges into a run instead of replacing its attributes.
    const AttributedString::Attributes shown = label.attributedText().attributesAtIndex(40);
    EXPECT_EQ(shown.paragraphStyle->lineSpacing, 3.0);
    EXPECT_EQ(shown.font->pixelSize(), 15);
    EXPECT_EQ(label.text(), kDescription);
}

TEST(RichTextLabel, ANullTextReachesTheConfigurationWithoutAString) {
    RichTextLabel label;
    // Starts as true, so the false expected below can only come from the callback having run.
    bool hadString = true;
    label.setText(QString(), [&](AttributedString text) {
        hadString = text.hasString();
        return withLineSpacing(std::move(text), 3.0);
    });
    EXPECT_FALSE(hadString);
    EXPECT_TRUE(label.attributedText().runs().empty());

    label.setText(QString(""), [&](AttributedString text) {
        hadString = text.hasString();
        return text;
    });
    // The first callback left this false, so true shows that the second one ran as well.
    EXPECT_TRUE(hadString);
    EXPECT_EQ(label.sizeThatFits(300), QSize(0, 0));
}

TEST(RichTextLabel, LineSpacingAddsBetweenTheLines) {
    RichTextLabel plain;
    RichTextLabel spaced;
    for (RichTextLabel* label : {&plain, &spaced}) {
        label->setFont(pixelFont(14));
        // A height of 10 is less than one line of this font, so a count above two shows that
        // lineCount follows the width alone.
        label->resize(300, 10);
    }
    plain.setText(kDescription);
    spaced.setText(kDescription,
                   [](AttributedString text) { return withLineSpacing(std::move(text), 3.0); });

    const int lines = plain.lineCount();
    ASSERT_GT(lines, 2);
    EXPECT_EQ(spaced.lineCount(), lines);
    const QSize plainSize = plain.sizeThatFits(300);
    const QSize spacedSize = spaced.sizeThatFits(300);
    EXPECT_LE(plainSize.width(), 300);
    // Spacing goes between lines, not after the last: four lines have three gaps and grow by 9
    // pixels. The tolerance of 1 allows for sizes rounded to whole pixels.
    EXPECT_NEAR(spacedSize.height() - plainSize.height(), 3.0 * (lines - 1), 1.0);
    // Here the tolerance is one pixel for each line, as every line height may be rounded by
    // itself.
    EXPECT_NEAR(plainSize.height(), lines * QFontMetricsF(pixelFont(14)).height(), lines);
}

TEST(RichTextLabel, ABoldRunTakesMoreRoom) {
    RichTextLabel plain;
    RichTextLabel bold;
    for (RichTextLabel* label : {&plain, &bold}) {
        label->setFont(pixelFont(16));
        label->setText("Season 3 Episode 12");
    }
    AttributedString text = bold.attributedText();
    AttributedString::Attributes heavy;
    heavy.bold = true;
    // The range 0 to 7 is "Season 3". It splits the text into two runs, so index 3 is bold and
    // index 9, the E of "Episode", is not.
    text.addAttributes(heavy, 0, 8);
    bold.setAttributedText(text);

    EXPECT_GT(bold.sizeHint().width(), plain.sizeHint().width());
    EXPECT_EQ(bold.attributedText().runs().size(), 2u);
    EXPECT_EQ(bold.attributedText().attributesAtIndex(3).bold, true);
    EXPECT_FALSE(bold.attributedText().attributesAtIndex(9).bold);
}

TEST(RichTextLabel, SegmentsDrawInTheirOwnColours) {
    RichTextLabel label;
    label.setFont(pixelFont(30));
    AttributedString::Attributes red;
    red.foregroundColor = QColor(Qt::red);
    AttributedString::Attributes blue;
    blue.foregroundColor = QColor(Qt::blue);
    // The space puts the middle of the label between the colours: with letters h wide and a space
    // s wide, half the width is 4h + s/2. The tests below also stay 10 pixels clear of it.
    AttributedString text("HHHH ", red);
    text.append(AttributedString("HHHH", blue));
    label.setAttributedText(text);
    label.setBackgroundColor(Qt::white);
    label.sizeToFit();

    const QImage image = label.grab().toImage();
    const int half = label.width() / 2;
    EXPECT_TRUE(draws(image, QRect(0, 0, half - 10, label.height()), Qt::red));
    EXPECT_FALSE(draws(image, QRect(0, 0, half - 10, label.height()), Qt::blue));
    EXPECT_TRUE(draws(image, QRect(half + 10, 0, half - 10, label.height()), Qt::blue));
}

TEST(RichTextLabel, TheLineLimitCutsTheLastLine) {
    RichTextLabel label;
    label.setFont(pixelFont(14));
    label.resize(300, 10);
    label.setText(kDescription);
    // Both values are read before the limit is set, to have the uncut text to compare with.
    const int all = label.lineCount();
    const int full = label.sizeThatFits(300).height();

    label.setNumberOfLines(2);
    EXPECT_EQ(label.lineCount(), 2);
    EXPECT_LT(label.sizeThatFits(300).height(), full);
    EXPECT_GT(all, 2);

    label.sizeToFit();
    EXPECT_LE(label.width(), 300);
    // The label may end up narrower than 300, yet its height must still be the one worked out for
    // 300.
    EXPECT_EQ(label.height(), label.sizeThatFits(300).height());
    EXPECT_FALSE(label.grab().isNull());
}
