/*
 * Shows a fixed header above a scrolling column of language rows and reports the row a user picks.
 * reloadData() builds the rows, and a click on one moves the highlight to it and then emits
 * rowChosen. The highlight and the checkmark are separate states: selectRow() moves the first,
 * setCheckmark() sets the second, and neither touches the other. Up and Down are caught by an
 * event filter on the rows, which moves the keyboard focus without choosing anything.
 */
#include "playback/QVRPlayerLanguageList.h"

#include "core/ui/UIColorQVR.h"
#include "core/ui/UIFontQVR.h"
#include "platform/ui/AnchorLayout.h"
#include "platform/ui/Images.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/View.h"

#include <QAbstractButton>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

QColor hex(const char* text) {
    return UIColorQVR::colorFromHexString(QString::fromLatin1(text));
}

// One language: its name on the left, the checkmark on the right. The screen alone sets the
// checkmark (a tap does not toggle it); assistive technology hears it as the checked state.
class LanguageRow : public QAbstractButton {
public:
    LanguageRow(const QString& text, QWidget* parent)
        : QAbstractButton(parent) {
        setText(text);
        setAccessibleName(text);
        // Needed for the checkmark: setChecked() has no effect on a button that is not checkable.
        setCheckable(true);
        setFocusPolicy(Qt::StrongFocus);
        setFixedHeight(QVRPlayerLanguageList::rowHeight);
        setFont(UIFontQVR::fontWithName(QStringLiteral("HelveticaNeue"), 16));
        // Makes Qt repaint the row when the pointer enters or leaves, which the hover colour in
        // paintEvent() relies on.
        setAttribute(Qt::WA_Hover);
    }

    bool highlighted = false;

protected:
    // QAbstractButton calls this on a click to flip a checkable button. Left empty, the click
    // still emits clicked but keeps the checked state.
    void nextCheckState() override {}

    void focusInEvent(QFocusEvent* event) override {
        // Remembers how focus arrived, so that the focus ring is drawn after keyboard or
        // programmatic focus but not after a mouse click.
        m_keyboardFocus = event->reason() != Qt::MouseFocusReason;
        QAbstractButton::focusInEvent(event);
    }

    void keyPressEvent(QKeyEvent* event) override {
        // Return and Enter choose the row on the press itself. Auto-repeated presses go to the
        // base class, so a held key does not click again here.
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
            !event->isAutoRepeat()) {
            click();
            event->accept();
            return;
        }
        QAbstractButton::keyPressEvent(event);
    }

    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor background = hex("17181A");
        // Highlight and press take precedence over hover.
        if (highlighted || isDown())
            background = hex("2C3134");
        else if (underMouse())
            background = hex("212427");
        painter.fillRect(rect(), background);
        painter.fillRect(QRect(15, height() - 1, width() - 15, 1), QColor(255, 255, 255, 20));

        // The 44 units kept free on the right hold the checkmark. In a row 300 wide the text gets
        // 241 units from x = 15, and a longer name is elided.
        const QRect textBox = rect().adjusted(15, 0, -44, 0);
        painter.setFont(font());
        painter.setPen(highlighted || isChecked() ? Qt::white : hex("CCCCCC"));
        painter.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft,
                         fontMetrics().elidedText(text(), Qt::ElideRight, textBox.width()));
        if (isChecked()) {
            const QPixmap check = Images::imageNamed(QStringLiteral("ic_checkmark"));
            // The size in logical units, so a high-density picture is placed correctly: 48 pixels
            // at a ratio of 2 count as 24.
            const QSizeF size = check.deviceIndependentSize();
            painter.drawPixmap(QPointF(width() - 15 - size.width(), (height() - size.height()) / 2),
                               check);
        }
        if (hasFocus() && m_keyboardFocus) {
            // A pen 2 wide reaches 1 to each side of its line; the inset of 1 keeps the ring
            // inside the row.
            painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
        }
    }

private:
    bool m_keyboardFocus = false;
};

} // namespace

QVRPlayerLanguageList::QVRPlayerLanguageList(QWidget* parent)
    : QWidget(parent)
    , m_header(new View(this))
    , m_headerLabel(new Label(m_header))
    , m_scroll(new QScrollArea(this))
    , m_rowsContainer(new QWidget)
    , m_rowsLayout(new QVBoxLayout(m_rowsContainer)) {
    // A QWidget subclass paints a style sheet background only with this attribute.
    setAttribute(Qt::WA_StyledBackground);
    View::setBackgroundColor(this, hex("17181A"));

    // The header as the list draws its section headers.
    m_header->setObjectName(QStringLiteral("headerView"));
    m_header->setBackgroundColor(hex("efeff4"));
    m_header->setFixedHeight(sectionHeaderHeight);
    m_headerLabel->setObjectName(QStringLiteral("headerLabel"));
    m_headerLabel->setTextColor(hex("7c7b83"));
    m_headerLabel->setBackgroundColor(Qt::transparent);
    m_headerLabel->setFont(UIFontQVR::fontWithName(QStringLiteral("HelveticaNeue-Light"), 15));
    AnchorLayout* headerLayout = AnchorLayout::forView(m_header);
    const QHash<QString, QWidget*> views{{QStringLiteral("headerLabel"), m_headerLabel}};
    headerLayout->addConstraints(LayoutConstraint::constraintsWithVisualFormat(
        QStringLiteral("V:|-(0)-[headerLabel]-(0)-|"), {}, views));
    // The left margin of 15 lines the header up with the text of the rows.
    headerLayout->addConstraints(LayoutConstraint::constraintsWithVisualFormat(
        QStringLiteral("H:|-(15.0)-[headerLabel]-(0)-|"), {}, views));

    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(0);
    // The stretch stays last and takes spare height, so a few rows sit at the top instead of
    // spreading out.
    m_rowsLayout->addStretch();
    // The container was created without a parent; the scroll area takes ownership of it here.
    m_scroll->setWidget(m_rowsContainer);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Keeps the scroll area out of the tab order, so focus goes to the rows themselves.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setStyleSheet(QStringLiteral(
        "QScrollArea, QScrollArea > QWidget > QWidget { background: #17181A; }"
        "QScrollBar:vertical { background: transparent; width: 6px; margin: 2px; }"
        "QScrollBar::handle:vertical { background: rgba(255,255,255,70); border-radius: 1px; "
        "min-height: 24px; }"
        "QScrollBar::add-line, QScrollBar::sub-line { height: 0; }"
        "QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_header);
    layout->addWidget(m_scroll);
}

void QVRPlayerLanguageList::setHeaderText(const QString& text) {
    m_headerLabel->setText(text);
    setAccessibleName(text);
}

QString QVRPlayerLanguageList::headerText() const {
    return m_headerLabel->text();
}

// Replaces all rows, so the highlight and checkmarks are lost and must be set again afterwards. No
// rowChosen is emitted.
void QVRPlayerLanguageList::reloadData(const QStringList& rows) {
    qDeleteAll(m_rows);
    m_rows.clear();
    m_selectedRow = -1;
    for (int index = 0; index < rows.size(); ++index) {
        auto* row = new LanguageRow(rows[index], m_rowsContainer);
        row->setObjectName(QStringLiteral("languageRow%1").arg(index));
        // Lets eventFilter() see the arrow keys before the button applies its own handling to
        // them.
        row->installEventFilter(this);
        // The captured index stays right because rows are only ever replaced as a whole. The
        // highlight moves first, so a slot of rowChosen already finds the new selection.
        connect(row, &QAbstractButton::clicked, this, [this, index] {
            selectRow(index);
            emit rowChosen(index);
        });
        // Deleting the old rows also took them out of the layout, so each index falls just before
        // the stretch.
        m_rowsLayout->insertWidget(index, row);
        m_rows.append(row);
    }
}

QString QVRPlayerLanguageList::textOfRow(int row) const {
    const QAbstractButton* button = rowButton(row);
    return button ? button->text() : QString();
}

QAbstractButton* QVRPlayerLanguageList::rowButton(int row) const {
    return row >= 0 && row < m_rows.size() ? m_rows[row] : nullptr;
}

void QVRPlayerLanguageList::setCheckmark(int row, bool checked) {
    if (QAbstractButton* button = rowButton(row))
        button->setChecked(checked);
}

bool QVRPlayerLanguageList::hasCheckmark(int row) const {
    const QAbstractButton* button = rowButton(row);
    return button && button->isChecked();
}

// Highlights one row and clears the others; an index outside the list, such as -1, clears them
// all. It emits nothing, unlike a click.
void QVRPlayerLanguageList::selectRow(int row) {
    m_selectedRow = rowButton(row) ? row : -1;
    for (int index = 0; index < m_rows.size(); ++index) {
        // The cast holds because reloadData() puts nothing but LanguageRow objects into the list.
        auto* languageRow = static_cast<LanguageRow*>(m_rows[index]);
        languageRow->highlighted = index == m_selectedRow;
        languageRow->update();
    }
}

// Computed from the fixed heights, so it is valid before any layout has run and does not depend on
// how much is visible.
int QVRPlayerLanguageList::contentHeight() const {
    return sectionHeaderHeight + int(m_rows.size()) * rowHeight;
}

void QVRPlayerLanguageList::focusRow(int row) {
    if (QAbstractButton* button = rowButton(row)) {
        // The tab reason makes the row treat this as keyboard focus and draw its ring.
        button->setFocus(Qt::TabFocusReason);
        m_scroll->ensureWidgetVisible(button, 0, 0);
    }
}

bool QVRPlayerLanguageList::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    // An object that is not one of the rows gives -1 and its key press passes through.
    const int row = int(m_rows.indexOf(qobject_cast<QAbstractButton*>(watched)));
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (row < 0 || (key != Qt::Key_Up && key != Qt::Key_Down))
        return false;
    // Stops at the ends instead of wrapping: with three rows, Down on row 2 stays on 2 and Up on
    // row 0 stays on 0.
    focusRow(std::clamp(row + (key == Qt::Key_Down ? 1 : -1), 0, int(m_rows.size()) - 1));
    // Consumes the key even at an end, so the button's own arrow navigation does not move the
    // focus as well.
    return true;
}
