#pragma once

#include "platform/analytics/AnalyticsScreen.h"
#include "platform/foundation/Error.h"
#include "platform/ui/ImageView.h"
#include "screens/views/QVRErrorView.h"

#include <QPointer>

// The common ground of the browsing screens: a screen view reported at each appearance (once a
// screen name is set) and a status view that tells why the screen's own loading failed.
//
// The view carries an anchor layout (the status view is placed by it): subclasses place their
// subviews with constraints on it, or by hand.
class QVRBaseViewController : public AnalyticsScreen {
    Q_OBJECT
public:
    explicit QVRBaseViewController(QObject* parent = nullptr);

    // Builds the status view, hidden, behind every other subview. Subclasses call it first.
    void viewDidLoad() override;

    // The status rule with subview changes.
    void didDataLoadingFailWithError(const Error& error);
    // Shows the status view with a message for the error, or hides it for a null error; with
    // shouldChangeSubviewsVisibility it also hides (error) or shows (null) every other direct
    // subview of the view except gradientImage and QVRButton ones. With navigationBarVisible it
    // also hides (error) or shows (null) the navigation controller's bar.
    void didDataLoadingFailWithError(const Error& error, bool shouldChangeSubviewsVisibility);

    // The status view's message key for an error: empty for a null error and for errors the
    // rule does not name.
    static QString statusMessageKeyForError(const Error& error);

    ImageView* gradientImage() const { return m_gradientImage; }
    void setGradientImage(ImageView* image) { m_gradientImage = image; }
    bool isNavigationBarVisible() const { return m_navigationBarVisible; }
    void setNavigationBarVisible(bool visible) { m_navigationBarVisible = visible; }
    // Null until the view has loaded.
    QVRErrorView* statusView() const { return m_statusView; }

    // The width of the status view (points).
    static constexpr int statusViewWidth = 500;

private:
    QPointer<ImageView> m_gradientImage;
    bool m_navigationBarVisible = false;
    QPointer<QVRErrorView> m_statusView;
};
