#pragma once

#include "platform/foundation/Error.h"

#include <QByteArray>

#include <optional>
#include <vector>

// The documents a text fragment carries: a raw TTML segment is one document as it is; an
// ISO-BMFF ('stpp') segment carries one document per sample, found through the sample sizes of
// its 'moof' boxes, else one per 'mdat' box. Empty samples carry no document.
namespace TextFragment {
std::optional<std::vector<QByteArray>> documents(const QByteArray& data, Error* error = nullptr);
bool looksLikeIsoBmff(const QByteArray& data);
} // namespace TextFragment
