/*
 * Declares a builder that collects the fields of one hit, and the short keys they are stored
 * under. A caller picks a factory, chains set() calls and takes the map from build(). The private
 * constructor makes the factories the way in, so a builder starts out with its hit type present.
 */
#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

// Builds the parameter maps of analytics hits: screen views, events and exceptions.
class HitBuilder {
public:
    static HitBuilder createScreenView();
    static HitBuilder createEventWithCategory(const QString& category, const QString& action,
                                              const QString& label, std::optional<qint64> value);
    static HitBuilder createExceptionWithDescription(const QString& description, bool fatal);

    HitBuilder& set(const QString& key, const QVariant& value);
    // Returns the map by value, so changing the builder afterwards leaves maps already built as
    // they were.
    QVariantMap build() const { return m_parameters; }

private:
    explicit HitBuilder(const QString& type);
    QVariantMap m_parameters;
};

// Parameter keys of a hit.
namespace AnalyticsFields {
inline const QString HitType = QStringLiteral("t");
inline const QString ScreenName = QStringLiteral("cd");
inline const QString EventCategory = QStringLiteral("ec");
inline const QString EventAction = QStringLiteral("ea");
inline const QString EventLabel = QStringLiteral("el");
inline const QString EventValue = QStringLiteral("ev");
inline const QString ExceptionDescription = QStringLiteral("exd");
inline const QString ExceptionFatal = QStringLiteral("exf");
inline const QString TrackingId = QStringLiteral("tid");
inline const QString Time = QStringLiteral("ht");
} // namespace AnalyticsFields
