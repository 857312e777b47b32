#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

class QAbstractButton;
class QScrollArea;
class QVBoxLayout;
class Label;
class View;

// A list of languages of the player: a header, one row per language, a checkmark on the rows the
// screen marks and a highlight on the one that plays. Taller than its height, the rows scroll
// under the header. Rows take the keyboard focus (Up and Down move between them, Return or a tap
// chooses) and are named for assistive technology.
class QVRPlayerLanguageList : public QWidget {
    Q_OBJECT
public:
    static constexpr int rowHeight = 44;
    static constexpr int sectionHeaderHeight = 30;

    explicit QVRPlayerLanguageList(QWidget* parent = nullptr);

    void setHeaderText(const QString& text);
    QString headerText() const;
    View* headerView() const { return m_header; }
    Label* headerLabel() const { return m_headerLabel; }

    // New rows, none marked or highlighted.
    void reloadData(const QStringList& rows);
    int numberOfRows() const { return int(m_rows.size()); }
    QString textOfRow(int row) const;
    QAbstractButton* rowButton(int row) const;

    void setCheckmark(int row, bool checked);
    bool hasCheckmark(int row) const;
    // The highlighted row (-1 for none).
    void selectRow(int row);
    int selectedRow() const { return m_selectedRow; }

    // The header and every row: what the list needs to show all without scrolling.
    int contentHeight() const;

signals:
    // A row was tapped or chosen with the keyboard; it is highlighted already.
    void rowChosen(int row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void focusRow(int row);

    View* m_header;
    Label* m_headerLabel;
    QScrollArea* m_scroll;
    QWidget* m_rowsContainer;
    QVBoxLayout* m_rowsLayout;
    QList<QAbstractButton*> m_rows;
    int m_selectedRow = -1;
};
