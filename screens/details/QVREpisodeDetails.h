#pragma once

#include "screens/details/QVRDetailsPanel.h"

class ImageView;

// The detail panel of an episode: title, season and episode text, channel text and logo, a
// rounded guide container with the publication and availability texts, and the description.
class QVREpisodeDetails : public QVRDetailsPanel {
    Q_OBJECT
public:
    static constexpr qreal guideCornerRadius = 3.0;

    explicit QVREpisodeDetails(QWidget* parent = nullptr);

    Label* seasonDeatailsLabel() const { return m_seasonLabel; }
    Label* channelDetailsLabel() const { return m_channelLabel; }
    Label* publishedDetailslabel() const { return m_publishedLabel; }
    Label* availableDetailsLabel() const { return m_availableLabel; }
    RichTextLabel* descriptionLabel() const { return m_descriptionLabel; }
    Label* nextEpisodeLabel() const { return m_nextEpisodeLabel; }
    ImageView* channelLogoImageView() const { return m_channelLogo; }
    View* EPGContainerView() const { return m_guide; }
    RichTextLabel* description() const override { return m_descriptionLabel; }

protected:
    void layoutContent() override;

private:
    Label* m_seasonLabel;
    ImageView* m_channelLogo;
    Label* m_channelLabel;
    View* m_guide;
    Label* m_publishedLabel;
    Label* m_availableLabel;
    Label* m_nextEpisodeLabel;
    RichTextLabel* m_descriptionLabel;
};
