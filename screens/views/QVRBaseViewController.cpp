/*
 * Switches a screen between its content and a status view, depending on how loading ended.
 * viewDidLoad builds and places the status view; didDataLoadingFailWithError then takes a result,
 * with a null error meaning success, sets the visibility of the subviews and the bar, and picks
 * the message through statusMessageKeyForError. The gradient image and the status view are held by
 * QPointer, so a deleted one reads as null.
 */
#include "screens/views/QVRBaseViewController.h"

#include "platform/foundation/LocalizedString.h"
#include "platform/net/ObjectMappingError.h"
#include "platform/ui/AnchorLayout.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "screens/views/QVRButton.h"
#include "screens/views/QVRErrorView.h"

#include <QWidget>

namespace {

using Attribute = LayoutAttribute;

LayoutConstraintPtr equal(QWidget* item, Attribute attribute, QWidget* to) {
    return LayoutConstraint::constraintWithItem(item, attribute, to, attribute);
}

} // namespace

QVRBaseViewController::QVRBaseViewController(QObject* parent)
    : AnalyticsScreen(parent) {}

void QVRBaseViewController::viewDidLoad() {
    AnalyticsScreen::viewDidLoad();
    QWidget* screen = view();
    auto* status = new QVRErrorView(screen);
    status->setObjectName(QStringLiteral("statusView"));
    status->hide();
    status->lower();
    m_statusView = status;

    AnchorLayout* layout = AnchorLayout::forView(screen);
    // Without an anchor layout the status view still exists and can be shown, but nothing places
    // it.
    if (!layout) {
        qWarning("QVRBaseViewController: the view of %s has a layout of its own",
                 qPrintable(objectName()));
        return;
    }
    // Centre and bottom both tied to the screen fix the height: on a screen 768 high the centre is
    // at 384 and the bottom at 768, so the status view is 768 high too.
    layout->addConstraints({
        equal(status, Attribute::CenterX, screen),
        equal(status, Attribute::CenterY, screen),
        LayoutConstraint::constraintWithItem(status, Attribute::Width, statusViewWidth),
        equal(status, Attribute::Bottom, screen),
    });
    setNeedsUpdateConstraints();
}

void QVRBaseViewController::didDataLoadingFailWithError(const Error& error) {
    didDataLoadingFailWithError(error, true);
}

void QVRBaseViewController::didDataLoadingFailWithError(const Error& error,
                                                        bool shouldChangeSubviewsVisibility) {
    const bool failed = !error.isNull();
    QWidget* screen = view();
    if (shouldChangeSubviewsVisibility) {
        // The status view is a direct child as well, so this loop sets it the wrong way round for
        // a moment; the block below corrects it and has to come after.
        for (QWidget* subview : screen->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (subview->isWindow() || subview == m_gradientImage ||
                qobject_cast<QVRButton*>(subview))
                continue;
            subview->setHidden(failed);
        }
    }
    if (m_statusView) {
        m_statusView->setHidden(!failed);
        m_statusView->titleLabel()->setText(
            LocalizedString(QStringLiteral("content_loading_failed")));
        // An error without a key of its own shows the title alone, with an empty message.
        const QString messageKey = statusMessageKeyForError(error);
        m_statusView->textLabel()->setText(messageKey.isEmpty() ? QString()
                                                                : LocalizedString(messageKey));
    }
    // A screen that has not asked for a visible bar leaves the bar as it is, on failure and on
    // success.
    if (!m_navigationBarVisible)
        return;
    if (NavigationController* navigation = navigationController())
        navigation->setNavigationBarHidden(failed, false);
}

QString QVRBaseViewController::statusMessageKeyForError(const Error& error) {
    // Codes mean something only within their domain, so the domain is compared first.
    if (error.domain() == NSURLErrorDomain) {
        switch (error.code()) {
        case NSURLErrorNotConnectedToInternet:
        case NSURLErrorBadURL:
            return QStringLiteral("not_connected_to_internet");
        case NSURLErrorCannotConnectToHost:
            return QStringLiteral("cannot_reach_host");
        default:
            return {};
        }
    }
    if (error.domain() == ObjectMappingErrorDomain) {
        // With no status code in the error the value is invalid, and the empty key is returned.
        const QVariant status = error.userInfo().value(HTTPResponseStatusCodeKey);
        if (status.isValid() && status.toInt() == 404)
            return QStringLiteral("content_does_not_exist");
    }
    return {};
}
