/*
 * Shows alerts over a small window with a text field and a button, and checks what reaches those
 * two widgets, what the handlers are told and how long an alert lives. The fixture makes its
 * window the host before each test and withdraws it afterwards. Coverage is judged by hit testing
 * with childAt, while clicks and keys are sent straight to a widget, so stacking and input
 * blocking are proved separately. Tests dismiss the alerts they show, because a shown alert stays
 * alive without its creator.
 */
#include "platform/ui/AlertView.h"

#include "tests/support/Wait.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class AlertViewInWindow : public ::testing::Test {
protected:
    void SetUp() override {
        window.resize(800, 600);
        // The window owns the field and the button as their parent and deletes them with itself.
        field = new QLineEdit(&window);
        field->setGeometry(10, 10, 200, 30);
        button = new QPushButton(QStringLiteral("under"), &window);
        button->setGeometry(10, 50, 200, 30);
        QObject::connect(button, &QPushButton::clicked, [this] { ++underClicks; });
        window.show();
        AlertView::setHostWindow(&window);
    }

    void TearDown() override {
        // The window is a member and is destroyed after TearDown, so the host is cleared first;
        // the turn of the event loop then handles queued work while the window still exists.
        AlertView::setHostWindow(nullptr);
        spinEventLoop(0);
    }

    // The widget a tap at the point of the window would reach.
    QWidget* reachedAt(QPoint point) const { return window.childAt(point); }

    // The click goes to the button itself, whatever lies above it. A missing button ends only this
    // helper with a failure; the calling test goes on.
    static void tap(const AlertView& alert, int index) {
        QAbstractButton* target = alert.buttonAtIndex(index);
        ASSERT_NE(target, nullptr);
        QTest::mouseClick(target, Qt::LeftButton);
    }

    QWidget window;
    QLineEdit* field = nullptr;
    QPushButton* button = nullptr;
    int underClicks = 0;
};

// childAt gives the deepest child, which may be a label or button within the alert, so descendants
// count as the view. It gives null where the window has no child.
bool covers(const QWidget* view, const QWidget* reached) {
    return reached && (reached == view || view->isAncestorOf(reached));
}

} // namespace

TEST_F(AlertViewInWindow, DrawnInsideTheWindowAboveEverything) {
    auto alert = AlertView::alertViewWithTitle("Title", "Message", "Cancel");
    alert->show();
    ASSERT_TRUE(alert->isVisible());
    QWidget* view = alert->view();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->window(), &window);
    EXPECT_EQ(view->geometry(), window.rect());
    // The point (20, 20) lies on the text field, which would be hit if the alert did not cover it.
    EXPECT_TRUE(covers(view, reachedAt({20, 20})));

    // Something the screen adds later still lies beneath the alert.
    auto* later = new QWidget(&window);
    // A new child goes on top of its siblings in Qt, so the alert has to raise itself again to be
    // hit at the centre.
    later->setGeometry(0, 0, 800, 600);
    later->show();
    EXPECT_TRUE(covers(view, reachedAt({400, 300})));

    // No event loop is spun before the check, so the view has to follow during the resize itself.
    window.resize(1000, 700);
    EXPECT_EQ(view->geometry(), window.rect());

    const QList<QLabel*> labels = view->findChildren<QLabel*>();
    QStringList texts;
    for (const QLabel* label : labels)
        texts << label->text();
    // Comparing the whole list also fixes the order, title before message, and rules out a further
    // label.
    EXPECT_EQ(texts, QStringList({"Title", "Message"}));
    tap(*alert, 0);
}

TEST_F(AlertViewInWindow, HoldsTheWindowsInputUntilTapped) {
    field->setFocus();
    auto alert = AlertView::alertViewWithTitle("Title", {}, "Cancel");
    alert->show();
    // These events are delivered directly to the covered widgets. An alert that merely lay on top
    // would not stop them; it has to hold them back itself.
    QTest::keyClicks(field, "abc");
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(field->text(), QString());
    EXPECT_EQ(underClicks, 0);

    tap(*alert, 0);
    EXPECT_FALSE(alert->isVisible());
    // The same input now gets through, which shows that the empty result above came from the alert
    // and not from widgets that ignore input.
    QTest::keyClicks(field, "abc");
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(field->text(), QStringLiteral("abc"));
    EXPECT_EQ(underClicks, 1);
}

TEST_F(AlertViewInWindow, TapsReportTheButtonIndexWillBeforeDid) {
    struct Case {
        const char* cancel; // nullptr: no cancel button
        QStringList others;
        int tapped;
        int expectedCancelIndex;
        int expectedFirstOther;
    };
    // Cancel takes index 0 when there is one and the others follow, so tapping 2 of "Cancel",
    // "One", "Two" answers "Two". Without a cancel button its index is -1 and the others start at
    // 0; without others, the first other index is -1.
    const Case cases[] = {
        {"Cancel", {}, 0, 0, -1},
        {"Cancel", {"Retry"}, 0, 0, 1},
        {"Cancel", {"Retry"}, 1, 0, 1},
        {nullptr, {"Retry"}, 0, -1, 0},
        {"Cancel", {"One", "Two"}, 2, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tapped);
        const QString cancel = c.cancel ? QString::fromLatin1(c.cancel) : QString();
        auto alert = AlertView::alertViewWithTitle("T", "M", cancel, c.others);
        EXPECT_EQ(alert->cancelButtonIndex(), c.expectedCancelIndex);
        EXPECT_EQ(alert->firstOtherButtonIndex(), c.expectedFirstOther);
        EXPECT_EQ(alert->numberOfButtons(), int(c.others.size()) + (c.cancel ? 1 : 0));

        // Each entry holds the index and whether the alert was visible at that moment. Tapping 2
        // must give "will 2 1" and then "did 2 0": still shown in the first handler, gone in the
        // second.
        QStringList calls;
        alert->setWillDismissHandler([&](AlertView& shown, int index) {
            calls << QStringLiteral("will %1 %2").arg(index).arg(shown.isVisible());
        });
        alert->setDidDismissHandler([&](AlertView& shown, int index) {
            calls << QStringLiteral("did %1 %2").arg(index).arg(shown.isVisible());
        });
        alert->show();
        EXPECT_EQ(alert->buttonAtIndex(c.tapped)->text(), alert->buttonTitleAtIndex(c.tapped));
        tap(*alert, c.tapped);
        EXPECT_EQ(calls, QStringList({QStringLiteral("will %1 1").arg(c.tapped),
                                      QStringLiteral("did %1 0").arg(c.tapped)}));
        // Gone for good: no second answer.
        alert->dismissWithClickedButtonIndex(c.tapped);
        EXPECT_EQ(calls.size(), 2);
    }
}

TEST_F(AlertViewInWindow, ReturnTapsTheFocusedButtonAndEscapeTheCancelOne) {
    struct Case {
        const char* cancel; // nullptr: no cancel button
        QStringList others;
        int focused;
        Qt::Key key;
        int answered; // -1: none
    };
    // Return and Enter answer with the focused button, Escape with the cancel button even when
    // "Retry" has the focus. Without a cancel button Escape answers nothing and the alert stays.
    const Case cases[] = {
        {"Cancel", {}, 0, Qt::Key_Return, 0},        {"Cancel", {"Retry"}, 1, Qt::Key_Enter, 1},
        {"Cancel", {"Retry"}, 1, Qt::Key_Escape, 0}, {nullptr, {"Retry"}, 0, Qt::Key_Escape, -1},
        {nullptr, {"Retry"}, 0, Qt::Key_Return, 0},
    };
    // Keyboard focus takes effect only in an active window.
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.focused << " key " << c.key);
        auto alert = AlertView::alertViewWithTitle(
            "T", "M", c.cancel ? QString::fromLatin1(c.cancel) : QString(), c.others);
        int answered = -1;
        alert->setDidDismissHandler([&](AlertView&, int index) { answered = index; });
        alert->show();
        alert->buttonAtIndex(c.focused)->setFocus();
        QTest::keyClick(alert->buttonAtIndex(c.focused), c.key);
        EXPECT_EQ(answered, c.answered);
        EXPECT_EQ(alert->isVisible(), c.answered < 0);
        // The alert that Escape left open would hold the window's input during the next case.
        if (alert->isVisible())
            alert->dismissWithClickedButtonIndex(0);
    }
}

TEST_F(AlertViewInWindow, ShownAlertLivesUntilDismissed) {
    std::weak_ptr<AlertView> weak;
    int answers = 0;
    {
        auto alert = AlertView::alertViewWithTitle("T", {}, "OK");
        alert->setDidDismissHandler([&](AlertView&, int) { ++answers; });
        alert->show();
        // Once the block ends this test holds only a weak reference, so whatever keeps the alert
        // alive is on the side of AlertView.
        weak = alert;
    }
    ASSERT_FALSE(weak.expired());
    QAbstractButton* ok = weak.lock()->buttonAtIndex(0);
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_EQ(answers, 1);
    // The last reference has to be gone when the click returns, before the event loop turns.
    EXPECT_TRUE(weak.expired());
    spinEventLoop(0);
}

TEST_F(AlertViewInWindow, NewestAlertIsOnTopAndTheOneBelowStays) {
    auto first = AlertView::alertViewWithTitle("first", {}, "OK");
    auto second = AlertView::alertViewWithTitle("second", {}, "OK");
    first->show();
    second->show();
    second->show(); // once only
    EXPECT_TRUE(covers(second->view(), reachedAt({400, 300})));
    // Input of the window belongs to the topmost alert only.
    QTest::mouseClick(first->buttonAtIndex(0), Qt::LeftButton);
    EXPECT_TRUE(first->isVisible());

    // One tap must clear the second alert entirely. Had the repeated show put it up twice, the
    // first would still be covered at the centre.
    tap(*second, 0);
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(covers(first->view(), reachedAt({400, 300})));
    tap(*first, 0);
    EXPECT_FALSE(first->isVisible());
}

TEST_F(AlertViewInWindow, HostFoundWithoutBeingSet) {
    // Undoes what the fixture set, so the alert has to find the visible window by itself.
    AlertView::setHostWindow(nullptr);
    auto alert = AlertView::alertViewWithTitle("T", {}, "OK");
    alert->show();
    ASSERT_NE(alert->view(), nullptr);
    EXPECT_EQ(alert->view()->window(), &window);
    tap(*alert, 0);
}

TEST_F(AlertViewInWindow, WindowThatGoesAwayTakesItsAlert) {
    // Allocated on the heap so that the test can delete it while its alert is up.
    auto* transient = new QWidget;
    transient->resize(300, 200);
    transient->show();
    AlertView::setHostWindow(transient);
    int answers = 0;
    auto alert = AlertView::alertViewWithTitle("T", {}, "OK");
    alert->setDidDismissHandler([&](AlertView&, int) { ++answers; });
    alert->show();
    delete transient;
    EXPECT_FALSE(alert->isVisible());
    // The local pointer keeps the alert object alive beyond its view, so view() has to turn null
    // instead of pointing at a deleted widget. A vanished window is no answer, and the handler
    // stays silent.
    EXPECT_EQ(alert->view(), nullptr);
    EXPECT_EQ(answers, 0);
}

TEST_F(AlertViewInWindow, AFocusTurnedBackAfterTheAlertWentStaysWhereItIs) {
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    auto alert = AlertView::alertViewWithTitle("Title", {}, "OK");
    alert->show();
    spinEventLoop(0);
    // The focus strays while the alert shows and is turned back from the event loop; the alert
    // is answered before that happens.
    field->setFocus();
    alert->dismissWithClickedButtonIndex(0);
    // The queued turning back of the focus gets its chance here, with no alert left to receive it.
    spinEventLoop(20);
    EXPECT_EQ(QApplication::focusWidget(), field) << "not a button of the alert that went";
}
