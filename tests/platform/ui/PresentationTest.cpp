/*
 * Drives modal presentation through real controllers and windows, and checks the order of
 * appearance callbacks, geometry, input, focus and ownership. Controllers made by the fixture
 * write their callbacks into one shared log, and completions made by note() append to the same
 * log, so one comparison covers the order of both. Animated transitions follow a manual clock that
 * the tests advance, and deferred deletions are flushed by hand, since the tests run no event
 * loop.
 */
#include "platform/ui/AlertView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include "tests/platform/ui/LoggingViewController.h"
#include "tests/support/ManualTimeSource.h"
#include "tests/support/QtPrinters.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QGraphicsOpacityEffect>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

class Presentation : public ::testing::Test {
protected:
    void SetUp() override {
        // The root's own first appearance is logged too; clearing after show() gives each test an
        // empty log with the root already on screen.
        root = new LoggingViewController(QStringLiteral("root"), &log);
        window.setRootViewController(root);
        window.show();
        log.clear();
    }

    void TearDown() override {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    LoggingViewController*
    make(const QString& name, ModalPresentationStyle style = ModalPresentationStyle::FullScreen,
         ModalTransitionStyle transition = ModalTransitionStyle::CoverVertical) {
        auto* controller = new LoggingViewController(name, &log);
        controller->setModalPresentationStyle(style);
        controller->setModalTransitionStyle(transition);
        return controller;
    }

    // The completion captures the fixture by pointer and the text by value, so it can run long
    // after note() has returned, as long as the fixture lives.
    ViewController::Completion note(const QString& what) {
        return [this, what] { log.append(what); };
    }

    // The root of a second window that is not shown yet.
    LoggingViewController* unshownRoot(const QString& name) {
        auto* controller = make(name);
        unshown.setRootViewController(controller);
        return controller;
    }

    // One second is past the end of the transitions used here; the steps of 0.1 to 0.17 that tests
    // take themselves land inside them.
    void finishTransitions() { clock.advance(1.0); }
    static void deleteLater() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Members are destroyed in reverse order, so the windows go before the log and the clock. Keep
    // the log above the windows: controllers write to it through a pointer.
    ManualTimeSource clock;
    QStringList log;
    Window window;
    Window unshown;
    LoggingViewController* root = nullptr;
};

// One colour, and how often it was drawn.
class PaintCounting : public QWidget {
public:
    PaintCounting(const QColor& color, QWidget* parent)
        : QWidget(parent)
        , m_color(color) {}
    // Paints caused by grab() count as well, so a comparison has to start from a value read after
    // a grab.
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override {
        ++paints;
        QPainter(this).fillRect(rect(), m_color);
    }

private:
    QColor m_color;
};

// The layout keeps the coloured widget as large as the view. show() makes it visible at once when
// the view is already on screen, as the root's is.
PaintCounting* fillWith(ViewController* controller, const QColor& color) {
    auto* layout = new QVBoxLayout(controller->view());
    layout->setContentsMargins(0, 0, 0, 0);
    auto* painted = new PaintCounting(color, controller->view());
    layout->addWidget(painted);
    painted->show();
    return painted;
}

// Meant for a presented controller: its view sits in a container, and the container in a layer.
// With a view that has no parent widget, layerOf() would go through a null pointer.
QWidget* containerOf(ViewController* controller) {
    return controller->view()->parentWidget();
}

QWidget* layerOf(ViewController* controller) {
    return containerOf(controller)->parentWidget();
}

} // namespace

TEST_F(Presentation, FullScreenCoversItsPresenterInOrder) {
    for (const bool animated : {false, true}) {
        SCOPED_TRACE(animated ? "animated" : "not animated");
        log.clear();
        auto* modal = make(QStringLiteral("modal"));
        root->presentViewController(modal, animated, note(QStringLiteral("presented")));
        // The star marks a callback that was told the change is animated.
        const QString a = animated ? QStringLiteral("*") : QString();
        // The will-callbacks come as soon as the call is made, the leaving screen first. The
        // did-callbacks and the completion wait for the end of the transition.
        const QStringList started{"modal.viewDidLoad", "root.willDisappear" + a,
                                  "modal.willAppear" + a};
        const QStringList presented =
            started + QStringList{"root.didDisappear" + a, "modal.didAppear" + a, "presented"};
        EXPECT_EQ(root->presentedViewController(), modal);
        EXPECT_EQ(modal->presentingViewController(), root);
        if (animated) {
            EXPECT_EQ(joined(log), joined(started)) << "the transition runs first";
            clock.advance(0.1);
            EXPECT_EQ(joined(log), joined(started));
        }
        finishTransitions();
        EXPECT_EQ(joined(log), joined(presented));
        EXPECT_EQ(layerOf(modal)->geometry(), window.presentationArea()->rect());

        log.clear();
        root->dismissViewController(animated, note(QStringLiteral("dismissed")));
        finishTransitions();
        EXPECT_EQ(joined(log), joined(QStringList({"modal.willDisappear" + a, "root.willAppear" + a,
                                                   "modal.didDisappear" + a, "root.didAppear" + a,
                                                   "dismissed"})));
        EXPECT_EQ(root->presentedViewController(), nullptr);
        EXPECT_TRUE(root->isOnScreen());
        // Destroys the dismissed modal before the next round makes its own; that round also shows
        // that the root can present again.
        deleteLater();
    }
}

TEST_F(Presentation, FormSheetLeavesItsPresenterOnScreen) {
    auto* sheet = make(QStringLiteral("sheet"), ModalPresentationStyle::FormSheet,
                       ModalTransitionStyle::CrossDissolve);
    sheet->setPreferredContentSize(QSize(450, 332));
    root->presentViewController(sheet, true, note(QStringLiteral("presented")));
    finishTransitions();
    // The root has no entries here: a sheet leaves it visible, so it neither disappears now nor
    // appears again on dismissal.
    EXPECT_EQ(joined(log), joined(QStringList({"sheet.viewDidLoad", "sheet.willAppear*",
                                               "sheet.didAppear*", "presented"})));
    EXPECT_TRUE(root->isOnScreen());

    log.clear();
    sheet->dismissViewController(false, note(QStringLiteral("dismissed")));
    // Without animation the dismissal is complete when the call returns, so the log is read
    // without moving the clock.
    EXPECT_EQ(joined(log),
              joined(QStringList({"sheet.willDisappear", "sheet.didDisappear", "dismissed"})));
    EXPECT_TRUE(root->isOnScreen());
}

TEST_F(Presentation, FormSheetIsCentredAtItsPreferredSizeAndKeepsASizeItsScreenSets) {
    auto* sheet = make(QStringLiteral("sheet"), ModalPresentationStyle::FormSheet);
    sheet->setPreferredContentSize(QSize(450, 332));
    root->presentViewController(sheet, false);
    const QSize area = window.presentationArea()->size();
    QWidget* container = containerOf(sheet);
    EXPECT_EQ(container->objectName(), QStringLiteral("formSheetContainer"));
    // Centring halves the leftover space in whole pixels: in an area 1024 wide, a sheet 450 wide
    // would start at (1024 - 450) / 2 = 287.
    EXPECT_EQ(container->geometry(),
              QRect(QPoint((area.width() - 450) / 2, (area.height() - 332) / 2), QSize(450, 332)));
    EXPECT_EQ(sheet->view()->geometry(), container->rect());

    // As the busy overlay does in its did-appear: its container becomes 100 by 100.
    container->setGeometry(0, 0, 100, 100);
    // The new size is kept but the position 0, 0 is not: the container is centred again at once.
    EXPECT_EQ(container->geometry(),
              QRect(QPoint((area.width() - 100) / 2, (area.height() - 100) / 2), QSize(100, 100)));
    // Resizing the window must centre the size set last, not bring back the preferred 450 by 332.
    window.resize(768, 1024);
    const QSize turned = window.presentationArea()->size();
    EXPECT_EQ(
        container->geometry(),
        QRect(QPoint((turned.width() - 100) / 2, (turned.height() - 100) / 2), QSize(100, 100)));
}

TEST_F(Presentation, FormSheetBackdropTakesAllInputAndAlertsStayAbove) {
    auto* under = new QPushButton(QStringLiteral("under"), root->view());
    under->setGeometry(10, 10, 120, 40);
    under->show();
    int underClicks = 0;
    QObject::connect(under, &QPushButton::clicked, [&underClicks] { ++underClicks; });
    QTest::mouseClick(under, Qt::LeftButton);
    ASSERT_EQ(underClicks, 1);

    auto* sheet = make(QStringLiteral("sheet"), ModalPresentationStyle::FormSheet);
    sheet->setPreferredContentSize(QSize(300, 200));
    root->presentViewController(sheet, false);
    // QTest delivers to the button itself, whatever lies on top of it, so covering the button
    // would not be enough: the events have to be stopped on their way.
    QTest::mouseClick(under, Qt::LeftButton);
    QTest::keyClick(under, Qt::Key_Space);
    EXPECT_EQ(underClicks, 1) << "nothing behind the sheet hears a tap or a key";
    const QPoint underCentre = under->mapTo(&window, under->rect().center());
    // The button lies outside the centred sheet, so the widget found at this point is the layer
    // itself, acting as the backdrop.
    EXPECT_EQ(window.childAt(underCentre), layerOf(sheet));

    auto alert =
        AlertView::alertViewWithTitle(QStringLiteral("Alert"), QString(), QStringLiteral("OK"));
    AlertView::setHostWindow(&window);
    alert->show();
    const QPoint middle = window.rect().center();
    QWidget* reached = window.childAt(middle);
    // childAt() returns the deepest child, which may be a part of the alert and not its view,
    // hence the ancestor test.
    EXPECT_TRUE(reached == alert->view() || alert->view()->isAncestorOf(reached))
        << "alerts are drawn above presentations";
    QTest::mouseClick(alert->buttonAtIndex(0), Qt::LeftButton);
    EXPECT_FALSE(alert->isVisible());
    // The host window is set on the class, not on this alert, so the pointer to a fixture member
    // is cleared before that window is destroyed.
    AlertView::setHostWindow(nullptr);

    sheet->dismissViewController(false);
    QTest::mouseClick(under, Qt::LeftButton);
    EXPECT_EQ(underClicks, 2) << "dismissed, the screen behind hears taps again";
}

TEST_F(Presentation, EscapeAsksTheSheetAndTabStaysInsideIt) {
    auto* behind = new QLineEdit(root->view());
    behind->setObjectName(QStringLiteral("behind"));
    behind->show();
    auto* sheet = make(QStringLiteral("sheet"), ModalPresentationStyle::FormSheet);
    auto* first = new QLineEdit(sheet->view());
    first->setObjectName(QStringLiteral("first"));
    auto* second = new QLineEdit(sheet->view());
    second->setObjectName(QStringLiteral("second"));
    second->move(0, 40);
    root->presentViewController(sheet, false);

    QStringList visited;
    // Three steps over two fields: the third has to wrap round to first. A tab chain that left the
    // sheet would reach behind.
    for (int step = 0; step < 3; ++step) {
        QTest::keyClick(window.focusWidget(), Qt::Key_Tab);
        visited.append(window.focusWidget()->objectName());
    }
    EXPECT_EQ(visited, QStringList({"first", "second", "first"}));
    QTest::keyClick(window.focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(window.focusWidget(), second);

    // The key is put to the sheet, which counts it. While answersEscape is false the sheet stays
    // up; once it is true, the same key leaves the root with nothing presented.
    QTest::keyClick(window.focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(sheet->escapeCount, 1);
    EXPECT_EQ(root->presentedViewController(), sheet) << "a sheet that does not answer stays";

    sheet->answersEscape = true;
    QTest::keyClick(window.focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(sheet->escapeCount, 2);
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

TEST_F(Presentation, AFieldFocusedAsTheSheetAppearsKeepsTheFocus) {
    // Focuses its field when it has appeared, as a login form does.
    class Focusing : public ViewController {
    public:
        QLineEdit* field = nullptr;
        void viewDidLoad() override { field = new QLineEdit(view()); }
        void viewDidAppear(bool) override { field->setFocus(); }
    };
    for (const bool animated : {false, true}) {
        auto* sheet = new Focusing;
        sheet->setModalPresentationStyle(ModalPresentationStyle::FormSheet);
        root->presentViewController(sheet, animated);
        finishTransitions();
        // Presenting must not move the focus after the did-appear callback, or the field would
        // lose what it has just taken.
        EXPECT_EQ(window.focusWidget(), sheet->field) << animated;
        root->dismissViewController(false);
        deleteLater();
    }
}

TEST_F(Presentation, CrossDissolveFadesAndCoverVerticalSlides) {
    auto* faded = make(QStringLiteral("faded"), ModalPresentationStyle::FullScreen,
                       ModalTransitionStyle::CrossDissolve);
    root->presentViewController(faded, true);
    // Inside the fade the opacity is strictly between 0 and 1 while the layer stays in place; the
    // slide below moves the layer and has no effect.
    clock.advance(0.12);
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(layerOf(faded)->graphicsEffect());
    ASSERT_NE(effect, nullptr);
    EXPECT_GT(effect->opacity(), 0.0);
    EXPECT_LT(effect->opacity(), 1.0);
    EXPECT_EQ(layerOf(faded)->pos(), QPoint(0, 0));
    // Replacing or removing a widget's graphics effect deletes it, so the effect pointer above
    // must not be used from here on.
    finishTransitions();
    EXPECT_EQ(layerOf(faded)->graphicsEffect(), nullptr) << "a finished fade draws plainly";
    faded->dismissViewController(false);

    auto* slid = make(QStringLiteral("slid"));
    root->presentViewController(slid, true);
    clock.advance(0.15);
    // The slide comes from below and ends at 0, so midway y lies between 0 and the height of the
    // area.
    const int y = layerOf(slid)->y();
    EXPECT_GT(y, 0);
    EXPECT_LT(y, window.presentationArea()->height());
    EXPECT_EQ(layerOf(slid)->graphicsEffect(), nullptr);
    finishTransitions();
    EXPECT_EQ(layerOf(slid)->y(), 0);
}

TEST_F(Presentation, ACrossDissolveDismissalFadesAStillOfTheLeavingScreenOverTheLiveOne) {
    // Each screen gets one pure colour channel, so a single pixel tells how much of each shows:
    // red for the leaving screen, blue for the live one.
    fillWith(root, Qt::blue);
    auto* faded = make(QStringLiteral("faded"), ModalPresentationStyle::FullScreen,
                       ModalTransitionStyle::CrossDissolve);
    PaintCounting* leaving = fillWith(faded, Qt::red);
    root->presentViewController(faded, false);
    finishTransitions();
    const QWidget* area = window.presentationArea();
    const QPoint middle = area->mapTo(&window, area->rect().center());
    const auto colourNow = [&] { return window.grab().toImage().pixelColor(middle); };
    EXPECT_EQ(colourNow(), QColor(Qt::red));

    faded->dismissViewController(true, note(QStringLiteral("dismissed")));
    clock.advance(0.12);
    const QColor halfway = colourNow();
    EXPECT_GT(halfway.red(), 40);
    EXPECT_GT(halfway.blue(), 40);
    // At opacity a, the pixel has 255 * a of red and 255 * (1 - a) of blue: at 0.6 that is 153 and
    // 102, together 255. The 8 leaves room for rounding.
    EXPECT_NEAR(halfway.red() + halfway.blue(), 255, 8) << "the two screens blend";
    // Read after the first grab, so that paints needed to make the still are not held against the
    // later frame.
    const int paints = leaving->paints;
    clock.advance(0.05);
    const QColor later = colourNow();
    EXPECT_LT(later.red(), halfway.red()) << "the leaving screen keeps fading";
    EXPECT_EQ(leaving->paints, paints) << "the leaving screen is not drawn again each frame";
    EXPECT_FALSE(log.contains(QStringLiteral("dismissed")));

    finishTransitions();
    EXPECT_TRUE(log.contains(QStringLiteral("dismissed")));
    EXPECT_EQ(colourNow(), QColor(Qt::blue));
    deleteLater();
}

TEST_F(Presentation, APresentationBeforeThePresenterIsOnScreenWaitsForIt) {
    auto* home = unshownRoot(QStringLiteral("home"));
    auto* splash = make(QStringLiteral("splash"));
    home->presentViewController(splash, false, note(QStringLiteral("presented")));
    // The request is held back whole: while the window of home is hidden, not even the view of
    // splash is loaded.
    EXPECT_EQ(home->presentedViewController(), nullptr);
    EXPECT_FALSE(splash->isViewLoaded());

    // Showing the window lets home finish its own appearance first; the waiting presentation
    // starts after home.didAppear.
    unshown.show();
    EXPECT_EQ(home->presentedViewController(), splash);
    EXPECT_EQ(joined(log),
              joined(QStringList({"home.viewDidLoad", "home.willAppear", "home.didAppear",
                                  "splash.viewDidLoad", "home.willDisappear", "splash.willAppear",
                                  "home.didDisappear", "splash.didAppear", "presented"})));
}

TEST_F(Presentation, PresentationsDuringATransitionOrOverAnotherAreQueuedNeverDropped) {
    auto* first = make(QStringLiteral("first"));
    auto* over = make(QStringLiteral("over"), ModalPresentationStyle::FormSheet);
    auto* next = make(QStringLiteral("next"));
    root->presentViewController(first, true, note(QStringLiteral("first presented")));
    // Not on screen yet: waits for the first transition to end.
    first->presentViewController(over, false, note(QStringLiteral("over presented")));
    // The root presents already: waits until that is dismissed.
    root->presentViewController(next, false, note(QStringLiteral("next presented")));
    EXPECT_EQ(first->presentedViewController(), nullptr);

    // Once first has appeared, its own waiting request can run. The one made to the root still
    // waits, because the root goes on presenting first.
    finishTransitions();
    EXPECT_EQ(first->presentedViewController(), over);
    EXPECT_EQ(root->presentedViewController(), first);
    EXPECT_TRUE(log.contains("over presented"));
    EXPECT_FALSE(log.contains("next presented"));

    log.clear();
    // Dismissing first takes along the sheet over it. The completion runs before next starts, so
    // code in a completion sees the old presentation gone, and next is fully up when this call
    // returns.
    root->dismissViewController(false, note(QStringLiteral("dismissed")));
    EXPECT_EQ(root->presentedViewController(), next);
    EXPECT_EQ(joined(log),
              joined(QStringList({"over.willDisappear", "first.willDisappear", "root.willAppear",
                                  "over.didDisappear", "first.didDisappear", "root.didAppear",
                                  "dismissed", "next.viewDidLoad", "root.willDisappear",
                                  "next.willAppear", "root.didDisappear", "next.didAppear",
                                  "next presented"})));
}

TEST_F(Presentation, ADismissalWaitsBehindAPresentationAskedForBeforeIt) {
    // A screen presents its busy overlay as it is about to appear, and its load ends before the
    // overlay could show: the overlay still comes and goes, in that order.
    auto* listing = unshownRoot(QStringLiteral("listing"));
    auto* overlay = make(QStringLiteral("overlay"), ModalPresentationStyle::FormSheet);
    listing->presentViewController(overlay, false, note(QStringLiteral("presented")));
    // Nothing is presented yet, but a presentation is waiting, so the dismissal lines up behind
    // it. If it were dropped as having nothing to do, the overlay would come up with the window
    // and stay.
    listing->dismissViewController(false, note(QStringLiteral("dismissed")));
    EXPECT_EQ(joined(log), "listing.viewDidLoad");

    unshown.show();
    EXPECT_EQ(listing->presentedViewController(), nullptr);
    EXPECT_EQ(joined(log),
              joined(QStringList({"listing.viewDidLoad", "listing.willAppear", "listing.didAppear",
                                  "overlay.viewDidLoad", "overlay.willAppear", "overlay.didAppear",
                                  "presented", "overlay.willDisappear", "overlay.didDisappear",
                                  "dismissed"})));
}

TEST_F(Presentation, DismissTakesWhatIsPresentedElseItsOwnPresentation) {
    struct Case {
        const char* name;
        // Which controller is asked to dismiss: 0 the root, 1 the presented, 2 a child of it.
        int asked;
    };
    const Case cases[] = {{"presenter", 0}, {"presented", 1}, {"child of presented", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* child = make(QStringLiteral("child"));
        auto* navigation = new NavigationController(child);
        root->presentViewController(navigation, false);
        ASSERT_EQ(root->presentedViewController(), navigation);
        // The navigation controller is what was presented, and the child finds the presenter
        // through it. In the same way a dismissal asked of the child takes the whole navigation
        // controller away.
        EXPECT_EQ(child->presentingViewController(), root);
        EXPECT_EQ(child->presentedViewController(), nullptr);

        // Indexed by Case::asked, so the order here must match the numbers given there.
        ViewController* const candidates[] = {root, navigation, child};
        ViewController* asked = candidates[c.asked];
        bool done = false;
        asked->dismissViewController(false, [&done] { done = true; });
        EXPECT_TRUE(done);
        EXPECT_EQ(root->presentedViewController(), nullptr);
        deleteLater();
    }
    bool ran = false;
    root->dismissViewController(false, [&ran] { ran = true; });
    EXPECT_FALSE(ran) << "with nothing to dismiss nothing happens";
}

TEST_F(Presentation, ThePresentationOwnsOnlyControllersWithoutAParent) {
    QPointer<ViewController> owned = make(QStringLiteral("owned"));
    root->presentViewController(owned, false);
    root->dismissViewController(false);
    deleteLater();
    EXPECT_TRUE(owned.isNull());

    ViewController keeper;
    QPointer<ViewController> kept =
        new LoggingViewController(QStringLiteral("kept"), &log, &keeper);
    root->presentViewController(kept, false);
    root->dismissViewController(false);
    deleteLater();
    ASSERT_FALSE(kept.isNull());
    // The view has to leave its container: Qt destroys child widgets with their parent, so a view
    // left inside would go when the container is deleted.
    EXPECT_EQ(kept->view()->parentWidget(), nullptr);
    root->presentViewController(kept, false);
    EXPECT_EQ(root->presentedViewController(), kept) << "a kept controller can come again";
    // Taken off the screen before keeper, its parent, goes out of scope and deletes it.
    root->dismissViewController(false);
}

TEST_F(Presentation, ASheetOverAFullScreenModalGoesWithIt) {
    auto* modal = make(QStringLiteral("modal"));
    auto* sheet = make(QStringLiteral("sheet"), ModalPresentationStyle::FormSheet);
    root->presentViewController(modal, false);
    modal->presentViewController(sheet, false);
    EXPECT_TRUE(modal->isOnScreen()) << "a sheet does not cover what it is presented over";
    log.clear();

    // One dismissal runs from the top down, with the will-callbacks of all three before the first
    // did-callback. The root is included because the modal had covered it.
    root->dismissViewController(false);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(joined(log),
              joined(QStringList({"sheet.willDisappear", "modal.willDisappear", "root.willAppear",
                                  "sheet.didDisappear", "modal.didDisappear", "root.didAppear"})));
}

TEST_F(Presentation, InvalidPresentationsAreRefused) {
    auto* modal = make(QStringLiteral("modal"));
    root->presentViewController(modal, false);
    // These calls try in turn to present the presenter itself, null, and a controller that another
    // one already presents. The first presentation has to stay untouched.
    root->presentViewController(root, false);
    root->presentViewController(nullptr, false);
    auto* other = make(QStringLiteral("other"));
    other->presentViewController(modal, false);
    EXPECT_EQ(root->presentedViewController(), modal);
    EXPECT_EQ(modal->presentingViewController(), root);
    delete other;
}

TEST_F(Presentation, APresentedControllerDeletedWithoutADismissalUncoversItsPresenter) {
    auto* modal = make(QStringLiteral("modal"));
    root->presentViewController(modal, false);
    ASSERT_FALSE(root->isOnScreen());
    // Deleting skips the dismissal, so the presenter has to react to the destruction itself. The
    // checks come before deferred deletions are flushed: uncovering may not depend on them.
    delete modal;
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_TRUE(root->isOnScreen());
    deleteLater();
    // If the root still counted the deleted modal as presented, this request would wait behind it
    // instead of showing.
    auto* next = make(QStringLiteral("next"));
    root->presentViewController(next, false);
    EXPECT_EQ(root->presentedViewController(), next);
}
