#pragma once

class CarouselView;
class QWidget;

// The items of a carousel: asked only for the item views in view.
class CarouselViewDataSource {
public:
    virtual ~CarouselViewDataSource() = default;

    virtual int numberOfItemsInCarousel(CarouselView& carousel) = 0;
    // The item's view: the view offered for reuse (a view whose item left the carousel's view,
    // or null) filled anew, or a new one. The carousel takes it; null shows nothing there.
    virtual QWidget* viewForItemAtIndex(CarouselView& carousel, int index,
                                        QWidget* reusingView) = 0;
};
