/*
 * Works through a list of URLs by recursion: a step takes the first one, and its completion
 * handler calls load again with the rest.
 */
#include "screens/views/QVRImageChain.h"

#include "platform/ui/ImageView.h"

#include <QPointer>

void QVRImageChain::load(ImageView* view, QList<QUrl> urls, const QPixmap& placeholder) {
    if (!view || urls.isEmpty())
        return;
    const QUrl first = urls.takeFirst();
    // The last URL gets no handler, which ends the recursion.
    if (urls.isEmpty()) {
        view->setImageWithURL(first, placeholder);
        return;
    }
    // The answer may come after the view is deleted; the guard is null then.
    const QPointer<ImageView> guarded = view;
    view->setImageWithURL(first, placeholder,
                          [guarded, urls, placeholder](const QPixmap& image, const Error&) {
                              if (guarded && image.isNull())
                                  load(guarded, urls, placeholder);
                          });
}
