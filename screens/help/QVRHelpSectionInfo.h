#pragma once

#include "screens/help/QVRHelpInfo.h"

#include <QList>
#include <QMetaType>

#include <memory>

// The state of one help section, kept by the settings manager for the whole run. It holds no
// view: the headers are configured from it whenever the table shows them.
class QVRHelpSectionInfo {
public:
    static constexpr double defaultRowHeight = 32;

    explicit QVRHelpSectionInfo(QVRHelpInfo info = {});

    bool isOpen() const { return m_open; }
    void setOpen(bool open) { m_open = open; }
    const QVRHelpInfo& helpInfo() const { return m_helpInfo; }
    int numberOfRows() const { return int(m_helpInfo.sectionRows.size()); }

    const QList<double>& rowHeights() const { return m_rowHeights; }
    double objectInRowHeightsAtIndex(int index) const;
    void insertObjectInRowHeightsAtIndex(double height, int index);
    void removeObjectFromRowHeightsAtIndex(int index);
    void replaceObjectInRowHeightsAtIndex(int index, double height);

private:
    bool m_open = false;
    QVRHelpInfo m_helpInfo;
    QList<double> m_rowHeights;
};

using QVRHelpSectionInfoPtr = std::shared_ptr<QVRHelpSectionInfo>;
Q_DECLARE_METATYPE(QVRHelpSectionInfoPtr)
