#pragma once

#include <QString>

// What the device says about its system. This platform stands for a system of version 7 or
// later, so screens that tell systems apart take the later branch.
namespace Device {
// "7.0".
QString systemVersion();
// Above 993, the last number of the older system.
double foundationVersionNumber();
} // namespace Device
