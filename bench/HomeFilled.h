#pragma once

#include "platform/ui/CarouselView.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ImageView.h"
#include "screens/views/QVRCarouselItemView.h"
#include "screens/views/QVRSliderItem.h"

#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QTimer>

#include <functional>

// Watches the paints of the whole application until the home screen is filled: every picture
// in view (the carousel's items and the slider's cells) has been painted with the picture it
// loaded, not with its placeholder. `filled` runs once, from the event loop, just after the
// paint that completed it.
class HomeFilled : public QObject {
public:
    explicit HomeFilled(std::function<void()> filled)
        : m_filled(std::move(filled)) {
        qApp->installEventFilter(this);
    }

    bool isFilled() const { return m_done; }

    // The pictures in view of the home screen in any top-level window; empty while the
    // carousel or the slider shows nothing.
    static QList<ImageView*> picturesInView() {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* carousel = top->findChild<CarouselView*>(QStringLiteral("carousel"));
            auto* slider = top->findChild<CollectionView*>(QStringLiteral("contentSlider"));
            if (!carousel || !slider || !carousel->isVisible())
                continue;
            QList<ImageView*> items;
            for (QWidget* view : carousel->visibleItemViews()) {
                auto* item = qobject_cast<QVRCarouselItemView*>(view);
                if (item && inView(item, carousel))
                    items.append(item->imageView());
            }
            QList<ImageView*> cells;
            for (CollectionViewCell* view : slider->visibleCells()) {
                auto* cell = qobject_cast<QVRSliderItem*>(view);
                if (cell && inView(cell, slider))
                    cells.append(cell->imageView());
            }
            if (!items.isEmpty() && !cells.isEmpty())
                return items + cells;
        }
        return {};
    }

    // Shows what its load brought, not a placeholder (nor a picture set before).
    static bool showsLoadedPicture(ImageView* view) {
        if (view->isLoading() || view->image().isNull() || !view->imageURL().isValid())
            return false;
        return view->image().cacheKey() ==
               view->imageLoader().imageFromMemory(view->imageURL()).cacheKey();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (m_done || event->type() != QEvent::Paint)
            return false;
        auto* view = qobject_cast<ImageView*>(watched);
        if (!view)
            return false;
        // What this paint draws; the check runs once it has been drawn.
        if (!m_painted.contains(view))
            connect(view, &QObject::destroyed, this, [this, view] { m_painted.remove(view); });
        m_painted.insert(view, view->image().cacheKey());
        if (!m_checkQueued) {
            m_checkQueued = true;
            QTimer::singleShot(0, this, [this] { check(); });
        }
        return false;
    }

private:
    static bool inView(const QWidget* view, const QWidget* area) {
        return view->isVisible() &&
               QRect(view->mapTo(area, QPoint()), view->size()).intersects(area->rect());
    }

    void check() {
        m_checkQueued = false;
        if (m_done)
            return;
        const QList<ImageView*> views = picturesInView();
        if (views.isEmpty())
            return;
        for (ImageView* view : views) {
            if (!showsLoadedPicture(view) || m_painted.value(view, 0) != view->image().cacheKey())
                return;
        }
        m_done = true;
        qApp->removeEventFilter(this);
        m_filled();
    }

    std::function<void()> m_filled;
    QHash<const QObject*, qint64> m_painted;
    bool m_checkQueued = false;
    bool m_done = false;
};
