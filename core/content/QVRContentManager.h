#pragma once

#include "core/content/QVRContentTypes.h"
#include "core/content/QVRObjectManager.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <memory>

// The one client of the catalogue and programme-guide services. It exists only once the
// configuration is loaded, built on the configured service addresses. Lists are fetched as a
// chain of POST pages of at most 25 records, gathered under a request identifier and delivered
// whole; a failing page fails the whole list.
class QVRContentManager : public std::enable_shared_from_this<QVRContentManager> {
public:
    using Records = QList<std::shared_ptr<MappedObject>>;
    using Success = std::function<void(const Records& records)>;
    using Failure = std::function<void(const Error& error)>;

    static constexpr int pageSize = 25;
    // A list that has not ended after this many pages fails: a service that ignores "start"
    // would otherwise be asked for ever.
    static constexpr int maximumPages = 2000;

    // Null until the configuration is loaded; then made once, from the addresses of that moment.
    static QVRContentManager* sharedInstance();
    static void resetForTesting();
    // Whether the one instance has been made; makes none.
    static bool hasInstance();
    // For a request that finds no manager: fails later, as a manager without service addresses
    // does (NSURLErrorBadURL), so a caller waiting for an answer gets one.
    static void failUnavailable(const Failure& failure);
    // A new request identifier: a UUID in its 36-character text form.
    static QString uuid();

    void setup();
    // Rebuilds both clients on the current configured addresses; running lists go on through
    // the new catalogue client.
    void resetBaseURLs();

    void getContentOfType(int type, qint64 identifier, Success success, Failure failure);
    // The count is not sent: the service answers its whole channel list.
    void getChannelsWithCount(quint32 count, Success success, Failure failure);
    // A count of 0 means all. A null filter value is nil; a filter that needs one fails then.
    void getSeriesWithCount(quint32 count, int filter, const QString& filterValue, Success success,
                            Failure failure);
    void getSeasonsWithCount(quint32 count, int filter, const QString& filterValue, Success success,
                             Failure failure);
    void getEpisodesWithCount(quint32 count, int filter, const QString& filterValue,
                              Success success, Failure failure);
    // The path is the start cut toward zero to whole seconds; several channels travel as one
    // comma-separated "channels" parameter, none as no parameter.
    void getEPGForChannels(const QStringList& channels, double startTime, quint32 duration,
                           Success success, Failure failure);
    // One page of a list; chains the next.
    void postToPath(const QString& path, QVariantMap parameters, Success success, Failure failure,
                    const QString& requestId);

    QVRObjectManager* cmsDataManager() const { return m_cmsDataManager.get(); }
    QVRObjectManager* epgDataManager() const { return m_epgDataManager.get(); }
    // The pages gathered so far by each running list.
    const QHash<QString, Records>& requestResponses() const { return m_requestResponses; }

private:
    struct FilterRule;

    QVRContentManager();
    void makeClients();
    void getList(const QString& path, quint32 count, const QList<FilterRule>& rules, int filter,
                 const QString& filterValue, Success success, Failure failure);
    void finish(const QString& requestId, const Success& success);

    std::shared_ptr<QVRObjectManager> m_cmsDataManager;
    std::shared_ptr<QVRObjectManager> m_epgDataManager;
    QHash<QString, Records> m_requestResponses;
};

// Failures of the content manager's own (requests it refuses to send or to go on with).
inline const QString QVRContentErrorDomain = QStringLiteral("QVRContentErrorDomain");
enum QVRContentErrorCode : qint64 {
    // A filter or request that needs a value got none.
    QVRContentErrorMissingValue = 1,
    // A list did not end within maximumPages pages.
    QVRContentErrorTooManyPages = 2,
    // A content type or start time that gives no path.
    QVRContentErrorInvalidArgument = 3,
};
