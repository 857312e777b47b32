/*
 * Fills a parameter map for one analytics hit. Each factory starts from the constructor, which
 * stores the hit type, and adds its fields through set(), which callers can go on using before
 * build().
 */
#include "platform/analytics/HitBuilder.h"

HitBuilder::HitBuilder(const QString& type) {
    m_parameters.insert(AnalyticsFields::HitType, type);
}

HitBuilder HitBuilder::createScreenView() {
    return HitBuilder(QStringLiteral("screenview"));
}

HitBuilder HitBuilder::createEventWithCategory(const QString& category, const QString& action,
                                               const QString& label, std::optional<qint64> value) {
    HitBuilder builder(QStringLiteral("event"));
    builder.set(AnalyticsFields::EventCategory, category);
    builder.set(AnalyticsFields::EventAction, action);
    // A null label leaves the field out, while an empty but non-null one is stored.
    if (!label.isNull())
        builder.set(AnalyticsFields::EventLabel, label);
    if (value)
        builder.set(AnalyticsFields::EventValue, *value);
    return builder;
}

HitBuilder HitBuilder::createExceptionWithDescription(const QString& description, bool fatal) {
    HitBuilder builder(QStringLiteral("exception"));
    builder.set(AnalyticsFields::ExceptionDescription, description);
    builder.set(AnalyticsFields::ExceptionFatal, fatal ? 1 : 0);
    return builder;
}

HitBuilder& HitBuilder::set(const QString& key, const QVariant& value) {
    // An invalid QVariant removes the key, so a field set earlier can be taken back.
    if (value.isValid())
        m_parameters.insert(key, value);
    else
        m_parameters.remove(key);
    return *this;
}
