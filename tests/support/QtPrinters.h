/*
 * Overloads of PrintTo that GoogleTest picks up for Qt types, which it would otherwise print as
 * raw bytes or containers. They stand in the global namespace because argument-dependent lookup
 * searches the namespace of the Qt types.
 */
#pragma once

#include <QByteArray>
#include <QRect>
#include <QString>
#include <QUrl>

#include <ostream>

// Readable Qt values in test failure messages.
inline void PrintTo(const QString& value, std::ostream* os) {
    *os << '"' << value.toStdString() << '"';
}

inline void PrintTo(const QByteArray& value, std::ostream* os) {
    *os << '"' << value.toStdString() << '"';
}

inline void PrintTo(const QUrl& value, std::ostream* os) {
    *os << value.toString().toStdString();
}

// Position, then size: QRect(1, 2, 30, 40) prints as 1,2 30x40.
inline void PrintTo(const QRect& value, std::ostream* os) {
    *os << value.x() << ',' << value.y() << ' ' << value.width() << 'x' << value.height();
}

inline void PrintTo(const QRectF& value, std::ostream* os) {
    *os << value.x() << ',' << value.y() << ' ' << value.width() << 'x' << value.height();
}

inline void PrintTo(const QSizeF& value, std::ostream* os) {
    *os << value.width() << 'x' << value.height();
}

inline void PrintTo(const QPointF& value, std::ostream* os) {
    *os << value.x() << ',' << value.y();
}
