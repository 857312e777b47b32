#pragma once

#include <QList>
#include <QPixmap>
#include <QUrl>

class ImageView;

// Pictures tried in turn: the next URL loads only when the one before ended without a picture,
// each with the same placeholder. A later load into the view (a reused cell) ends the chain.
namespace QVRImageChain {
void load(ImageView* view, QList<QUrl> urls, const QPixmap& placeholder);
} // namespace QVRImageChain
