#pragma once

#include <QWidget>

#include <string>

class QLabel;
class QProgressBar;
class QPushButton;
class TOpenDialog;

// The main window: one button that decodes the chosen files, a bar that follows them and a label
// with the name of the section being decoded.
class TForm1 : public QWidget {
    Q_OBJECT

  public:
    explicit TForm1(QWidget* parent = nullptr);

    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QPushButton* Button1;
    QProgressBar* ProgressBar1;
    TOpenDialog* OpenDialog1;

    // The decode run: asks for files and decodes them in turn. An error ends the run in the error
    // box.
    void Button1Click();

    // The scan's reports: a section starts (the window catches up on its events) and ends.
    void ShowSectionName(const std::string& name);
    void ClearSectionName();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    bool FCentred = false;
};

// The one main window, for the scan's reports.
extern TForm1* Form1;
