/*
 * Builds one listing row from a stretched picture behind and a grey title label in front. A table
 * may hand the same cell out again for another row, so setSeries overwrites everything that
 * depends on the series, and setHighlighted switches picture and text colour together in both
 * directions.
 */
#include "screens/listing/QVRProgramListingCell.h"

#include "core/ui/UIFontQVR.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace {
constexpr int titleInset = 20;
}

QVRProgramListingCell::QVRProgramListingCell(const QString& reuseIdentifier, QWidget* parent)
    : TableViewCell(reuseIdentifier, parent) {
    setSelectionStyle(SelectionStyle::None);
    setBackgroundColor(Qt::transparent);
    auto* background = new ImageView;
    background->setContentMode(ImageView::ContentMode::ScaleToFill);
    background->setImageNamed(QStringLiteral("bg_table_element"));
    m_background = background;
    setBackgroundView(background);

    auto* label = new Label(this);
    label->setObjectName(QStringLiteral("seriesTitleLabel"));
    label->setFont(UIFontQVR::systemFontOfSize(17));
    label->setTextColor(QColor(0xCC, 0xCC, 0xCC));
    m_seriesTitleLabel = label;
}

void QVRProgramListingCell::setSeries(const std::shared_ptr<QVRSeries>& series) {
    m_series = series;
    // A null series empties the label and the accessible name, so a reused cell does not go on
    // showing the title it had before.
    const QString title = series ? series->seriesTitle() : QString();
    m_seriesTitleLabel->setText(title);
    setAccessibleName(title);
}

void QVRProgramListingCell::setHighlighted(bool highlighted, bool animated) {
    TableViewCell::setHighlighted(highlighted, animated);
    if (m_background) {
        m_background->setImageNamed(highlighted ? QStringLiteral("bg_table_element_pressed")
                                                : QStringLiteral("bg_table_element"));
    }
    m_seriesTitleLabel->setTextColor(highlighted ? QColor(Qt::white) : QColor(0xCC, 0xCC, 0xCC));
}

void QVRProgramListingCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    // A row 320 wide gives a label 280 wide; under a width of 40 the qMax holds it at 0.
    m_seriesTitleLabel->setGeometry(titleInset, 0, qMax(0, width() - 2 * titleInset), height());
}
