#pragma once

#include <QApplication>
#include <QPointer>

#include <exception>

// The application object. Whatever an event handler throws ends up here, in one error box, and the
// program goes on running.
class TApplication : public QApplication {
  public:
    TApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // Shows error's message in a modal error box titled with the application's title.
    void ShowException(const std::exception& error);

    // The window that every box belongs to, whichever window is active when it opens.
    QPointer<QWidget> MainForm;

  private:
    bool FShowingError = false;
};

// The one application object, as long as it exists.
extern TApplication* Application;
