#pragma once

#include <QApplication>
#include <QLocale>
#include <QPointer>
#include <QTranslator>

#include <exception>
#include <string>

// The application object. Whatever an event handler throws ends up here, in one error box, and the
// program goes on running.
class TApplication : public QApplication {
  public:
    TApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // Shows error's message in a modal error box titled with the application's title.
    void ShowException(const std::exception& error);

    // Shows the program's texts and Qt's own in language ("ca", "en" or "es"), with the numbers
    // grouped as locale groups them where it is of that language, else as the language's own
    // locale does; "" keeps the texts as they are written, and locale's grouping. Windows made
    // before keep their texts.
    void UseLanguage(const std::string& language, const QLocale& locale = QLocale::system());

    // The window that every box belongs to, whichever window is active when it opens.
    QPointer<QWidget> MainForm;

  private:
    bool FShowingError = false;
    QTranslator FTexts, FQtTexts;
};

// The one application object, as long as it exists.
extern TApplication* Application;
