/*
 * Drives the segmented switcher, the carousel item and the slider item through their public calls
 * and checks the state a person would see. The switcher cases are a table: each string of presses
 * is replayed on a new control, whose actions log what ran and what the control looked like at
 * that moment. The fade test steps a manual clock, so no real time passes. The slider test selects
 * and deselects one cell and compares its colours and picture height.
 */
#include "screens/views/QVRCarouselItemView.h"
#include "screens/views/QVRSegmentedControl.h"
#include "screens/views/QVRSliderItem.h"

#include "core/ui/UIColorQVR.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include "tests/support/ManualTimeSource.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/Screenshot.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

// The switcher after a sequence of presses ('L', 'R', 'l' and 'r' for pressLeftButton and
// pressRightButton, capitals as taps on the buttons).
struct SwitcherCase {
    const char* presses;
    int index;
    const char* actions;
};

class Switcher : public ::testing::TestWithParam<SwitcherCase> {};

TEST_P(Switcher, RunsAnActionOnlyWhenTheSideChanges) {
    QVRSegmentedControl control;
    // Each action adds one character to both strings, so position i of indexSeen belongs to
    // position i of ran. That holds while the index is a single digit, 0 or 1, inside an action.
    QString ran;
    QString indexSeen;
    control.setupWithLeftSegmentTitle(
        QStringLiteral("most watched"),
        [&] {
            ran += 'L';
            indexSeen += QString::number(control.selectedButtonIndex());
            // Fixes the order within a press: the index changes, the action runs, and only then
            // does the button turn selected.
            EXPECT_FALSE(control.leftButton()->isSelected()) << "selected after the action";
        },
        QStringLiteral("latest"),
        [&] {
            ran += 'R';
            indexSeen += QString::number(control.selectedButtonIndex());
            EXPECT_FALSE(control.rightButton()->isSelected()) << "selected after the action";
        });
    // mouseClick aims at the middle of a button, so the control needs a real size and must be
    // shown before the capitals are played.
    control.resize(300, 40);
    control.show();
    for (const char* p = GetParam().presses; *p; ++p) {
        switch (*p) {
        case 'L':
            QTest::mouseClick(control.leftButton(), Qt::LeftButton);
            break;
        case 'R':
            QTest::mouseClick(control.rightButton(), Qt::LeftButton);
            break;
        case 'l':
            control.pressLeftButton();
            break;
        case 'r':
            control.pressRightButton();
            break;
        }
    }
    const int index = GetParam().index;
    EXPECT_EQ(control.selectedButtonIndex(), index);
    EXPECT_EQ(ran, QString::fromLatin1(GetParam().actions));
    for (qsizetype i = 0; i < ran.size(); ++i)
        EXPECT_EQ(indexSeen[i], ran[i] == 'L' ? '0' : '1') << "the index is set first";
    // With index -1 both comparisons are false, so neither button may be selected before the first
    // press.
    EXPECT_EQ(control.leftButton()->isSelected(), index == 0);
    EXPECT_EQ(control.rightButton()->isSelected(), index == 1);
}

// In "LlRr" the tap L runs the left action, l finds that side already chosen and runs nothing, R
// changes sides, and r again does nothing: actions "LR", index 1.
INSTANTIATE_TEST_SUITE_P(Presses, Switcher,
                         ::testing::Values(SwitcherCase{"", -1, ""}, SwitcherCase{"r", 1, "R"},
                                           SwitcherCase{"rr", 1, "R"}, SwitcherCase{"RR", 1, "R"},
                                           SwitcherCase{"rL", 0, "RL"},
                                           SwitcherCase{"LlRr", 1, "LR"},
                                           SwitcherCase{"lrl", 0, "LRL"}));

TEST(SwitcherSetup, SelectsNothingAndShowsBothTitles) {
    QVRSegmentedControl control;
    control.setupWithLeftSegmentTitle(QStringLiteral("most watched"), {}, QStringLiteral("latest"),
                                      {});
    // Both actions are empty here, and the press must still move the index to 0.
    control.pressLeftButton();
    EXPECT_EQ(control.selectedButtonIndex(), 0) << "a missing action is no fault";
    EXPECT_EQ(control.leftButton()->title(), QStringLiteral("most watched"));
    EXPECT_EQ(control.rightButton()->title(), QStringLiteral("latest"));
}

TEST(CarouselItem, FadesAtOnceOrOverAQuarterSecond) {
    // Declared before the item, so the clock is still there when the item is destroyed.
    ManualTimeSource clock;
    QVRCarouselItemView item;
    item.resize(770, 433);
    item.setFaded(true, false);
    EXPECT_DOUBLE_EQ(item.fadeView()->alpha(), 0.75);
    // isHidden reads the view's own flag. isVisible would also depend on the item around it, which
    // this test does not show.
    EXPECT_TRUE(item.activeItemFade()->isHidden());

    item.setFaded(false, true);
    clock.advance(0.1);
    EXPECT_GT(item.fadeView()->alpha(), 0.0);
    EXPECT_LT(item.fadeView()->alpha(), 0.75);
    // 0.1 and 0.2 make 0.3 seconds, past the quarter second, so the fade has reached its end
    // value.
    clock.advance(0.2);
    EXPECT_DOUBLE_EQ(item.fadeView()->alpha(), 0.0);
    EXPECT_FALSE(item.activeItemFade()->isHidden());

    item.setFaded(true, true);
    item.setFaded(false, false);
    // Long enough for the first fade to finish if it were still running, which would leave the
    // alpha at 0.75.
    clock.advance(0.3);
    EXPECT_DOUBLE_EQ(item.fadeView()->alpha(), 0.0) << "a later fade wins over a running one";
}

TEST(SliderItem, ReturnsToTheNormalLookAfterAHighlight) {
    QVRSliderItem cell;
    EXPECT_EQ(cell.reuseIdentifier(), QStringLiteral("QVRSliderItem"));
    cell.resize(240, 205);
    cell.titleLabel()->setText(QStringLiteral("Harbour Lights"));
    cell.subtitleLabel()->setText(QStringLiteral("Season 2 Episode 3:10\nqvr1"));
    cell.setItemSelected(true);
    EXPECT_FALSE(cell.selectedView()->isHidden());
    EXPECT_EQ(cell.titleLabel()->textColor(), UIColorQVR::contentSliderTitleSelectedTextColor());
    EXPECT_EQ(cell.subtitleLabel()->textColor(),
              UIColorQVR::contentSliderSubtitleSelectedTextColor());
    Screenshot::save(cell, QStringLiteral("views/slider-item-selected"));
    cell.setItemSelected(false);
    EXPECT_TRUE(cell.selectedView()->isHidden());
    EXPECT_EQ(cell.titleLabel()->textColor(), UIColorQVR::contentSliderTitleTextColor());
    EXPECT_EQ(cell.subtitleLabel()->textColor(), UIColorQVR::contentSliderSubtitleTextColor());
    // Integer steps from the left: 240 * 9 = 2160, and 2160 / 16 = 135. Written as 9 / 16 first,
    // it would be 0.
    EXPECT_EQ(cell.imageView()->height(), 240 * 9 / 16);
}

} // namespace
