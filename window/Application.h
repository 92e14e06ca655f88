#pragma once

#include <QApplication>

#include <exception>

// The application object. Whatever an event handler throws ends up here, in one error box, and the
// program goes on running.
class TApplication : public QApplication {
  public:
    TApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // Shows error's message in a modal error box titled with the application's title.
    void ShowException(const std::exception& error);

  private:
    bool FShowingError = false;
};

// The one application object, as long as it exists.
extern TApplication* Application;
