/*
 * Checks the detail panels by themselves, with no controller or server behind them. The styling
 * test treats descriptionStyle() as a plain function from text to styled text. The panel tests
 * give a panel a width, fill it through its setters and then compare its height with the place
 * where the description ends, so they test the panel's own layout and not fixed pixel values.
 */
#include "screens/details/QVREpisodeDetails.h"
#include "screens/details/QVRSeasonChooserItem.h"
#include "screens/details/QVRSeriesDetails.h"

#include "core/ui/UIColorQVR.h"
#include "core/ui/UIFontQVR.h"
#include "platform/ui/Label.h"

#include "tests/support/QtPrinters.h"
#include "tests/support/Screenshot.h"

#include <gtest/gtest.h>

namespace {

TEST(DetailsPanels, DescriptionsGetTheLineSpacingOverTheirWholeLength) {
    const struct {
        const char* name;
        AttributedString text;
        bool styled;
    } cases[] = {
        {"no string", AttributedString(), false},
        {"one letter", AttributedString(QStringLiteral("a")), true},
        {"a paragraph", AttributedString(QStringLiteral("A harbour town, three families.")), true},
    };
    for (const auto& c : cases) {
        const AttributedString styled = QVRDetailsPanel::descriptionStyle(c.text);
        EXPECT_EQ(styled.string(), c.text.string()) << c.name;
        // An empty text has no runs, so the flag starts as false there instead of passing for want
        // of anything to check. Otherwise a single run without the style turns it off for good.
        bool everywhere = !styled.runs().empty();
        int covered = 0;
        for (const AttributedString::Run& run : styled.runs()) {
            everywhere = everywhere && run.attributes.paragraphStyle &&
                         run.attributes.paragraphStyle->lineSpacing == 3.0;
            covered += run.length;
        }
        EXPECT_EQ(everywhere, c.styled) << c.name;
        // The run lengths must add up to the text's length, 1 for "a", so spacing set on just a
        // part of the text would fail here.
        EXPECT_EQ(covered, c.styled ? c.text.length() : 0) << c.name;
    }
}

TEST(DetailsPanels, TheEpisodePanelFollowsItsContent) {
    QVREpisodeDetails panel;
    panel.setBackgroundColor(UIColorQVR::QVRBackgroundColor());
    EXPECT_EQ(panel.titleLabel()->font(), UIFontQVR::titleFontLarge());
    // The height of 10 is far too small on purpose: the panel has to grow by itself for the
    // comparisons below to hold.
    panel.resize(600, 10);
    panel.titleLabel()->setText(QStringLiteral("Harbour Lights"));
    panel.seasonDeatailsLabel()->setText(QStringLiteral("Season 2 · Episode 3/10"));
    panel.channelDetailsLabel()->setText(QStringLiteral("qvr1"));
    panel.publishedDetailslabel()->setText(QStringLiteral("Published 31.12.14 at 20:15"));
    panel.availableDetailsLabel()->setText(QStringLiteral("Available until 31.01.15 at 23:59"));
    panel.setDescription(
        QStringLiteral("Three families and one harbour, over one long summer. ").repeated(6));
    const int withGuide = panel.height();
    EXPECT_GT(withGuide, panel.descriptionLabel()->geometry().bottom());
    EXPECT_GT(panel.descriptionLabel()->height(), 40) << "wrapped over several lines";
    Screenshot::save(panel, QStringLiteral("details/episode-panel"));

    panel.EPGContainerView()->setHidden(true);
    // Setting the same text once more makes the panel measure itself with the guide hidden. As the
    // text is unchanged, the difference in height can come from the guide alone.
    panel.setDescription(panel.descriptionLabel()->text());
    EXPECT_LT(panel.height(), withGuide) << "a hidden guide takes no room";
}

TEST(DetailsPanels, SeriesPanelAndChooserItem) {
    QVRSeriesDetails panel;
    panel.resize(600, 10);
    panel.setDescription(QStringLiteral("A short one."));
    EXPECT_EQ(panel.descriptionDetailsLabel()->text(), QStringLiteral("A short one."));
    EXPECT_GT(panel.height(), panel.descriptionDetailsLabel()->geometry().bottom());
    QVRSeasonChooserItem item;
    EXPECT_EQ(item.reuseIdentifier(), QStringLiteral("QVRSeasonChooserItem"));
    item.resize(120, 44);
    // Qt holds back the resize event of a hidden widget until it is shown, so the label's geometry
    // is read after this call.
    item.show();
    EXPECT_EQ(item.seasonLabel()->geometry(), QRect(0, 0, 120, 44));
}

} // namespace
