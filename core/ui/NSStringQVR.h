#pragma once

#include <QString>

namespace NSStringQVR {

// The first character upper-cased, the rest lower-cased ("hELLO wORLD" -> "Hello world"); the
// empty text stays empty.
QString sentenceCapitalizedString(const QString& text);

} // namespace NSStringQVR
