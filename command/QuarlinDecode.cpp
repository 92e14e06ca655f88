// quarlin-decode FILE...: the decoder for scripts and terminals. It decodes the files in order as
// one run, as the window does, and says for each section whether it checked out.
#include "decoding/DecodeFile.h"
#include "decoding/Errors.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

namespace {

// The exit statuses scripts can tell apart.
constexpr int AllWell = 0, Damaged = 1, Failed = 2;

constexpr const char* Usage =
    "Usage: quarlin-decode [--quiet] FILE...\n"
    "Decodes the yEnc sections of each text FILE, in order, into files next to it.\n"
    "Prints one line per section: its output file, then ok or what is wrong.\n"
    "\n"
    "  -q, --quiet  print only what is wrong\n"
    "  -h, --help   print this help\n"
    "\n"
    "Exit status: 0 when every section checked out or carried nothing to check, 1 when data is\n"
    "damaged or missing, 2 when an error ended the run.\n";

// status, unless the standard output could not be written: then the run failed, whatever it found.
int AfterOutput(int status) {
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fputs("quarlin-decode: cannot write to the standard output\n", stderr);
        return Failed;
    }
    return status;
}

} // namespace

int main(int argc, char** argv) {
    // A reader that went away (a closed pager, head) is an output that cannot be written, reported
    // as such, instead of a silent end by SIGPIPE.
    std::signal(SIGPIPE, SIG_IGN);
    bool quiet = false;
    std::vector<std::string> files;
    bool options = true;
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        if (options && argument[0] == '-' && argument[1] != '\0') {
            if (std::strcmp(argument, "--") == 0) {
                options = false;
            } else if (std::strcmp(argument, "-q") == 0 || std::strcmp(argument, "--quiet") == 0) {
                quiet = true;
            } else if (std::strcmp(argument, "-h") == 0 || std::strcmp(argument, "--help") == 0) {
                std::fputs(Usage, stdout);
                return AfterOutput(AllWell);
            } else {
                std::fprintf(stderr, "quarlin-decode: unknown option %s\n%s", argument, Usage);
                return Failed;
            }
        } else {
            files.emplace_back(argument);
        }
    }
    if (files.empty()) {
        std::fputs(Usage, stderr);
        return Failed;
    }

    bool damaged = false;
    TDecodeReports reports;
    reports.Checked = [&](const TCheck& check) {
        damaged = damaged || !check.Problems.empty();
        if (!quiet || !check.Problems.empty())
            std::printf("%s\n", DescribeCheck(check).c_str());
    };
    try {
        TDecodeRun run(reports);
        for (const std::string& file : files)
            run.Decode(file);
        run.Finish();
    } catch (const std::exception& error) {
        // The lines before the error come first where both streams go to one file.
        std::fflush(stdout);
        std::fprintf(stderr, "quarlin-decode: %s\n", error.what());
        return Failed;
    }
    return AfterOutput(damaged ? Damaged : AllWell);
}
