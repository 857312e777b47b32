#pragma once

#include "core/model/QVRSeries.h"
#include "platform/ui/TableViewCell.h"

#include <QPointer>

#include <memory>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

// A row of the A-to-Z listing: the series' title on the table element picture, which turns to
// its pressed twin while the row is held.
class QVRProgramListingCell : public TableViewCell {
    Q_OBJECT
public:
    static constexpr double rowHeight = 50;

    explicit QVRProgramListingCell(const QString& reuseIdentifier = {}, QWidget* parent = nullptr);

    const std::shared_ptr<QVRSeries>& series() const { return m_series; }
    void setSeries(const std::shared_ptr<QVRSeries>& series);
    Label* seriesTitleLabel() const { return m_seriesTitleLabel; }

    void setHighlighted(bool highlighted, bool animated = false) override;

protected:
    void layoutSubviews() override;

private:
    std::shared_ptr<QVRSeries> m_series;
    QPointer<Label> m_seriesTitleLabel;
    QPointer<ImageView> m_background;
};
