#pragma once

#include "platform/foundation/Error.h"

#include <QByteArray>

#include <optional>

// The document a text fragment carries: a raw TTML segment as it is, or the 'mdat' payload of an
// ISO-BMFF ('stpp') segment.
namespace TextFragment {
std::optional<QByteArray> document(const QByteArray& data, Error* error = nullptr);
bool looksLikeIsoBmff(const QByteArray& data);
} // namespace TextFragment
