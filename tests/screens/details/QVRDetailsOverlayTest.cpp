/*
 * Covers a details screen whose load fails while it is still sliding in: once the slide ends, no
 * busy overlay may be left over it. The fixture's server supplies the failure, and a manual clock
 * holds the slide still until the test moves it, which fixes the order of the two events.
 */
#include "screens/details/QVRDetailsViewController.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "screens/views/QVRErrorView.h"

#include "tests/core/CatalogueFixture.h"
#include "tests/support/ManualTimeSource.h"

#include <QCoreApplication>

namespace {

// A details screen pushed with its slide over another screen.
class DetailsSlidingIn : public CatalogueFixture {
protected:
    void SetUp() override {
        CatalogueFixture::SetUp();
        loadConfiguration();
        navigation = new NavigationController(new ViewController);
        window.resize(1024, 768);
        window.setRootViewController(navigation);
        window.show();
    }

    void TearDown() override {
        // The screens are taken down before the base fixture, so none of them outlives what it
        // loads from.
        window.setRootViewController(nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        CatalogueFixture::TearDown();
    }

    ManualTimeSource clock;
    Window window;
    NavigationController* navigation = nullptr;
};

} // namespace

TEST_F(DetailsSlidingIn, ALoadThatFailsBeforeTheSlideEndsLeavesNoOverlayBehind) {
    server.on("/cms/series/5", FixtureServer::Response::text("busy", 503));
    auto* details = new QVRDetailsViewController;
    auto series = std::make_shared<QVRSeries>();
    series->setSeriesID(5);
    details->setData(series);
    navigation->pushViewController(details, true);
    // The clock stands still: the answer comes while the screen still slides in, its busy
    // overlay waiting to be shown.
    ASSERT_TRUE(waitFor([&] { return !details->statusView()->isHidden(); }));
    // Makes sure the failure really came before the end of the slide; otherwise the checks below
    // would pass without testing that order.
    ASSERT_FALSE(details->isOnScreen());
    // One second takes the slide past its end, the moment at which a waiting overlay would appear.
    clock.advance(1.0);
    EXPECT_TRUE(details->isOnScreen());
    EXPECT_EQ(details->presentedViewController(), nullptr) << "the overlay went with the failure";
}
