#include "window/Application.h"
#include "window/Unit1.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTimer>
#include <QTranslator>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

int main(int argc, char* argv[]) {
    TApplication application(argc, argv);
    application.setApplicationName("Quarlin");
    // The open dialog's own buttons and columns in the user's language, where Qt has it.
    QTranslator qtTexts;
    if (qtTexts.load(QLocale(), "qtbase", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        application.installTranslator(&qtTexts);
    Form1 = new TForm1;
    Form1->show();
    // Files named on the command line (Qt has taken its own options out) are decoded once the
    // window is up, as if chosen in the dialog, which gives full paths.
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        // Without a working folder the path stays as given, for the run to report.
        std::error_code noFolder;
        const std::filesystem::path full = std::filesystem::absolute(argv[i], noFolder);
        files.push_back(noFolder ? std::string(argv[i]) : full.string());
    }
    if (!files.empty())
        QTimer::singleShot(0, Form1, [files] { Form1->DecodeFiles(files); });
    const int result = application.exec();
    delete Form1;
    return result;
}
