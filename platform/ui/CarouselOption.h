#pragma once

// What a carousel asks its delegate, each with the carousel's own value as the default:
// - Wrap: 1 wraps around (after the last item comes the first), 0 stops at the ends; 0 unless
//   answered.
// - Spacing: the distance between two items' centres, in item widths; 1.
// - VisibleItems: at most this many item views at once; as many as the bounds can show.
// - FadeMin, FadeMax: items whose distance from the centre (in items, negative to the left)
//   lies between the two are opaque; unbounded, so nothing fades.
// - FadeRange: beyond them, the distance over which an item fades to FadeMinAlpha; 1.
// - FadeMinAlpha: the least alpha of a faded item; 0.
enum class CarouselOption {
    Wrap,
    Spacing,
    VisibleItems,
    FadeMin,
    FadeMax,
    FadeRange,
    FadeMinAlpha
};

// How the items stand: linear is side by side in one row, each moved from the centre by its
// distance to the current item times the item width.
enum class CarouselType { Linear };
