#pragma once

#include "platform/ui/CarouselOption.h"

class CarouselView;

// What a carousel asks of its looks and reports of the person's actions. Every method is
// optional.
class CarouselViewDelegate {
public:
    virtual ~CarouselViewDelegate() = default;

    // The option's value; the default is the carousel's own.
    virtual double valueForOption(CarouselView& carousel, CarouselOption option, double value) {
        return value;
    }
    // The width of one item in pixels; 0 or less: the width of the item views.
    virtual double carouselItemWidth(CarouselView& carousel) { return 0; }
    // A tap on the item's view (or Return on the current item).
    virtual void didSelectItemAtIndex(CarouselView& carousel, int index) {}
    // The item nearest the centre has changed, while it moves or once it is set.
    virtual void carouselCurrentItemIndexDidChange(CarouselView& carousel) {}
    // A drag's deceleration or an animated scroll has come to rest.
    virtual void carouselDidEndScrollingAnimation(CarouselView& carousel) {}
};
