#include "window/Application.h"

#include "decoding/Errors.h"
#include "window/Face.h"
#include "window/MessageBox.h"

#include <QFont>
#include <QIcon>
#include <QLibraryInfo>

#include <cstdio>
#include <stdexcept>

TApplication* Application = nullptr;

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
    Application = this;
    // The window is laid out in pixels for these classic fonts; Liberation Sans is the closest in
    // width among the fonts a Linux desktop has.
    QFont::insertSubstitution("MS Sans Serif", "Liberation Sans");
    QFont::insertSubstitution("Small Fonts", "Liberation Sans");
    // Every window of the program, the dialog and the boxes too, shows the program's icon.
    setWindowIcon(QIcon(":/quarlin.svg"));
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        ShowException(error);
    } catch (...) {
        ShowException(
            std::runtime_error(QCoreApplication::translate("TApplication", "Unknown error")
                                   .toLocal8Bit()
                                   .toStdString()));
    }
    return false;
}

void TApplication::UseLanguage(const std::string& language, const QLocale& locale) {
    removeTranslator(&FTexts);
    removeTranslator(&FQtTexts);
    QLocale::setDefault(locale);
    if (language.empty())
        return;
    const QString name = QString::fromStdString(language);
    if (FTexts.load(":/i18n/quarlin_" + name + ".qm"))
        installTranslator(&FTexts);
    // Qt's own words, such as the dialogs' buttons and columns.
    if (FQtTexts.load("qtbase_" + name, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(&FQtTexts);
    // A locale of the language keeps its own country's grouping (es_MX is not es_ES).
    if (locale.language() != QLocale(name).language())
        QLocale::setDefault(QLocale(name));
}

void TApplication::ShowException(const std::exception& error) {
    // An error raised while the box is open waits for no second box; it goes to the console.
    if (FShowingError) {
        std::fprintf(stderr, "%s\n", error.what());
        return;
    }
    FShowingError = true;
    // A box whose window is closed stands on its own, or it would not be seen.
    TMessageBox box(QMessageBox::Critical, applicationName(),
                    QString::fromStdString(ErrorWords(error, WindowFace())),
                    MainForm && MainForm->isVisible() ? MainForm.data() : nullptr);
    box.exec();
    FShowingError = false;
}
