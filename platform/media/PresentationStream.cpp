/*
 * Moves its arguments into constant members, so just the selected flag, off at first, changes
 * later.
 */
#include "platform/media/PresentationStream.h"

PresentationStream::PresentationStream(
    quint32 type, QString name, std::vector<std::shared_ptr<StreamRepresentation>> representations,
    QString identifier)
    : m_type(type)
    , m_name(std::move(name))
    , m_representations(std::move(representations))
    , m_identifier(std::move(identifier)) {}
