#pragma once

#include <QMessageBox>
#include <QSize>

class QAbstractScrollArea;
class QTextEdit;

// The most room a box's text may take on the screen the box is on, beside its icon, margins and
// window frame: at most 560 pixels wide, and half the screen high.
QSize TextRoom(const QWidget* box);
// Sizes view to show width x height of what it holds; past room's height it scrolls, its bar
// beside the text, so that the lines stay broken as they were for width.
void FitView(QAbstractScrollArea* view, int width, int height, QSize room);
// Puts shown in the place of the box's own label, which cannot break a word wider than the box;
// the label, hidden, keeps the text for text() and for copying.
void TakeLabelsPlace(QMessageBox* box, QWidget* shown);

// A message box with an OK button whose text wraps anywhere, even inside a long path, and that
// stays within the screen whatever the message: a text too tall for it scrolls.
class TMessageBox : public QMessageBox {
    Q_OBJECT

  public:
    // details, when given, are shown under "Show Details...", where they can be scrolled and
    // copied.
    TMessageBox(Icon icon, const QString& title, const QString& text, QWidget* parent,
                const QString& details = {});

    // The widget that shows the text, in place of QMessageBox's own label, which cannot break a
    // word that is wider than the box.
    QTextEdit* TextView() const { return FText; }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    QTextEdit* FText = nullptr;

    void FitText();
};
