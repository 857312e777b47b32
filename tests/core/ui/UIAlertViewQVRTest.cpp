/*
 * Builds alerts with a retry and a cancel title, clicks their buttons with simulated mouse events
 * and records which blocks run. Each block appends a word to a list, so the list shows both the
 * choice and the order: the dismiss block first, then the block of the tapped button. The fixture
 * supplies the host window that alerts need in place before they are shown.
 */
#include "core/ui/UIAlertViewQVR.h"
#include "platform/ui/AlertView.h"

#include "tests/support/QtPrinters.h"
#include "tests/support/Wait.h"

#include <QAbstractButton>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

class AlertWithBlocks : public ::testing::Test {
protected:
    void SetUp() override {
        window.resize(600, 400);
        window.show();
        AlertView::setHostWindow(&window);
    }
    void TearDown() override {
        // The host pointer is cleared while the window still exists, since the window member is
        // destroyed only after TearDown.
        AlertView::setHostWindow(nullptr);
        spinEventLoop(0);
    }

    QWidget window;
};

} // namespace

TEST_F(AlertWithBlocks, ButtonsFollowTheGivenTitlesAndRunTheirBlocksAfterTheDismissBlock) {
    struct Case {
        const char* name;
        QString retry;
        QString cancel;
        QStringList buttons;
        int tapped;
        QStringList calls;
    };
    // A null title leaves its button out, and cancel comes before retry. The index of retry
    // therefore depends on the other title: 1 when both are given, 0 in "retry only".
    const Case cases[] = {
        {"cancel", {}, "Cancel", {"Cancel"}, 0, {"dismiss", "cancel"}},
        {"both, cancel", "Retry", "Cancel", {"Cancel", "Retry"}, 0, {"dismiss", "cancel"}},
        {"both, retry", "Retry", "Cancel", {"Cancel", "Retry"}, 1, {"dismiss", "recovery"}},
        {"retry only", "Retry", {}, {"Retry"}, 0, {"dismiss", "recovery"}},
        {"empty titles count", "", "", {"", ""}, 1, {"dismiss", "recovery"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList calls;
        auto alert = UIAlertViewQVR::alertViewWithTitle(
            "Title", "Message", c.retry, c.cancel, [&] { calls << "recovery"; },
            [&] { calls << "cancel"; });
        UIAlertViewQVR::addDissmissBlock(*alert, [&] {
            calls << "dismiss";
            // The dismiss block runs while the alert is still on screen.
            EXPECT_TRUE(alert->isVisible());
        });
        EXPECT_FALSE(alert->isVisible()); // made, not shown
        QStringList buttons;
        for (int i = 0; i < alert->numberOfButtons(); ++i)
            buttons << alert->buttonTitleAtIndex(i);
        EXPECT_EQ(buttons, c.buttons);

        alert->show();
        QTest::mouseClick(alert->buttonAtIndex(c.tapped), Qt::LeftButton);
        EXPECT_EQ(calls, c.calls);
    }
}

TEST_F(AlertWithBlocks, AbsentBlocksAndALaterDismissBlock) {
    QStringList calls;
    auto alert = UIAlertViewQVR::alertViewWithTitle({}, {}, "Retry", "Cancel", nullptr, nullptr);
    UIAlertViewQVR::addDissmissBlock(*alert, [&] { calls << "first"; });
    // There is one dismiss block per alert: the second replaces the first, and a null one leaves
    // the second in place.
    UIAlertViewQVR::addDissmissBlock(*alert, [&] { calls << "second"; });
    UIAlertViewQVR::addDissmissBlock(*alert, nullptr); // changes nothing
    alert->show();
    QTest::mouseClick(alert->buttonAtIndex(1), Qt::LeftButton);
    EXPECT_EQ(calls, QStringList({"second"}));
    EXPECT_FALSE(alert->isVisible());
}
