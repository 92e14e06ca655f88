#include "window/Application.h"
#include "window/Unit1.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

int main(int argc, char* argv[]) {
    TApplication application(argc, argv);
    application.setApplicationName("Quarlin");
    // The open dialog's own buttons and columns in the user's language, where Qt has it.
    QTranslator qtTexts;
    if (qtTexts.load(QLocale(), "qtbase", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        application.installTranslator(&qtTexts);
    Form1 = new TForm1;
    Form1->show();
    const int result = application.exec();
    delete Form1;
    return result;
}
