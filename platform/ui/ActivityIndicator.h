#pragma once

#include "platform/ui/View.h"

#include <memory>

class Timer;

// A spinner of twelve spokes turning while animating. With hidesWhenStopped (the default) it is
// hidden while stopped and shown when started. It turns on the platform timer, only while shown.
class ActivityIndicator : public View {
    Q_OBJECT
public:
    enum class Style { Medium, Large };

    explicit ActivityIndicator(QWidget* parent = nullptr);
    ~ActivityIndicator() override;

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return m_animating; }

    void setHidesWhenStopped(bool hides);
    bool hidesWhenStopped() const { return m_hidesWhenStopped; }

    // Invalid: the palette's window text colour.
    void setColor(const QColor& color);
    QColor color() const;
    void setStyle(Style style);
    Style style() const { return m_style; }

    // Which spoke is brightest; moves on by one per step of the animation.
    int phase() const { return m_phase; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void updateTimer();

    bool m_animating = false;
    bool m_hidesWhenStopped = true;
    QColor m_color;
    Style m_style = Style::Medium;
    int m_phase = 0;
    std::shared_ptr<Timer> m_timer;
};
