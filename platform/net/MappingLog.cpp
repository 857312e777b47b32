/*
 * Keeps a table of the log levels set per component and writes Qt's logging filter rules anew from
 * it at each change.
 */
#include "platform/net/MappingLog.h"

#include <QHash>
#include <QStringList>

Q_LOGGING_CATEGORY(lcMappingNetwork, "qvr.mapping.network", QtWarningMsg)
Q_LOGGING_CATEGORY(lcMapping, "qvr.mapping.mapping", QtWarningMsg)

namespace MappingLog {

namespace {

QHash<QString, Level>& levels()
{
    static QHash<QString, Level> table;
    return table;
}

QString rulesFor(const QString& category, Level level)
{
    // The comparisons rely on the order of the enum. Info gives debug=false and the other three
    // true; Error switches on the same rule as Critical, and Trace the same as Debug.
    const bool debug = level >= Level::Debug;
    const bool info = level >= Level::Info;
    const bool warning = level >= Level::Warning;
    const bool critical = level >= Level::Critical;
    auto flag = [](bool on) { return on ? QStringLiteral("true") : QStringLiteral("false"); };
    return QStringLiteral("%1.debug=%2\n%1.info=%3\n%1.warning=%4\n%1.critical=%5")
        .arg(category, flag(debug), flag(info), flag(warning), flag(critical));
}

} // namespace

void configureByName(const QString& component, Level level)
{
    // A level for "*" first forgets those set for single components.
    if (component == QLatin1String("*"))
        levels().clear();
    levels().insert(component, level);
    QStringList rules;
    for (auto it = levels().cbegin(); it != levels().cend(); ++it) {
        const QString category = it.key() == QLatin1String("*")
                                     ? QStringLiteral("qvr.mapping.*")
                                     : QStringLiteral("qvr.mapping.") + it.key();
        rules.append(rulesFor(category, it.value()));
    }
    // setFilterRules replaces the rules of the call before, so the text has to hold the entire
    // table.
    QLoggingCategory::setFilterRules(rules.join(u'\n'));
}

// Falls back from the component's own entry to "*", then to Warning, the level the categories
// above start with.
Level levelForComponent(const QString& component)
{
    const auto it = levels().constFind(component);
    if (it != levels().constEnd())
        return *it;
    return levels().value(QStringLiteral("*"), Level::Warning);
}

} // namespace MappingLog
