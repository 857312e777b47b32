#pragma once

#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

#include <QPointer>

// A paragraph of a help answer.
class QVRHelpCell : public TableViewCell {
    Q_OBJECT
public:
    static inline const QString reuseIdentifier = QStringLiteral("QVRHelpCell");
    // Space on each side of the paragraph.
    static constexpr int sideInset = 80;

    explicit QVRHelpCell(const QString& identifier = reuseIdentifier, QWidget* parent = nullptr);

    Label* sectionRowTextLabel() const { return m_sectionRowTextLabel; }

protected:
    void layoutSubviews() override;

private:
    QPointer<Label> m_sectionRowTextLabel;
};
