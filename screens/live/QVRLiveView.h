#pragma once

#include "core/model/QVREPG.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressView.h"

#include <QPointer>

#include <functional>
#include <memory>

// A channel of the live grid: its logo, what is on air (title, picture, how far it has run) and
// the button that plays the channel live.
class QVRLiveView : public CollectionViewCell {
    Q_OBJECT
public:
    static inline const QString identifier = QStringLiteral("QVRLiveView");
    static constexpr QSize cellSize{300, 300};
    using PlayBlock = std::function<void(int itemIndex)>;

    explicit QVRLiveView(QWidget* parent = nullptr);

    QString reuseIdentifier() const override { return identifier; }

    ImageView* channelLogo() const { return m_channelLogo; }
    Label* titleLabel() const { return m_titleLabel; }
    ProgressView* progressView() const { return m_progressView; }
    ImageView* imageView() const { return m_imageView; }
    Label* shownOnLabel() const { return m_shownOnLabel; }
    Button* liveButton() const { return m_liveButton; }

    int itemIndex() const { return m_itemIndex; }
    void setItemIndex(int index) { m_itemIndex = index; }
    // The channel the cell shows now: a guide answer for another one leaves it alone.
    const QString& channelID() const { return m_channelID; }
    void setChannelID(const QString& channelID) { m_channelID = channelID; }
    void setPlayBlock(PlayBlock block) { m_playBlock = std::move(block); }

    void playLive();

    // The entry on air, or none (an empty guide): title, picture and progress at the time given.
    void showEntry(const std::shared_ptr<QVREPG>& entry, double now);
    void showUnavailable();
    // The elapsed share of the entry at a time, within 0 and 1; 0 without a length.
    static float progressOf(const QVREPG& entry, double now);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeLogo();

    QPointer<ImageView> m_channelLogo;
    QPointer<Label> m_titleLabel;
    QPointer<ProgressView> m_progressView;
    QPointer<ImageView> m_imageView;
    QPointer<Label> m_shownOnLabel;
    QPointer<Button> m_liveButton;
    int m_itemIndex = 0;
    QString m_channelID;
    PlayBlock m_playBlock;
};
