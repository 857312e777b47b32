#pragma once

#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>

// While alive, catches what the application hands to the desktop (QDesktopServices) for web and
// mail addresses and for a few schemes that must never be handed over, instead of starting a
// browser or mail program.
class OpenedURLs : public QObject {
    Q_OBJECT
public:
    // The schemes it listens for.
    static const QStringList schemes;

    OpenedURLs();
    ~OpenedURLs() override;

    const QList<QUrl>& urls() const { return m_urls; }
    void clear() { m_urls.clear(); }

public slots:
    void open(const QUrl& url);

private:
    QList<QUrl> m_urls;
};
