#include "decoding/fields/Names.h"
#include "decoding/report/Language.h"
#include "window/Application.h"
#include "window/Unit1.h"

#include <QTimer>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace {

constexpr const char* Usage =
    "Usage: quarlin [OPTION...] [--] [FILE...]\n"
    "Opens the Quarlin window, and decodes the yEnc sections of each text FILE into files next to\n"
    "it, as if they were chosen in the window.\n"
    "\n"
    "  -h, --help     print this help\n"
    "      --version  print the version\n"
    "  --             take every argument after it as a FILE\n"
    "\n"
    "Qt's own options, such as -style and -platform, are taken too.\n";

// What goes to the terminal, and the exit status: 2 when it could not be written.
int Print(const char* text) {
    std::fputs(text, stdout);
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fputs("quarlin: cannot write to the standard output\n", stderr);
        return 2;
    }
    return 0;
}

// The full path, as the dialog gives; without a working folder the path stays as given, for the
// run to report.
std::string FullPath(const char* path) {
    std::error_code noFolder;
    const std::filesystem::path full = std::filesystem::absolute(path, noFolder);
    return noFolder ? std::string(path) : full.string();
}

} // namespace

int main(int argc, char* argv[]) {
    // Our own options are answered on the terminal before Qt starts, so that they need no display.
    // Qt is not shown what follows "--": those are files, whatever their names.
    int optionsEnd = 1;
    for (; optionsEnd < argc && std::strcmp(argv[optionsEnd], "--") != 0; ++optionsEnd) {
        const char* argument = argv[optionsEnd];
        if (std::strcmp(argument, "-h") == 0 || std::strcmp(argument, "--help") == 0)
            return Print(Usage);
        if (std::strcmp(argument, "--version") == 0)
            return Print("quarlin " QUARLIN_VERSION "\n");
    }
    int qtArgc = optionsEnd;
    TApplication application(qtArgc, argv);
    application.setApplicationName("Quarlin");
    // Files named on the command line are decoded once the window is up, as if chosen in the
    // dialog, which gives full paths. What begins with "-" is an option Qt did not take.
    std::vector<std::string> files;
    for (int i = 1; i < qtArgc; ++i) {
        if (argv[i][0] == '-' && argv[i][1] != '\0') {
            std::fprintf(stderr, "quarlin: unknown option %s\n%s", TerminalText(argv[i]).c_str(),
                         Usage);
            return 2;
        }
        files.push_back(FullPath(argv[i]));
    }
    for (int i = optionsEnd + 1; i < argc; ++i)
        files.push_back(FullPath(argv[i]));
    // The window's texts in the language the desktop asks for; under the C locale, as written.
    if (const std::string language = MessagesLanguage(); !language.empty())
        application.UseLanguage(language);
    Form1 = new TForm1;
    Form1->show();
    if (!files.empty())
        QTimer::singleShot(0, Form1, [files] { Form1->DecodeFiles(files); });
    const int result = application.exec();
    delete Form1;
    return result;
}
