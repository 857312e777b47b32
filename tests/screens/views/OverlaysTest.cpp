/*
 * Checks two pieces of presentation that must happen without animation: the small busy sheet shown
 * over a screen, and the segue that pushes a screen. A storyboard supplies the scenes and the
 * segue, a navigation controller holds the source screen, and a manual clock stands still
 * throughout. Whatever is on screen right after a call therefore got there without the passing of
 * time. Deletions are deferred, so tests deliver them explicitly before asking whether an object
 * is gone.
 */
#include "screens/views/QVRBackgroundPattern.h"
#include "screens/views/QVRNoAnimationSegue.h"
#include "screens/views/QVRRefreshOverlayView.h"

#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include "tests/support/ManualTimeSource.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/Screenshot.h"

#include <QCoreApplication>
#include <QPointer>

#include <gtest/gtest.h>

namespace {

// A screen that notes what it prepares.
class Source : public ViewController {
public:
    void viewDidLoad() override {
        QVRBackgroundPattern::setMainBackground(view(), statusBarOrientation());
    }
    // Uses the orientation passed in, not the status bar's, because the rotation is only about to
    // happen.
    void willRotateToInterfaceOrientation(InterfaceOrientation orientation, double) override {
        QVRBackgroundPattern::setMainBackground(view(), orientation);
    }
    void prepareForSegue(StoryboardSegue& segue, const SegueSender&) override {
        prepared = segue.destinationViewController();
    }
    // Does not keep the destination alive and turns null when it is freed, which shows whether an
    // unused destination was released.
    QPointer<ViewController> prepared;
};

class Overlays : public ::testing::Test {
protected:
    void SetUp() override {
        // Builds a new Source for every instantiation, so a test can get a second one that is
        // independent of the fixture's.
        storyboard.registerScene(QStringLiteral("Source"), [](Storyboard&) { return new Source; });
        storyboard.registerScene(QStringLiteral("Next"),
                                 [](Storyboard&) { return new ViewController; });
        storyboard.registerSegue(QStringLiteral("Next"), QStringLiteral("Next"),
                                 QVRNoAnimationSegue::factory());
        // The cast holds because the scene registered under this name creates a Source.
        source = static_cast<Source*>(storyboard.instantiateViewController("Source"));
        navigation = new NavigationController(source);
        window.setRootViewController(navigation);
        window.show();
    }

    void TearDown() override { deleteLater(); }
    static void deleteLater() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // No test advances it, so an animated transition would still be unfinished when the checks
    // run. Declared first, it also outlives the window.
    ManualTimeSource clock;
    Storyboard storyboard;
    Window window;
    NavigationController* navigation = nullptr;
    Source* source = nullptr;
};

} // namespace

TEST_F(Overlays, TheBusyOverlayIsASmallRoundedSheetWithASpinner) {
    // Held weakly, to see the overlay disappear at the end.
    QPointer<QVRRefreshOverlayView> overlay = QVRRefreshOverlayView::presentFrom(source);
    ASSERT_TRUE(overlay);
    EXPECT_EQ(overlay->modalPresentationStyle(), ModalPresentationStyle::FormSheet);
    EXPECT_EQ(overlay->modalTransitionStyle(), ModalTransitionStyle::CrossDissolve);
    EXPECT_EQ(source->presentedViewController(), overlay) << "presented without animation";
    EXPECT_TRUE(overlay->isOnScreen());
    EXPECT_TRUE(source->isOnScreen()) << "a form sheet leaves its presenter on screen";

    EXPECT_EQ(overlay->preferredContentSize(), QSize(100, 100));
    // The size and position on screen belong to the widget around the overlay's view, so the
    // geometry is checked there.
    QWidget* container = overlay->view()->parentWidget();
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(container->size(), QSize(100, 100));
    EXPECT_EQ(container->geometry().center(), window.presentationArea()->rect().center());
    EXPECT_EQ(View::cornerRadius(container), 8);
    EXPECT_EQ(View::cornerRadius(overlay->view()), 8);
    ASSERT_NE(overlay->backgroundView(), nullptr);
    EXPECT_EQ(overlay->backgroundView()->cornerRadius(), 6);
    EXPECT_EQ(overlay->backgroundView()->objectName(), QStringLiteral("backgroundView"));
    EXPECT_TRUE(overlay->activityIndicator()->isAnimating());
    EXPECT_TRUE(overlay->backgroundView()->isAncestorOf(overlay->activityIndicator()));

    EXPECT_FALSE(
        Screenshot::save(window, QStringLiteral("views/busy-overlay-landscape")).isEmpty());
    window.resize(768, 1024);
    // Read straight after the resize: the sheet keeps its 100 by 100 and is centred again.
    EXPECT_EQ(container->size(), QSize(100, 100)) << "in both orientations";
    EXPECT_EQ(container->geometry().center(), window.presentationArea()->rect().center());
    EXPECT_FALSE(Screenshot::save(window, QStringLiteral("views/busy-overlay-portrait")).isEmpty());

    overlay->dismissViewController(false);
    EXPECT_EQ(source->presentedViewController(), nullptr);
    // Dismissal only schedules the deletion; the pointer becomes null once it is delivered.
    deleteLater();
    EXPECT_FALSE(overlay) << "each showing is a new overlay, gone after its dismissal";
}

TEST_F(Overlays, EachShowingIsANewOverlay) {
    QPointer<QVRRefreshOverlayView> first = QVRRefreshOverlayView::presentFrom(source);
    source->dismissViewController(false);
    QPointer<QVRRefreshOverlayView> second = QVRRefreshOverlayView::presentFrom(source);
    // A reused overlay would make the two pointers equal. If the first has been freed already, its
    // pointer is null and still differs from the living second.
    EXPECT_NE(first.data(), second.data());
    EXPECT_EQ(source->presentedViewController(), second);
    second->dismissViewController(false);
}

TEST_F(Overlays, TheNoAnimationSeguePushesAtOnceAfterPrepare) {
    source->performSegue(QStringLiteral("Next"), source);
    // Ends the test if no destination was noted, since the checks below dereference it.
    ASSERT_TRUE(source->prepared);
    EXPECT_EQ(navigation->topViewController(), source->prepared) << "no clock advance needed";
    EXPECT_TRUE(source->prepared->isOnScreen());
    EXPECT_FALSE(source->isOnScreen());
}

// The segue needs a navigation controller to push onto. Without one it must neither fall back to a
// modal presentation nor leak the destination it was given.
TEST_F(Overlays, TheNoAnimationSegueWithoutANavigationControllerGoesNowhere) {
    auto* alone = static_cast<Source*>(storyboard.instantiateViewController("Source"));
    Window other;
    other.setRootViewController(alone);
    other.show();
    alone->performSegue(QStringLiteral("Next"), alone);
    // Delivers the destination's deferred delete, without which the pointer would still be set.
    deleteLater();
    EXPECT_FALSE(alone->prepared) << "the destination is freed";
    EXPECT_EQ(alone->presentedViewController(), nullptr);
}
