// quarlin-decode FILE...: the decoder for scripts and terminals. It decodes the files in order as
// one run, as the window does, and says for each section whether it checked out. An input that
// fails is reported and the others are still decoded, as cp and gzip go on past a file.
#include "decoding/DecodeFile.h"
#include "decoding/Errors.h"
#include "decoding/fields/Names.h"
#include "decoding/report/Language.h"
#include "decoding/report/Translate.h"
#include "decoding/report/Words.h"

#include <QString>
#include <QTranslator>

#include <getopt.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <exception>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The program's words: English, or the language LANGUAGE and LC_MESSAGES ask for when one is
// shipped; plain digits either way, as scripts read them.
QTranslator Translator;
bool Translating = false;

std::string Translated(const char* scope, const char* text) {
    if (Translating)
        if (const QString words = Translator.translate(scope, text); !words.isEmpty())
            return words.toStdString();
    return text;
}

const TFace Face{{}, [](const char* text) { return Translated("Report", text); }};

// One of the program's own texts in its language.
std::string Say(const char* text, std::initializer_list<std::string_view> args = {}) {
    return Fill(Translated("Command", text), args);
}

void UseLanguage() {
    const std::string language = MessagesLanguage();
    Translating = !language.empty() &&
                  Translator.load(QString::fromStdString(":/i18n/quarlin_" + language + ".qm"));
}

// The exit statuses scripts can tell apart.
constexpr int AllWell = 0, Damaged = 1, Failed = 2;

constexpr const char* UsageText = QT_TRANSLATE_NOOP(
    "Command",
    "Usage: quarlin-decode [--quiet] [-o DIR] [--repair] [--unpack] FILE...\n"
    "Decodes the yEnc sections of each text FILE, in order, into files next to it.\n"
    "A FILE of - or /dev/stdin reads the standard input, and /dev/fd/N descriptor N;\n"
    "their files go into the current folder.\n"
    "Prints one line per section: its output file, then ok or what is wrong; and\n"
    "\"FILE: no yEnc data\" for a FILE that has none. Then checks the files written\n"
    "against the PAR2 recovery sets beside them, a line per file of a set, and puts\n"
    "a decoded file whose set names it otherwise under the set's name.\n"
    "\n"
    "  -q, --quiet    print only what is wrong\n"
    "  -o, --output-dir=DIR\n"
    "                 write the files into the folder DIR instead\n"
    "      --repair   repair the damaged files of a set that can mend them all\n"
    "      --unpack   extract each archive set (RAR, 7z, zip, tar, .001 ...) whose volumes\n"
    "                 the run wrote and are all sound, into a new folder named after it\n"
    "      --unpack-dir=DIR\n"
    "                 make those folders in DIR instead of beside each set\n"
    "      --password-file=FILE\n"
    "                 the password of an encrypted archive is the first line of FILE;\n"
    "                 without it, a terminal is asked, with the typing hidden\n"
    "      --remove-archives\n"
    "                 remove a set's volumes and recovery files once it is extracted\n"
    "  -h, --help     print this help\n"
    "      --version  print the version\n"
    "  --             take every argument after it as a FILE\n"
    "\n"
    "Options may come after the FILEs; short ones may be joined (-qo DIR, -oDIR), and\n"
    "long ones shortened while no other begins the same way (--out=DIR).\n"
    "\n"
    "Exit status: 0 when every section checked out or carried nothing to check, or its file was\n"
    "verified or repaired by its recovery set, and with --unpack every set was extracted; 1 when\n"
    "data is damaged or missing, or a set could not be extracted whole; 2 when a FILE could not\n"
    "be decoded (the others still are).\n");

void PrintUsage(std::FILE* file) {
    std::fputs(Say(UsageText).c_str(), file);
}

// Whether the reader of an output went away (head, a pager that was closed): the program then
// ends as cat does, quietly by SIGPIPE, but only once the run's files are whole.
bool ReaderGone = false;

// One of the program's output streams. Control characters are escaped on a terminal or not: a pipe
// into grep or tee hands them on to one all the same.
struct TStream {
    std::FILE* File;

    void Line(std::string_view text) const {
        if (ReaderGone)
            return;
        const std::string shown = TerminalText(text) + '\n';
        if (std::fwrite(shown.data(), 1, shown.size(), File) != shown.size() && errno == EPIPE)
            ReaderGone = true;
    }
};

// The descriptor that file names, for "-", /dev/stdin, /dev/fd/N and /proc/self/fd/N (or the
// program's own number for self): its path would open it, but its folder is no place for files.
std::optional<int> DescriptorOf(const std::string& file) {
    if (file == "-" || file == "/dev/stdin")
        return 0;
    for (const std::string& folder : {std::string("/dev/fd/"), std::string("/proc/self/fd/"),
                                      "/proc/" + std::to_string(getpid()) + "/fd/"}) {
        const std::string number = file.substr(std::min(folder.size(), file.size()));
        if (!file.starts_with(folder) || number.empty() || number.size() > 9 ||
            number.find_first_not_of("0123456789") != std::string::npos)
            continue;
        return std::stoi(number);
    }
    return std::nullopt;
}

// status, unless the standard output could not be written: then the run failed, whatever it found.
int AfterOutput(int status) {
    const bool flushed = std::fflush(stdout) == 0;
    ReaderGone = ReaderGone || (!flushed && errno == EPIPE);
    if (!ReaderGone && (!flushed || std::ferror(stdout))) {
        std::fputs(("quarlin-decode: " +
                    Say(QT_TRANSLATE_NOOP("Command", "cannot write to the standard output")) + "\n")
                       .c_str(),
                   stderr);
        return Failed;
    }
    return status;
}

// The recovery report's lines: all of them, or only those of the files shown(set, file) picks;
// --quiet leaves out those that say a file was verified, and a rename that told has said already.
void PrintRecovery(const TStream& out, const TRecoveryReport& recovery, bool quiet,
                   const std::function<bool(std::size_t, std::size_t)>& shown = {},
                   const TRecoveryReport* told = nullptr) {
    if (!shown)
        for (const TFinding& problem : recovery.Problems)
            out.Line(Words(problem, Face));
    for (std::size_t s = 0; s < recovery.Sets.size(); ++s)
        for (std::size_t f = 0; f < recovery.Sets[s].Files.size(); ++f) {
            const TRecoveryFile& file = recovery.Sets[s].Files[f];
            if (shown && !shown(s, f))
                continue;
            if (file.Renamed && !(told && told->Sets[s].Files[f].Renamed))
                out.Line(RenameLine(file, Face));
            const bool verified =
                file.Outcome == TFileOutcome::Complete || file.Outcome == TFileOutcome::Renamed;
            if (!quiet || !verified)
                out.Line(RecoveryFileLine(recovery.Sets[s], file, Face));
        }
}

// A folder the run is to write into, or why it cannot be: said once, before anything is decoded.
int FolderError(const std::string& folder) {
    struct stat info {};
    return stat(folder.c_str(), &info) != 0 ? errno : S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
}

// A line typed on the terminal with its echo off, as passwd reads one; nothing at its end.
std::optional<std::string> ReadHidden(const std::string& prompt) {
    std::FILE* tty = std::fopen("/dev/tty", "r+");
    if (tty == nullptr)
        return std::nullopt;
    termios saved{};
    const bool hidden = tcgetattr(fileno(tty), &saved) == 0;
    if (hidden) {
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(fileno(tty), TCSAFLUSH, &quiet);
    }
    std::fputs(TerminalText(prompt).c_str(), tty);
    std::fflush(tty);
    std::string line;
    bool ended = false;
    for (int c; (c = std::fgetc(tty)) != EOF;) {
        if (c == '\n') {
            ended = true;
            break;
        }
        line += static_cast<char>(c);
    }
    if (hidden)
        tcsetattr(fileno(tty), TCSAFLUSH, &saved);
    std::fputc('\n', tty);
    std::fclose(tty);
    if (!ended || line.empty())
        return std::nullopt;
    return line;
}

// The program, but for its end when a reader went away.
int Run(int argc, char** argv) {
    const TStream out{stdout}, err{stderr};
    bool quiet = false, repair = false, unpack = false, removeArchives = false;
    std::optional<std::string> outputFolder, unpackFolder, passwordFile;
    // Parsed as cp and gzip parse theirs: short options joined (-qo DIR) or with their argument
    // attached (-oDIR), long ones shortened while unambiguous, and options among the FILEs.
    enum {
        RepairOption = 256,
        VersionOption,
        UnpackOption,
        UnpackDirOption,
        PasswordFileOption,
        RemoveArchivesOption
    };
    const option longOptions[] = {{"quiet", no_argument, nullptr, 'q'},
                                  {"output-dir", required_argument, nullptr, 'o'},
                                  {"repair", no_argument, nullptr, RepairOption},
                                  {"unpack", no_argument, nullptr, UnpackOption},
                                  {"unpack-dir", required_argument, nullptr, UnpackDirOption},
                                  {"password-file", required_argument, nullptr, PasswordFileOption},
                                  {"remove-archives", no_argument, nullptr, RemoveArchivesOption},
                                  {"help", no_argument, nullptr, 'h'},
                                  {"version", no_argument, nullptr, VersionOption},
                                  {}};
    // The leading ":" keeps getopt_long's own messages back, for the program's.
    for (int code; (code = getopt_long(argc, argv, ":qo:h", longOptions, nullptr)) != -1;) {
        switch (code) {
        case 'q':
            quiet = true;
            break;
        case 'o':
            outputFolder = optarg;
            break;
        case RepairOption:
            repair = true;
            break;
        case UnpackOption:
            unpack = true;
            break;
        case UnpackDirOption:
            unpackFolder = optarg;
            break;
        case PasswordFileOption:
            passwordFile = optarg;
            break;
        case RemoveArchivesOption:
            removeArchives = true;
            break;
        case 'h':
            PrintUsage(stdout);
            return AfterOutput(AllWell);
        case VersionOption:
            std::fputs("quarlin-decode " QUARLIN_VERSION "\n", stdout);
            return AfterOutput(AllWell);
        case ':': {
            // The argument getopt_long has just passed is the option's own: -o ends its cluster.
            const std::string_view given = argv[optind - 1];
            err.Line("quarlin-decode: " +
                     Say(optopt == UnpackDirOption
                             ? QT_TRANSLATE_NOOP("Command", "option --unpack-dir needs a folder")
                         : optopt == PasswordFileOption
                             ? QT_TRANSLATE_NOOP("Command", "option --password-file needs a file")
                         : given.starts_with("--")
                             ? QT_TRANSLATE_NOOP("Command", "option --output-dir needs a folder")
                             : QT_TRANSLATE_NOOP("Command", "option -o needs a folder")));
            PrintUsage(stderr);
            return Failed;
        }
        default: {
            // optopt is 0 for a long option that is unknown or ambiguous, the option's code for a
            // long one given a value it takes none of, and else an unknown short option's letter.
            const auto given = std::find_if(std::begin(longOptions), std::end(longOptions),
                                            [](const option& o) { return o.val == optopt; });
            if (optopt == 0)
                err.Line("quarlin-decode: " + Say(QT_TRANSLATE_NOOP("Command", "unknown option %1"),
                                                  {argv[optind - 1]}));
            else if (given != std::end(longOptions))
                err.Line(
                    "quarlin-decode: " +
                    Say(QT_TRANSLATE_NOOP("Command", "option --%1 takes no value"), {given->name}));
            else
                err.Line("quarlin-decode: " + Say(QT_TRANSLATE_NOOP("Command", "unknown option %1"),
                                                  {"-" + std::string(1, char(optopt))}));
            PrintUsage(stderr);
            return Failed;
        }
        }
    }
    const std::vector<std::string> files(argv + optind, argv + argc);
    if (files.empty()) {
        PrintUsage(stderr);
        return Failed;
    }
    // A folder that is not there would fail every section: said once, before any is decoded.
    if (outputFolder)
        if (const int error = FolderError(*outputFolder); error != 0) {
            err.Line("quarlin-decode: " +
                     Say(QT_TRANSLATE_NOOP("Command", "cannot use %1 as the output folder: %2"),
                         {DesktopName(*outputFolder), Reason(error)}));
            return Failed;
        }
    if (unpackFolder)
        if (const int error = FolderError(*unpackFolder); error != 0) {
            err.Line(
                "quarlin-decode: " +
                Say(QT_TRANSLATE_NOOP("Command", "cannot use %1 as the folder to unpack into: %2"),
                    {DesktopName(*unpackFolder), Reason(error)}));
            return Failed;
        }
    std::optional<std::string> password;
    if (passwordFile) {
        std::ifstream stream(*passwordFile, std::ios::binary);
        std::string line;
        if (!stream || !std::getline(stream, line)) {
            const std::string why =
                stream.eof() ? Say(QT_TRANSLATE_NOOP("Command", "it is empty")) : Reason(errno);
            err.Line("quarlin-decode: " +
                     Say(QT_TRANSLATE_NOOP("Command", "cannot read the password from %1: %2"),
                         {DesktopName(*passwordFile), why}));
            return Failed;
        }
        if (line.ends_with('\r'))
            line.pop_back();
        password = line;
    }

    bool damaged = false, failed = false;
    int sections = 0; // of the input being decoded
    TDecodeReports reports;
    reports.ShowName = [&](const std::string&) { ++sections; };
    // An error ends the run it happens in, so the inputs after it are decoded as a new run.
    std::unique_ptr<TDecodeRun> run;
    reports.Checked = [&](const TCheck& check) {
        damaged = damaged || !check.Problems.empty();
        if (!quiet || !check.Problems.empty() || !check.Notes.empty())
            out.Line(DescribeCheck(check, Face));
        if (ReaderGone && run)
            run->Stop();
    };
    // An error said once is not said again: a full disk fails each later part of a file alike,
    // one input after another, as cp says each file's error once.
    std::set<std::string> said;
    const auto report = [&](const std::exception& error) {
        failed = true;
        const std::string words = ErrorWords(error, Face);
        if (!said.insert(words).second)
            return;
        // The lines before the error come first where both streams go to one file.
        if (std::fflush(stdout) != 0 && errno == EPIPE)
            ReaderGone = true;
        err.Line("quarlin-decode: " + words);
    };
    std::vector<std::unique_ptr<TDecodeRun>> ended;
    for (std::size_t k = 0; k < files.size() && !ReaderGone; ++k) {
        const std::string& file = files[k];
        if (!run) {
            run = std::make_unique<TDecodeRun>(reports);
            run->SetOutputFolder(outputFolder.value_or(""));
        }
        sections = 0;
        const std::optional<int> descriptor = DescriptorOf(file);
        try {
            if (descriptor)
                run->DecodeDescriptor(*descriptor);
            else
                run->Decode(file, k + 1 < files.size());
        } catch (const std::exception& error) {
            // When the input before failed as this one began, this one is decoded in the new run.
            const bool again = run->FailedBeforeInput();
            ended.push_back(std::move(run));
            report(error);
            if (again)
                --k;
            continue;
        }
        // Not damage, and the exit status says all is well: so --quiet leaves it out.
        if (sections == 0 && !quiet)
            out.Line(Say(QT_TRANSLATE_NOOP("Command", "%1: no yEnc data"),
                         {descriptor ? DescriptorName(*descriptor) : DesktopName(file)}));
    }
    if (run) {
        try {
            run->Finish();
        } catch (const std::exception& error) {
            report(error);
        }
        ended.push_back(std::move(run));
    }
    // Every run's recovery sets once all are done, so that a set finds the files of later runs.
    bool remains = false;
    // The archive sets of every run, each once: two runs may have written volumes of one set.
    TUnpackReport archives;
    std::set<std::pair<std::string, std::string>> found;
    for (const auto& done : ended) {
        if (ReaderGone)
            break;
        try {
            const TRecoveryReport checked = done->CheckRecovery();
            PrintRecovery(out, checked, quiet);
            bool left = checked.DamageRemains;
            if (repair && checked.CanRepair) {
                const TRecoveryReport repaired = done->Repair();
                // Only what the repair changed: the files it was to mend.
                PrintRecovery(
                    out, repaired, quiet,
                    [&](std::size_t set, std::size_t file) {
                        return checked.Sets[set].CanRepair &&
                               checked.Sets[set].Files[file].Outcome != TFileOutcome::Complete;
                    },
                    &checked);
                left = repaired.DamageRemains;
            }
            remains = remains || left;
            if (unpack)
                for (TUnpackSetReport& set : done->Archives().Sets)
                    if (found.insert({set.Folder, set.Set.Volumes.front()}).second)
                        archives.Sets.push_back(std::move(set));
        } catch (const std::exception& error) {
            report(error);
            remains = remains || damaged;
        }
    }
    if (unpack && !ReaderGone) {
        TUnpackOptions options;
        options.Folder = unpackFolder.value_or("");
        options.RemoveArchives = removeArchives;
        // A password from the file is tried once; a wrong one on the terminal is asked again.
        options.Password = [&](const std::string& archive,
                               bool wrong) -> std::optional<std::string> {
            if (passwordFile)
                return wrong ? std::nullopt : password;
            if (!isatty(STDIN_FILENO))
                return std::nullopt;
            return ReadHidden(Say(
                wrong ? QT_TRANSLATE_NOOP("Command", "The password was wrong. Password for %1: ")
                      : QT_TRANSLATE_NOOP("Command", "Password for %1: "),
                {archive}));
        };
        const TUnpackReport unpacked = TDecodeRun::Unpack(archives, options);
        for (const TUnpackSetReport& set : unpacked.Sets) {
            const bool whole = set.State == TUnpackState::Extracted && !set.Findings.empty() &&
                               set.Findings.size() == 1 + (set.Removed ? 1 : 0);
            if (!quiet || !whole)
                for (const std::string& line : UnpackSetLines(set, Face))
                    out.Line(line);
        }
        remains = remains || unpacked.Incomplete;
    }
    return AfterOutput(failed ? Failed : remains ? Damaged : AllWell);
}

} // namespace

int main(int argc, char** argv) {
    // A write to a reader that went away fails instead of ending the program at once, so that the
    // run can stop where it is and complete its files first.
    std::signal(SIGPIPE, SIG_IGN);
    UseLanguage();
    const int status = Run(argc, argv);
    if (ReaderGone) {
        std::signal(SIGPIPE, SIG_DFL);
        std::raise(SIGPIPE);
    }
    return status;
}
