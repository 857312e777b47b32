#pragma once

#include <QImage>
#include <QString>

class QWidget;

// What the X server shows of a window, read back from the screen (not a rendering of the
// widgets), and whether it is more than a blank picture.
class ScreenPicture {
public:
    static ScreenPicture ofWindow(QWidget& window);

    // Under screenshots/, as Screenshot::save names it; the file, or empty.
    QString save(const QString& name) const;

    // Several colours, none of them nearly everywhere: not one flat fill.
    bool showsSomething() const;
    QString describe() const;

    int distinctColours() const { return m_distinct; }
    // The share of the picture its most common colour covers (0..1).
    double largestShare() const { return m_largestShare; }

    explicit ScreenPicture(QImage image);

private:
    QImage m_image;
    int m_distinct = 0;
    double m_largestShare = 1;
};
