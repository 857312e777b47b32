#pragma once

#include "platform/ui/TableViewHeaderFooterView.h"

#include <QPointer>

#include "platform/ui/Label.h"

// The letter over a section of the A-to-Z listing, on the table header picture.
class QVRProgramListingHeader : public TableViewHeaderFooterView {
    Q_OBJECT
public:
    static constexpr double headerHeight = 24;

    explicit QVRProgramListingHeader(const QString& reuseIdentifier = {},
                                     QWidget* parent = nullptr);

    Label* titleLabel() const { return m_titleLabel; }
    void setTitle(const QString& title);

protected:
    void layoutSubviews() override;

private:
    QPointer<Label> m_titleLabel;
};
