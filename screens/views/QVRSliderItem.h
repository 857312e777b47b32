#pragma once

#include "platform/ui/CollectionViewCell.h"

class CollectionView;
class ImageView;
struct IndexPath;
class Label;
class QVREpisode;
class QVRSeries;
class View;

// The cell of the content sliders: a picture, a title, a two-line subtitle and a selection mark.
// The screens fill it; it fetches nothing.
class QVRSliderItem : public CollectionViewCell {
    Q_OBJECT
public:
    explicit QVRSliderItem(QWidget* parent = nullptr);

    static QString identifier();
    QString reuseIdentifier() const override { return identifier(); }

    Label* titleLabel() const { return m_titleLabel; }
    Label* subtitleLabel() const { return m_subtitleLabel; }
    ImageView* imageView() const { return m_imageView; }
    View* selectedView() const { return m_selectedView; }

    // The look while a finger is on the cell, or the normal one.
    void setItemSelected(bool selected);

    // The look of the slider's cell at the index path, when it is one in view.
    static void setItemSelectedAt(CollectionView& slider, const IndexPath& indexPath,
                                  bool selected);

    // The texts of an episode's cell: the series title when it has one, else the episode name;
    // season and episode, then the channel on a second line.
    static QString titleText(const QVREpisode& episode, const QVRSeries* series);
    static QString subtitleText(const QVREpisode& episode, const QString& channel);
    // "Season N" when the episode has a season number.
    static QString seasonText(const QVREpisode& episode);
    // "Episode N/M" when it has either number; a missing one stays empty.
    static QString episodeText(const QVREpisode& episode);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutContent();

    ImageView* m_imageView;
    View* m_selectedView;
    Label* m_titleLabel;
    Label* m_subtitleLabel;
};
