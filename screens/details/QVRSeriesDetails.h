#pragma once

#include "screens/details/QVRDetailsPanel.h"

// The detail panel of a series: title, the season shown and the description.
class QVRSeriesDetails : public QVRDetailsPanel {
    Q_OBJECT
public:
    explicit QVRSeriesDetails(QWidget* parent = nullptr);

    Label* seasonDetailsLabel() const { return m_seasonDetailsLabel; }
    RichTextLabel* descriptionDetailsLabel() const { return m_descriptionDetailsLabel; }
    RichTextLabel* description() const override { return m_descriptionDetailsLabel; }

protected:
    void layoutContent() override;

private:
    Label* m_seasonDetailsLabel;
    RichTextLabel* m_descriptionDetailsLabel;
};
