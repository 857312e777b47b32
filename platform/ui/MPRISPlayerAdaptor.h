/*
 * Declares what a desktop client sees of the player: the meta-object of this class is what D-Bus
 * exports, so the names and types of its properties and slots are the interface itself and cannot
 * be changed freely. Only the playback status varies; the other properties have constant values.
 */
#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusObjectPath>
#include <QVariantMap>

class MPRISService;

// org.mpris.MediaPlayer2.Player: the transport calls become remote-control events; there is no
// track list, no seeking and no rate but 1.
class MPRISPlayerAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ playbackStatus)
    Q_PROPERTY(double Rate READ rate)
    Q_PROPERTY(QVariantMap Metadata READ metadata)
    Q_PROPERTY(double Volume READ volume)
    Q_PROPERTY(qlonglong Position READ position)
    Q_PROPERTY(double MinimumRate READ rate)
    Q_PROPERTY(double MaximumRate READ rate)
    Q_PROPERTY(bool CanGoNext READ no)
    Q_PROPERTY(bool CanGoPrevious READ no)
    Q_PROPERTY(bool CanPlay READ yes)
    Q_PROPERTY(bool CanPause READ yes)
    Q_PROPERTY(bool CanSeek READ no)
    Q_PROPERTY(bool CanControl READ yes)
public:
    explicit MPRISPlayerAdaptor(MPRISService* service);

    QString playbackStatus() const;
    // Serves MinimumRate and MaximumRate too, which leaves 1.0 as the whole range.
    double rate() const { return 1.0; }
    QVariantMap metadata() const;
    double volume() const { return 1.0; }
    qlonglong position() const { return 0; }
    bool yes() const { return true; }
    bool no() const { return false; }

public slots:
    void Next();
    void Previous();
    void Pause();
    void PlayPause();
    void Stop();
    void Play();
    // The empty slots keep the interface complete: a client's call gets an ordinary reply, not an
    // unknown-method error.
    void Seek(qlonglong offset) {}
    void SetPosition(const QDBusObjectPath& trackId, qlonglong position) {}
    void OpenUri(const QString& uri) {}

signals:
    void Seeked(qlonglong position);

private:
    // Also the QObject parent, which deletes this adaptor.
    MPRISService* m_service;
};
