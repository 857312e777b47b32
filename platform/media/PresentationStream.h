#pragma once

#include "platform/media/StreamRepresentation.h"

#include <QMetaType>
#include <QString>

#include <atomic>
#include <memory>
#include <vector>

enum MediaStreamType : quint32 {
    MediaStreamTypeAudio = 1,
    MediaStreamTypeVideo = 2,
    MediaStreamTypeText = 3,
};

// One stream of a presentation (an adaptation set of the manifest). The player keeps the same
// object for as long as it lives; `selected` tells whether the stream plays.
class PresentationStream {
public:
    PresentationStream(quint32 type, QString name,
                       std::vector<std::shared_ptr<StreamRepresentation>> representations,
                       QString identifier = {});

    // A MediaStreamType, or 0 for a stream of no known type.
    quint32 type() const { return m_type; }
    const QString& name() const { return m_name; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected) { m_selected = selected; }
    const std::vector<std::shared_ptr<StreamRepresentation>>& representations() const {
        return m_representations;
    }
    // The adaptation set's id in the manifest (its position when it has none).
    const QString& identifier() const { return m_identifier; }

private:
    const quint32 m_type;
    const QString m_name;
    std::atomic<bool> m_selected = false;
    const std::vector<std::shared_ptr<StreamRepresentation>> m_representations;
    const QString m_identifier;
};

Q_DECLARE_METATYPE(std::shared_ptr<PresentationStream>)
