/*
 * Holds one series' values and offers the queries that fetch series from the catalogue. The
 * mapping fills a record through its setters, and readers then use the getters. Numbers are
 * optional and texts may be null, so absent values can be told from 0 and from empty text. The
 * listing letter is the one value derived from another, and it is cached inside the record.
 */
#pragma once

#include "core/model/QVRRecordQuery.h"
#include "platform/net/MappedObject.h"
#include "platform/net/ObjectMapping.h"
#include "platform/net/ResponseDescriptor.h"

#include <QList>
#include <QMap>
#include <QString>

#include <memory>
#include <optional>

// A programme of the on-demand catalogue.
class QVRSeries : public MappedObject {
public:
    using ListSuccess = QVRRecordQuery::ListSuccess<QVRSeries>;
    using ItemSuccess = QVRRecordQuery::ItemSuccess<QVRSeries>;
    using Failure = QVRRecordQuery::Failure;

    // The name under which the mapping for this class is created.
    static QString entityName();
    static QMap<QString, QString> attributesDictionary();
    // The same shared mapping on each call; attributesDictionary() and responseDescriptors() are
    // both derived from it.
    static std::shared_ptr<const ObjectMapping> objectMapping();
    static QList<ResponseDescriptor> responseDescriptors();

    // Every series, page after page.
    static void allSeriesOnSuccess(ListSuccess success, Failure failure);
    // Narrows the list to one channel and takes no limit, passing 0 for it.
    static void seriesForChannel(const QString& channelID, ListSuccess success, Failure failure);
    // A limit of 0 means the whole list.
    static void mostSeenSeriesWithLimit(quint32 limit, ListSuccess success, Failure failure);
    // Takes its limit in the same way as mostSeenSeriesWithLimit and differs from it in the filter
    // alone.
    static void mostRecentSeriesWithLimit(quint32 limit, ListSuccess success, Failure failure);
    // The series, or nil when the service answers none.
    static void seriesWithID(std::optional<qint64> seriesID, ItemSuccess success, Failure failure);

    // The section of the A-to-Z listing: "#" for a title that starts with 1-9, otherwise the
    // title's first character as it stands; nil for no title. Kept once found (or set).
    QString firstLetter() const;
    // Takes precedence over the title. Setting a null string clears the stored letter, so the next
    // firstLetter() call works it out again.
    void setFirstLetter(const QString& value) { m_firstLetter = value; }

    const QString& channelID() const { return m_channelID; }
    void setChannelID(const QString& value) { m_channelID = value; }
    const QString& externalReferenceID() const { return m_externalReferenceID; }
    void setExternalReferenceID(const QString& value) { m_externalReferenceID = value; }
    std::optional<qint64> numberOfSeasons() const { return m_numberOfSeasons; }
    void setNumberOfSeasons(std::optional<qint64> value) { m_numberOfSeasons = value; }
    const QString& seriesDescription() const { return m_seriesDescription; }
    void setSeriesDescription(const QString& value) { m_seriesDescription = value; }
    std::optional<qint64> seriesID() const { return m_seriesID; }
    void setSeriesID(std::optional<qint64> value) { m_seriesID = value; }
    // Filled from the service's "seriesImage" key; the logo below likewise comes from
    // "seriesLogo".
    const QString& seriesImageURL() const { return m_seriesImageURL; }
    void setSeriesImageURL(const QString& value) { m_seriesImageURL = value; }
    const QString& seriesLogoURL() const { return m_seriesLogoURL; }
    void setSeriesLogoURL(const QString& value) { m_seriesLogoURL = value; }
    const QString& seriesShortDescription() const { return m_seriesShortDescription; }
    void setSeriesShortDescription(const QString& value) { m_seriesShortDescription = value; }
    const QString& seriesShortTitle() const { return m_seriesShortTitle; }
    void setSeriesShortTitle(const QString& value) { m_seriesShortTitle = value; }
    const QString& seriesTitle() const { return m_seriesTitle; }
    // Leaves a stored letter as it is. When a record is given a new title after firstLetter() has
    // run, call setFirstLetter(QString()) to have the letter follow it.
    void setSeriesTitle(const QString& value) { m_seriesTitle = value; }
    // Neither this index nor mostSeenIndex has a row in the mapping, so both stay empty until code
    // calls their setters.
    std::optional<qint64> mostRecentIndex() const { return m_mostRecentIndex; }
    void setMostRecentIndex(std::optional<qint64> value) { m_mostRecentIndex = value; }
    std::optional<qint64> mostSeenIndex() const { return m_mostSeenIndex; }
    void setMostSeenIndex(std::optional<qint64> value) { m_mostSeenIndex = value; }

private:
    QString m_channelID;
    QString m_externalReferenceID;
    std::optional<qint64> m_numberOfSeasons;
    QString m_seriesDescription;
    std::optional<qint64> m_seriesID;
    QString m_seriesImageURL;
    QString m_seriesLogoURL;
    QString m_seriesShortDescription;
    QString m_seriesShortTitle;
    QString m_seriesTitle;
    std::optional<qint64> m_mostRecentIndex;
    std::optional<qint64> m_mostSeenIndex;
    // Mutable because the const firstLetter() stores its result here. A null string means not yet
    // found. As a const call may write, sharing a record between threads needs the same care as
    // calling a setter.
    mutable QString m_firstLetter;
};
