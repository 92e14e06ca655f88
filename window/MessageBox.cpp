#include "window/MessageBox.h"

#include <QAbstractScrollArea>
#include <QGridLayout>
#include <QLabel>
#include <QScreen>
#include <QScrollBar>
#include <QStringList>
#include <QTextEdit>

#include <algorithm>
#include <cmath>

namespace {

// The most of a text that the box lays out: about 10 ms of Qt's layout, and far more than fits.
constexpr qsizetype ShownChars = 10000;

} // namespace

TMessageBox::TMessageBox(Icon icon, const QString& title, const QString& text, QWidget* parent,
                         const QString& details)
    : QMessageBox(icon, title, text, QMessageBox::Ok, parent) {
    // Set first: details lay the box out anew, which would put the label back.
    if (!details.isEmpty())
        setDetailedText(details);
    FText = new QTextEdit(this);
    FText->setObjectName("MessageText");
    FText->setReadOnly(true);
    FText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    FText->setFocusPolicy(Qt::NoFocus);
    FText->setFrameShape(QFrame::NoFrame);
    FText->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    FText->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FText->viewport()->setAutoFillBackground(false);
    FText->document()->setDocumentMargin(0);
    // Qt lays out a long line in a time that grows with its square, so a longer text shows its
    // start; the whole of it stays the box's text, for copying.
    FText->setPlainText(text.size() > ShownChars ? text.left(ShownChars) + QChar(0x2026) : text);
    TakeLabelsPlace(this, FText);
}

void TakeLabelsPlace(QMessageBox* box, QWidget* shown) {
    auto* grid = qobject_cast<QGridLayout*>(box->layout());
    auto* label = box->findChild<QLabel*>("qt_msgbox_label");
    if (grid && label) {
        int row, column, rows, columns;
        grid->getItemPosition(grid->indexOf(label), &row, &column, &rows, &columns);
        label->hide();
        grid->addWidget(shown, row, column, rows, columns, Qt::AlignTop);
    }
}

void TMessageBox::showEvent(QShowEvent* event) {
    FitText();
    QMessageBox::showEvent(event);
}

QSize TextRoom(const QWidget* box) {
    const QRect screen = box->screen()->availableGeometry();
    return {std::max(100, std::min(560, screen.width() - 160)), std::max(60, screen.height() / 2)};
}

void FitView(QAbstractScrollArea* view, int width, int height, QSize room) {
    if (height > room.height()) {
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        width += view->verticalScrollBar()->sizeHint().width();
    } else {
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    view->setFixedSize(width, std::min(height, room.height()));
}

void TMessageBox::FitText() {
    const int maxWidth = TextRoom(this).width();
    const QString text = FText->toPlainText();
    const QFontMetrics metrics(FText->font());

    // The widest line sets the width; a line longer than 1000 characters is wider than any box.
    int widest = 0;
    for (const QString& line : text.split('\n')) {
        widest = std::max(widest, metrics.horizontalAdvance(line.left(1000)));
        if (widest >= maxWidth)
            break;
    }
    const int width = std::min(maxWidth, widest + 2);
    FText->document()->setTextWidth(width);
    FitView(FText, width, static_cast<int>(std::ceil(FText->document()->size().height())),
            TextRoom(this));
}
