#pragma once

#include "platform/ui/CollectionViewCell.h"

class Label;

// The cell of the season chooser: one label, filled by the details screen.
class QVRSeasonChooserItem : public CollectionViewCell {
    Q_OBJECT
public:
    explicit QVRSeasonChooserItem(QWidget* parent = nullptr);

    static QString identifier();
    QString reuseIdentifier() const override { return identifier(); }

    Label* seasonLabel() const { return m_seasonLabel; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    Label* m_seasonLabel;
};
