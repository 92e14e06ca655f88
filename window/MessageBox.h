#pragma once

#include <QMessageBox>

class QTextEdit;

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
