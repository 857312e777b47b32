#pragma once

#include <QDateTime>
#include <QTimeZone>

// "Now" as the current time source tells it.
namespace Clock {
// Seconds since 1970, with the fraction.
double now();
QDateTime currentDateTime();
} // namespace Clock
