/*
 * Checks what the base screen does with the outcome of a load: which views it shows or hides, what
 * happens to the navigation bar and which message appears for which error. The fixture puts a
 * small screen with one subview of each relevant kind into a navigation controller, and the tests
 * feed errors to didDataLoadingFailWithError(), where a null error means success. Layout does not
 * settle by itself here, so tests that measure or take pictures call layOut() after a resize. The
 * background pattern is checked across a rotation as well.
 */
#include "screens/views/QVRBaseViewController.h"
#include "screens/views/QVRBackgroundPattern.h"
#include "screens/views/QVRButton.h"
#include "screens/views/QVRErrorView.h"

#include "platform/foundation/LocalizedString.h"
#include "platform/net/ObjectMappingError.h"
#include "platform/ui/AnchorLayout.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

#include "tests/support/ManualTimeSource.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/Screenshot.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

// A screen with one subview of each kind the status rule tells apart.
class Screen : public QVRBaseViewController {
public:
    void viewDidLoad() override {
        // The base class goes first, and the subviews are created after it: Qt stacks later
        // children on top, which suits a status view that belongs behind them.
        QVRBaseViewController::viewDidLoad();
        QVRBackgroundPattern::setMainBackground(view(), statusBarOrientation());
        plain = add<Label>("plain");
        plain->setText(QStringLiteral("Content"));
        // A child of the label and not of the view, to show that the rule stops at direct
        // subviews.
        deep = new Label(plain);
        deep->setObjectName(QStringLiteral("deep"));
        button = add<QVRButton>("button");
        gradient = add<ImageView>("gradient");
        // Makes the image view known to the base class as the gradient; the rule leaves it alone,
        // unlike other plain subviews.
        setGradientImage(gradient);
    }

    void willRotateToInterfaceOrientation(InterfaceOrientation orientation, double) override {
        // Takes the coming orientation from the argument, as the rotation has not happened yet.
        QVRBackgroundPattern::setMainBackground(view(), orientation);
    }

    // The new widget is a child of view(), which owns it. Inside this template the name View means
    // the requested type and hides the platform class.
    template <typename View> View* add(const char* name) {
        auto* subview = new View(view());
        subview->setObjectName(QString::fromLatin1(name));
        return subview;
    }

    Label* plain = nullptr;
    Label* deep = nullptr;
    QVRButton* button = nullptr;
    ImageView* gradient = nullptr;
};

class BaseScreen : public ::testing::Test {
protected:
    void SetUp() override {
        screen = new Screen;
        navigation = new NavigationController(screen);
        window.setRootViewController(navigation);
        window.show();
        layOut();
    }

    void TearDown() override {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Pending events are handled first, so a resize has reached the view before its anchors are
    // solved. A view without an anchor layout is left as it is.
    void layOut() {
        QCoreApplication::processEvents();
        if (AnchorLayout* layout = AnchorLayout::forView(screen->view()))
            layout->layoutIfNeeded();
    }

    QVRErrorView& status() const { return *screen->statusView(); }
    QString shownMessage() const { return status().textLabel()->text(); }

    ManualTimeSource clock;
    Window window;
    NavigationController* navigation = nullptr;
    Screen* screen = nullptr;
};

// Carries the code and no further information, which is all the message rule needs for this
// domain.
Error urlError(qint64 code) {
    return Error(NSURLErrorDomain, code);
}

// Without a status the key is left out altogether, which stands for a failure that had no
// response. With 404 the info holds that one entry.
Error mappingError(std::optional<int> status) {
    QVariantMap info;
    if (status)
        info.insert(HTTPResponseStatusCodeKey, *status);
    return Error(ObjectMappingErrorDomain, ObjectMappingErrorBadServerResponse, info);
}

} // namespace

TEST_F(BaseScreen, TheStatusViewStartsHiddenBehindEverythingAtFullHeight) {
    ASSERT_NE(screen->statusView(), nullptr);
    EXPECT_EQ(status().objectName(), QStringLiteral("statusView"));
    EXPECT_TRUE(status().isHidden());
    const QObjectList children = screen->view()->children();
    // A widget's children are listed from the bottom of the stack to the top, so the first one is
    // the rearmost. Children that are not widgets, such as layouts, are passed over.
    const auto first = std::find_if(children.begin(), children.end(),
                                    [](QObject* child) { return child->isWidgetType(); });
    EXPECT_EQ(*first, screen->statusView()) << "behind every other subview";

    for (const QSize size : {QSize(1024, 768), QSize(768, 1024)}) {
        window.resize(size);
        layOut();
        const QRect area = screen->view()->rect();
        const QRect frame = status().geometry();
        SCOPED_TRACE(size.width());
        EXPECT_EQ(frame.width(), QVRBaseViewController::statusViewWidth);
        EXPECT_EQ(frame.height(), area.height());
        EXPECT_EQ(frame.top(), 0);
        EXPECT_EQ(frame.center().x(), area.center().x());
    }
}

// Goes through all 16 combinations of the four flags, because the error, the subview switch and
// the bar setting act independently. Visibility is compared through isHidden(), which reads a
// widget's own flag: a child of a hidden label does not count as hidden itself.
TEST_F(BaseScreen, TheStatusRuleByErrorFlagAndNavigationBar) {
    for (const bool failed : {false, true}) {
        for (const bool changeSubviews : {false, true}) {
            for (const bool barVisible : {false, true}) {
                for (const bool startHidden : {false, true}) {
                    SCOPED_TRACE(testing::Message()
                                 << "failed " << failed << ", change subviews " << changeSubviews
                                 << ", navigation bar " << barVisible << ", start hidden "
                                 << startHidden);
                    // Every subview starts in a state the rule would change, or in the given one.
                    screen->plain->setHidden(startHidden);
                    screen->deep->setHidden(startHidden);
                    screen->button->setHidden(startHidden);
                    screen->gradient->setHidden(startHidden);
                    // Starts as the opposite of what is expected, so a rule that did nothing would
                    // fail. The bar below is prepared the same way: with a failure it starts
                    // shown, and ends hidden if the screen wants a visible bar, or stays shown if
                    // not.
                    status().setHidden(failed);
                    navigation->setNavigationBarHidden(!failed, false);
                    // Decides whether the rule touches the bar at all; it does not show or hide it
                    // by itself here.
                    screen->setNavigationBarVisible(barVisible);

                    screen->didDataLoadingFailWithError(failed ? urlError(-1009) : Error(),
                                                        changeSubviews);

                    EXPECT_EQ(status().isHidden(), !failed);
                    // With the switch on, the label is hidden on failure and shown on success,
                    // whatever it was before; with it off, it keeps its starting state.
                    EXPECT_EQ(screen->plain->isHidden(), changeSubviews ? failed : startHidden);
                    EXPECT_EQ(screen->deep->isHidden(), startHidden) << "deeper views are kept";
                    EXPECT_EQ(screen->button->isHidden(), startHidden) << "buttons are kept";
                    EXPECT_EQ(screen->gradient->isHidden(), startHidden) << "gradient is kept";
                    EXPECT_EQ(navigation->isNavigationBarHidden(), barVisible ? failed : !failed);
                    // The title is set on success too, when the status view is hidden, whereas the
                    // message is emptied then.
                    EXPECT_EQ(status().titleLabel()->text(),
                              LocalizedString(QStringLiteral("content_loading_failed")));
                    EXPECT_EQ(shownMessage(),
                              failed ? LocalizedString(QStringLiteral("not_connected_to_internet"))
                                     : QString());
                }
            }
        }
    }
}

// Leaving out the second argument has to act like passing true.
TEST_F(BaseScreen, TheOneArgumentFormChangesTheSubviews) {
    screen->didDataLoadingFailWithError(urlError(-1004));
    EXPECT_TRUE(screen->plain->isHidden());
    EXPECT_FALSE(status().isHidden());
    // Hidden by hand to show that success does not restore an earlier state but simply shows the
    // subview.
    screen->plain->setHidden(true);
    screen->didDataLoadingFailWithError(Error());
    EXPECT_FALSE(screen->plain->isHidden()) << "shown, also when the screen had hidden it";
    EXPECT_TRUE(status().isHidden());
}

// The message depends on domain and code together: -1009 has one as a URL error and none under
// another domain, and a 404 has one from object mapping and none from the HTTP client.
TEST_F(BaseScreen, TheMessageByErrorDomainAndCode) {
    const struct {
        const char* name;
        Error error;
        const char* key; // nullptr: empty message
    } cases[] = {
        {"not connected", urlError(-1009), "not_connected_to_internet"},
        {"bad URL", urlError(-1000), "not_connected_to_internet"},
        {"cannot connect", urlError(-1004), "cannot_reach_host"},
        {"timed out", urlError(-1001), nullptr},
        {"cannot find host", urlError(-1003), nullptr},
        {"mapping 404", mappingError(404), "content_does_not_exist"},
        {"mapping 500", mappingError(500), nullptr},
        {"mapping without a response", mappingError(std::nullopt), nullptr},
        {"HTTP client 404", Error(HTTPClientErrorDomain, -1011, {{HTTPResponseStatusCodeKey, 404}}),
         nullptr},
        {"another domain's -1009", Error(QStringLiteral("QVRLoginErrorDomain"), -1009), nullptr},
        {"no error", Error(), nullptr},
    };
    // The rows share one screen, so an empty message also proves that the previous one was
    // removed: "mapping 500" directly follows the row that shows content_does_not_exist.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        screen->didDataLoadingFailWithError(c.error);
        EXPECT_EQ(shownMessage(), c.key ? LocalizedString(QString::fromLatin1(c.key)) : QString());
        EXPECT_EQ(status().titleLabel()->text(),
                  LocalizedString(QStringLiteral("content_loading_failed")));
    }
}

TEST_F(BaseScreen, TheBackgroundFollowsTheOrientationAtTheViewsSize) {
    QWidget* view = screen->view();
    EXPECT_EQ(QVRBackgroundPattern::imageNameOf(view), QStringLiteral("bg_main-Landscape"));
    // The pattern sits in the platform's own view class if the view is one, and otherwise in the
    // window brush of the palette.
    const auto* patterned = qobject_cast<View*>(view);
    // Fetches the pixmap anew at each call, as rotation replaces it. The size is taken in logical
    // pixels: a pixmap of 2048 by 1536 at a ratio of 2 counts as 1024 by 768, comparable with the
    // widget.
    auto patternSize = [&] {
        const QPixmap drawn =
            patterned ? patterned->backgroundPattern() : view->palette().window().texture();
        return drawn.deviceIndependentSize().toSize();
    };
    EXPECT_EQ(patternSize(), view->size());

    // The change of shape from wide to tall is what makes the window announce a rotation, and with
    // it the new background.
    window.resize(768, 1024);
    layOut();
    EXPECT_EQ(QVRBackgroundPattern::imageNameOf(view), QStringLiteral("bg_main-Portrait"));
    EXPECT_EQ(patternSize(), view->size()) << "drawn anew at the new size, not tiled";
}

TEST_F(BaseScreen, ScreenshotsOfTheStatusView) {
    // The status rule leaves buttons visible, so this one is hidden by hand to keep it out of the
    // pictures.
    screen->button->hide();
    screen->didDataLoadingFailWithError(urlError(-1009));
    layOut();
    EXPECT_FALSE(Screenshot::save(window, QStringLiteral("views/status-landscape")).isEmpty());
    // The failure is not reported again: the status view has to survive the rotation.
    window.resize(768, 1024);
    layOut();
    EXPECT_FALSE(Screenshot::save(window, QStringLiteral("views/status-portrait")).isEmpty());
}
