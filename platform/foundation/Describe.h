#pragma once

#include <QString>

#include <optional>

// The default description ("%@") of a value that may be nil: "(null)" for nil.
QString describe(const std::optional<qint64>& value);
QString describe(const std::optional<double>& value);
QString describe(const std::optional<bool>& value);
QString describe(const QString& value);
