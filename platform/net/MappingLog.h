#pragma once

#include <QLoggingCategory>
#include <QString>

// Log levels of the object-mapping client, per component ("network", "mapping"...; "*" is all).
// Its messages go to the logging categories "qvr.mapping.<component>".
namespace MappingLog {
enum class Level { Off, Critical, Error, Warning, Info, Debug, Trace };

void configureByName(const QString& component, Level level);
Level levelForComponent(const QString& component);
} // namespace MappingLog

Q_DECLARE_LOGGING_CATEGORY(lcMappingNetwork)
Q_DECLARE_LOGGING_CATEGORY(lcMapping)
