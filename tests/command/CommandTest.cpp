// quarlin-decode as a script runs it: its lines, its errors and its exit status.
#include "TestSupport.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

using namespace std::string_literals;

namespace {

// The locale the decoder runs in: C, as scripts run it, unless a test gives the variables a
// desktop would set.
std::vector<std::pair<std::string, std::string>> DecoderLocale;

// Starts quarlin-decode in folder with arguments, its standard output on descriptor out and its
// standard error on err, and its standard input a pipe that carries in when there is one. "{pid}"
// in an argument stands for the decoder's process number.
pid_t StartDecoder(const std::string& folder, const std::vector<std::string>& arguments, int out,
                   int err, const std::optional<std::string>& in = std::nullopt) {
    int input[2] = {-1, -1};
    if (in) {
        // All of it waits in the pipe before the decoder starts, so that nothing here blocks.
        if (pipe2(input, O_CLOEXEC) != 0 || fcntl(input[1], F_GETPIPE_SZ) < std::ssize(*in) ||
            write(input[1], in->data(), in->size()) != std::ssize(*in))
            throw std::runtime_error("cannot fill the decoder's standard input");
        close(input[1]);
    }
    const pid_t child = fork();
    if (child == 0) {
        // As a shell starts it, whatever the test runner does with SIGPIPE.
        std::signal(SIGPIPE, SIG_DFL);
        for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE"})
            unsetenv(name);
        if (DecoderLocale.empty())
            setenv("LC_ALL", "C", 1);
        for (const auto& [name, value] : DecoderLocale)
            setenv(name.c_str(), value.c_str(), 1);
        if (chdir(folder.c_str()) != 0)
            _exit(126);
        dup2(out, 1);
        dup2(err, 2);
        if (in)
            dup2(input[0], 0);
        std::vector<std::string> given = arguments;
        for (std::string& argument : given)
            if (const auto at = argument.find("{pid}"); at != std::string::npos)
                argument.replace(at, 5, std::to_string(getpid()));
        std::vector<char*> argv{const_cast<char*>(QUARLIN_DECODE)};
        for (std::string& argument : given)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        execv(QUARLIN_DECODE, argv.data());
        _exit(127);
    }
    if (in)
        close(input[0]);
    return child;
}

// Its exit status, or 128 and the signal's number when a signal ended it, as a shell gives them.
int WaitFor(pid_t child) {
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The status of a program that a reader's going away ended, as it ends cat.
constexpr int EndedBySigpipe = 128 + SIGPIPE;

int RunDecoderOn(const std::string& folder, const std::vector<std::string>& arguments, int out,
                 int err, const std::optional<std::string>& in = std::nullopt) {
    return WaitFor(StartDecoder(folder, arguments, out, err, in));
}

// A descriptor that closes itself.
struct THandle {
    int Fd;
    explicit THandle(int fd) : Fd(fd) {
        if (fd < 0)
            throw std::runtime_error("cannot open a descriptor for the test");
    }
    ~THandle() { Close(); }
    void Close() {
        if (Fd >= 0)
            close(Fd);
        Fd = -1;
    }
    THandle(const THandle&) = delete;
    THandle& operator=(const THandle&) = delete;
};

THandle CreateFile(const std::string& path) {
    return THandle(open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
}

// Everything that can be read from fd: up to the end of a pipe, or the EIO of a terminal's master
// once its slave is closed.
std::string ReadAll(int fd) {
    std::string text;
    char buffer[4096];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<std::size_t>(n));
    return text;
}

struct TCommandResult {
    int Status = -1;
    std::string Out, Err;
};

// Runs quarlin-decode in folder with arguments and in as its standard input; its output streams go
// to files.
TCommandResult RunDecoder(const std::string& folder, const std::vector<std::string>& arguments,
                          const std::optional<std::string>& in = std::nullopt) {
    TTempDir streams;
    const std::string out = streams / "out", err = streams / "err";
    const int status = RunDecoderOn(folder, arguments, CreateFile(out).Fd, CreateFile(err).Fd, in);
    return {status, ReadFile(out), ReadFile(err)};
}

// Runs quarlin-decode with both its output streams in one file, as `>file 2>&1` does; returns
// that file.
std::string RunDecoderIntoOneFile(const std::string& folder,
                                  const std::vector<std::string>& arguments,
                                  const std::optional<std::string>& in = std::nullopt) {
    TTempDir streams;
    const std::string both = streams / "both";
    {
        const THandle file = CreateFile(both);
        RunDecoderOn(folder, arguments, file.Fd, file.Fd, in);
    }
    return ReadFile(both);
}

// The two ends of a pseudo-terminal, the slave raw so that its bytes reach the master unchanged.
struct TTerminal {
    THandle Master{posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC)};
    THandle Slave{OpenSlave(Master.Fd)};

    static int OpenSlave(int master) {
        if (grantpt(master) != 0 || unlockpt(master) != 0)
            return -1;
        const int slave = open(ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
        termios settings{};
        if (slave >= 0 && tcgetattr(slave, &settings) == 0) {
            cfmakeraw(&settings);
            tcsetattr(slave, TCSANOW, &settings);
        }
        return slave;
    }
};

} // namespace

TEST(QuarlinDecode, PrintsEachSectionAndExitsWithWhatItFound) {
    // The first data character of bad.bin's post is changed: "f" + 42 becomes "A".
    std::string bad = YEncodeSection("bad.bin", "flipped", 7);
    bad[bad.find('\n') + 1] = 'A';
    const auto damage = [](const std::string& input) {
        return "bad.bin, from " + input + ": CRC-32 is " + Crc32Hex("\x17lipped") +
               ", the trailer says " + Crc32Hex("flipped") + "\n";
    };
    const std::string badLine = damage("bad.txt");
    // Control characters, in a name and in a field's value, are escaped in a file too.
    const std::string controlName = "a\x1b]0;PWNED\x07\x1b[2Jb\t\x7f\xc2\x9b.bin";
    TPostStyle rawCapture;
    rawCapture.RawCapture = true;
    const std::string good = YEncodeSection("good.bin", "all is well", 11);
    const std::string broken = "=ybegin size=x name=broken.bin\r\n";
    const std::string inputs[][2] = {
        {"good.txt", good},
        {"bad.txt", bad},
        {"plain.txt", "=ybegin size=2 name=plain.bin\r\nrr\r\n=yend\r\n"},
        {"broken.txt", broken},
        {"-dash.txt", YEncodeSection("dash.bin", "d", 1)},
        {"control.txt", YEncodeSection(controlName, "c", 1)},
        {"control-size.txt", "=ybegin size=\x1b[2J\x7f name=c.bin\r\n"s},
        {"text.txt", "Only words here, and a =ybegin that starts no line.\n"},
        {"empty.txt", ""},
        {"capture.txt", YEncodePost("capture.bin", "\x04. stuffed", 10, rawCapture)},
        {"theirs.txt", YEncodeSection("theirs.bin", "mine", 4)},
        {"theirs.bin", "a file of the user's own"},
    };
    const std::string renamed =
        "theirs.txt: theirs.bin already exists; written as theirs (2).bin\n";
    std::string usage = "Usage: quarlin-decode [--quiet] [-o DIR] [--repair] [--unpack] FILE...\n";
    const struct {
        const char* what;
        std::vector<std::string> arguments;
        int status;
        std::string out, err; // err: its first line
        // Both streams in one file, as `>log 2>&1` makes it, where that is not out, then err.
        std::string both = "";
        std::string in = ""; // the standard input
        // A file the run writes, from the folder; then nothing else is written next to the inputs.
        std::string wrote = "";
    } cases[] = {
        {"good", {"good.txt"}, 0, "good.bin: ok\n", ""},
        {"nothing to check", {"plain.txt"}, 0, "plain.bin: ok\n", ""},
        {"damaged", {"good.txt", "bad.txt"}, 1, "good.bin: ok\n" + badLine, ""},
        {"damage before good", {"bad.txt", "good.txt"}, 1, badLine + "good.bin: ok\n", ""},
        {"quiet and damaged", {"--quiet", "good.txt", "bad.txt"}, 1, badLine, ""},
        {"quiet and good", {"-q", "good.txt"}, 0, "", ""},
        {"an error after damage",
         {"bad.txt", "broken.txt", "good.txt"},
         2,
         badLine + "good.bin: ok\n",
         "quarlin-decode: 'x' is not a valid integer value (size= in broken.txt, line 1)\n",
         badLine + "quarlin-decode: 'x' is not a valid integer value (size= in broken.txt, line "
                   "1)\ngood.bin: ok\n"},
        {"a missing file",
         {"missing.txt"},
         2,
         "",
         "quarlin-decode: Cannot open file missing.txt: No such file or directory\n"},
        // As cp and gzip do: the error is reported, the next input still decoded.
        {"a missing file before a good one",
         {"missing.txt", "good.txt"},
         2,
         "good.bin: ok\n",
         "quarlin-decode: Cannot open file missing.txt: No such file or directory\n",
         "quarlin-decode: Cannot open file missing.txt: No such file or directory\ngood.bin: ok\n"},
        {"a missing file before damage",
         {"-q", "missing.txt", "bad.txt"},
         2,
         badLine,
         "quarlin-decode: Cannot open file missing.txt: No such file or directory\n",
         "quarlin-decode: Cannot open file missing.txt: No such file or directory\n" + badLine},
        {"two errors",
         {"missing.txt", "broken.txt"},
         2,
         "",
         "quarlin-decode: Cannot open file missing.txt: No such file or directory\n",
         "quarlin-decode: Cannot open file missing.txt: No such file or directory\n"
         "quarlin-decode: 'x' is not a valid integer value (size= in broken.txt, line 1)\n"},
        {"no yEnc data", {"text.txt"}, 0, "text.txt: no yEnc data\n", ""},
        {"an empty file", {"empty.txt"}, 0, "empty.txt: no yEnc data\n", ""},
        {"no yEnc data after a section",
         {"good.txt", "text.txt", "good.txt"},
         0,
         "good.bin: ok\ntext.txt: no yEnc data\ngood.bin: ok\n",
         ""},
        // Nothing there is wrong.
        {"quiet and no yEnc data", {"--quiet", "text.txt"}, 0, "", ""},
        {"no yEnc data after an error",
         {"missing.txt", "text.txt"},
         2,
         "text.txt: no yEnc data\n",
         "quarlin-decode: Cannot open file missing.txt: No such file or directory\n",
         "quarlin-decode: Cannot open file missing.txt: No such file or directory\ntext.txt: no "
         "yEnc data\n"},
        {"no file", {}, 2, "", usage},
        {"an unknown option",
         {"--fast", "good.txt"},
         2,
         "",
         "quarlin-decode: unknown option --fast\n"},
        {"a name after --", {"--", "-dash.txt"}, 0, "dash.bin: ok\n", ""},
        // "-" is the standard input, as it is after "--": it is no option. Its files go into the
        // current folder, and messages name it.
        {"a lone dash", {"-"}, 0, "good.bin: ok\n", "", "", good, "good.bin"},
        {"a lone dash after --", {"--", "-"}, 0, "good.bin: ok\n", "", "", good, "good.bin"},
        {"an empty standard input", {"-"}, 0, "standard input: no yEnc data\n", ""},
        {"damage from the standard input",
         {"-", "good.txt"},
         1,
         damage("standard input") + "good.bin: ok\n",
         "",
         "",
         bad},
        {"an error in the standard input",
         {"-"},
         2,
         "",
         "quarlin-decode: 'x' is not a valid integer value (size= in standard input, line 1)\n",
         "",
         broken},
        // Their folders are no place for files.
        {"/dev/stdin", {"/dev/stdin"}, 0, "good.bin: ok\n", "", "", good, "good.bin"},
        {"/dev/fd/0", {"/dev/fd/0"}, 0, "good.bin: ok\n", "", "", good, "good.bin"},
        {"/proc/self/fd/0", {"/proc/self/fd/0"}, 0, "good.bin: ok\n", "", "", good, "good.bin"},
        {"its own /proc/PID/fd/0",
         {"/proc/{pid}/fd/0"},
         0,
         "good.bin: ok\n",
         "",
         "",
         good,
         "good.bin"},
        {"a descriptor not open",
         {"/dev/fd/99"},
         2,
         "",
         "quarlin-decode: Cannot read descriptor 99: Bad file descriptor\n"},
        {"/dev/fd/ without a number",
         {"/dev/fd/"},
         2,
         "",
         "quarlin-decode: Cannot open file /dev/fd/: it is a directory\n"},
        {"a descriptor's number of nine digits",
         {"/dev/fd/123456789"},
         2,
         "",
         "quarlin-decode: Cannot read descriptor 123456789: Bad file descriptor\n"},
        // No descriptor has so large a number: it is a file's name.
        {"a descriptor's number of ten digits",
         {"/dev/fd/1234567890"},
         2,
         "",
         "quarlin-decode: Cannot open file /dev/fd/1234567890: No such file or directory\n"},
        {"a descriptor's number with more after it",
         {"/dev/fd/0x"},
         2,
         "",
         "quarlin-decode: Cannot open file /dev/fd/0x: No such file or directory\n"},
        {"-o DIR", {"-o", "out", "good.txt"}, 0, "good.bin: ok\n", "", "", "", "out/good.bin"},
        {"--output-dir DIR",
         {"--output-dir", "out", "good.txt"},
         0,
         "good.bin: ok\n",
         "",
         "",
         "",
         "out/good.bin"},
        {"--output-dir=DIR",
         {"--output-dir=out/", "good.txt"},
         0,
         "good.bin: ok\n",
         "",
         "",
         "",
         "out/good.bin"},
        {"-o DIR for the standard input",
         {"-o", "out", "-"},
         0,
         "good.bin: ok\n",
         "",
         "",
         good,
         "out/good.bin"},
        // Said once, before anything is decoded.
        {"-o to a missing folder",
         {"-o", "missing", "good.txt"},
         2,
         "",
         "quarlin-decode: cannot use missing as the output folder: No such file or directory\n",
         "",
         "",
         "-"},
        {"-o to a file",
         {"good.txt", "-o", "good.txt"},
         2,
         "",
         "quarlin-decode: cannot use good.txt as the output folder: Not a directory\n",
         "",
         "",
         "-"},
        {"-o without its folder",
         {"good.txt", "-o"},
         2,
         "",
         "quarlin-decode: option -o needs a folder\n"},
        {"--output-dir without its folder",
         {"--output-dir"},
         2,
         "",
         "quarlin-decode: option --output-dir needs a folder\n"},
        {"an option's name after --",
         {"--", "--version"},
         2,
         "",
         "quarlin-decode: Cannot open file --version: No such file or directory\n"},
        // Options as getopt_long reads them, as cp and gzip do.
        {"-qo DIR", {"-qo", "out", "bad.txt"}, 1, damage("bad.txt"), "", "", "", "out/bad.bin"},
        {"-oDIR", {"-oout", "good.txt"}, 0, "good.bin: ok\n", "", "", "", "out/good.bin"},
        {"-qoDIR", {"-qoout", "good.txt"}, 0, "", "", "", "", "out/good.bin"},
        {"a long option shortened, with =DIR",
         {"--output-d=out", "good.txt"},
         0,
         "good.bin: ok\n",
         "",
         "",
         "",
         "out/good.bin"},
        {"a long option shortened, then DIR",
         {"--out", "out", "good.txt"},
         0,
         "good.bin: ok\n",
         "",
         "",
         "",
         "out/good.bin"},
        {"--q", {"--q", "good.txt", "bad.txt"}, 1, badLine, ""},
        {"options after the files",
         {"good.txt", "bad.txt", "-q", "-o", "out"},
         1,
         damage("bad.txt"),
         ""},
        {"a lone dash among options", {"-q", "-", "-oout"}, 0, "", "", "", good, "out/good.bin"},
        {"-o takes the argument after it, whatever it is",
         {"-o", "--", "good.txt"},
         2,
         "",
         "quarlin-decode: cannot use -- as the output folder: No such file or directory\n"},
        {"an unknown short option",
         {"-x", "good.txt"},
         2,
         "",
         "quarlin-decode: unknown option -x\n"},
        {"an unknown option among short ones",
         {"-qxq", "good.txt"},
         2,
         "",
         "quarlin-decode: unknown option -x\n"},
        {"an unknown short option after a long one",
         {"--quiet", "-qx", "good.txt"},
         2,
         "",
         "quarlin-decode: unknown option -x\n"},
        {"an unknown option with a value",
         {"--fast=1", "good.txt"},
         2,
         "",
         "quarlin-decode: unknown option --fast=1\n"},
        {"a value for an option that takes none",
         {"--quiet=yes", "good.txt"},
         2,
         "",
         "quarlin-decode: option --quiet takes no value\n"},
        {"a value for a shortened option that takes none",
         {"--rep=1", "good.txt"},
         2,
         "",
         "quarlin-decode: option --repair takes no value\n"},
        {"-o without its folder, joined",
         {"good.txt", "-qo"},
         2,
         "",
         "quarlin-decode: option -o needs a folder\n"},
        {"--output-dir shortened, without its folder",
         {"good.txt", "--out"},
         2,
         "",
         "quarlin-decode: option --output-dir needs a folder\n"},
        {"help shortened", {"--he"}, 0, usage, ""},
        {"-h among short ones", {"-qh", "good.txt"}, 0, usage, ""},
        {"version shortened",
         {"--vers", "good.txt"},
         0,
         "quarlin-decode " QUARLIN_VERSION "\n",
         ""},
        {"control characters",
         {"control.txt", "control-size.txt"},
         2,
         "a\\x1b]0;PWNED\\x07\\x1b[2Jb\\x09\\x7f\\x9b.bin: ok\n",
         "quarlin-decode: '\\x1b[2J\\x7f' is not a valid integer value (size= in control-size.txt, "
         "line 1)\n"},
        {"help", {"--help"}, 0, usage, ""},
        {"version", {"--version"}, 0, "quarlin-decode " QUARLIN_VERSION "\n", ""},
        {"version before a file",
         {"--version", "good.txt"},
         0,
         "quarlin-decode " QUARLIN_VERSION "\n",
         ""},
        // A raw capture's section that its trailer proves once NNTP's "." is taken off.
        {"a raw capture",
         {"capture.txt"},
         0,
         "capture.bin: ok; NNTP dot-stuffing was undone (raw capture)\n",
         ""},
        // A note is no damage, and is shown even when quiet.
        {"a name taken", {"theirs.txt"}, 0, renamed + "theirs (2).bin: ok\n", ""},
        {"quiet, a name taken", {"-q", "theirs.txt"}, 0, renamed, ""},
    };
    for (const auto& c : cases) {
        TTempDir dir;
        std::vector<std::string> before = {"out"};
        for (const auto& [name, text] : inputs) {
            WriteFile(dir / name, text);
            before.push_back(name);
        }
        ASSERT_EQ(mkdir((dir / "out").c_str(), 0755), 0);
        const TCommandResult result = RunDecoder(dir.Path(), c.arguments, c.in);
        EXPECT_EQ(result.Status, c.status) << c.what;
        if (c.out == usage)
            EXPECT_TRUE(result.Out.starts_with(usage)) << c.what << ": " << result.Out;
        else
            EXPECT_EQ(result.Out, c.out) << c.what;
        EXPECT_EQ(result.Err.substr(0, result.Err.find('\n') + 1), c.err) << c.what;
        // "-": nothing written at all.
        if (!c.wrote.empty()) {
            std::vector<std::string> after = before;
            if (c.wrote == "-" || c.wrote.starts_with("out/"))
                EXPECT_EQ(FilesIn(dir / "out"), c.wrote == "-"
                                                    ? std::vector<std::string>{}
                                                    : std::vector<std::string>{c.wrote.substr(4)})
                    << c.what;
            else
                after.push_back(c.wrote);
            std::sort(after.begin(), after.end());
            EXPECT_EQ(FilesIn(dir.Path()), after) << c.what;
        }
        // In one file, as `>log 2>&1` makes it, the lines printed before an error stay before it.
        EXPECT_EQ(RunDecoderIntoOneFile(dir.Path(), c.arguments, c.in),
                  c.both.empty() ? result.Out + result.Err : c.both)
            << c.what;
    }
}

TEST(QuarlinDecode, FailsWhenItCannotWriteItsOutput) {
    TTempDir dir;
    WriteFile(dir / "good.txt", YEncodeSection("good.bin", "all is well", 11));
    // More lines than an output buffer holds, so that writes fail while the run goes on.
    std::string many;
    for (int i = 0; i < 300; ++i)
        many += YEncodeSection(std::to_string(i) + std::string(100, 'n') + ".bin", "x", 1);
    WriteFile(dir / "many.txt", many);
    const std::string cannotWrite = "quarlin-decode: cannot write to the standard output\n";
    const struct {
        const char* what;
        std::vector<std::string> arguments;
        bool closedPipe; // otherwise a full disk
        int status;
        std::string err;
    } cases[] = {
        {"a full disk", {"good.txt"}, false, 2, cannotWrite},
        {"help to a full disk", {"--help"}, false, 2, cannotWrite},
        {"version to a full disk", {"--version"}, false, 2, cannotWrite},
        {"nothing to write", {"--quiet", "good.txt"}, false, 0, ""},
        // Not a reader that went away: the run goes on, and says so at its end.
        {"many lines to a full disk", {"many.txt", "good.txt"}, false, 2, cannotWrite},
        // The error still said, where the lines before it could not be written.
        {"an error after lines to a full disk",
         {"good.txt", "missing.txt"},
         false,
         2,
         "quarlin-decode: Cannot open file missing.txt: No such file or directory\n" + cannotWrite},
        // A reader that went away ends it without a word, as it ends cat.
        {"a closed pipe", {"good.txt"}, true, EndedBySigpipe, ""},
        {"help to a closed pipe", {"--help"}, true, EndedBySigpipe, ""},
        {"version to a closed pipe", {"--version"}, true, EndedBySigpipe, ""},
        {"nothing to write to a closed pipe", {"--quiet", "good.txt"}, true, 0, ""},
    };
    for (const auto& c : cases) {
        int pipeEnds[2];
        ASSERT_EQ(pipe2(pipeEnds, O_CLOEXEC), 0);
        close(pipeEnds[0]);
        const THandle pipeIn(pipeEnds[1]);
        const THandle full(open("/dev/full", O_WRONLY | O_CLOEXEC));
        TTempDir streams;
        const std::string err = streams / "err";
        const int status = RunDecoderOn(dir.Path(), c.arguments, c.closedPipe ? pipeIn.Fd : full.Fd,
                                        CreateFile(err).Fd);
        EXPECT_EQ(status, c.status) << c.what;
        EXPECT_EQ(ReadFile(err), c.err) << c.what;
    }
}

TEST(QuarlinDecode, StopsWithItsFilesWholeWhenItsReaderGoesAway) {
    // The output goes to a pipe that nobody reads. 1.txt has part 1 of movie.bin, then more lines
    // than an output buffer holds: the run stops once a write of them fails, and completes
    // movie.bin. good.txt's line waits in the buffer until the error after it is to be said.
    const std::string data = RandomBytes(1000, 11);
    std::string input = YEncodeSection("movie.bin", data.substr(0, 600), 1000, 1, 1);
    const std::string lastName = "1999" + std::string(100, 'n') + ".bin";
    for (int i = 0; i < 2000; ++i)
        input += YEncodeSection(std::to_string(i) + std::string(100, 'n') + ".bin", "x", 1);
    std::vector<std::pair<std::string, std::string>> inputs = {
        {"1.txt", input},
        {"good.txt", YEncodeSection("good.bin", "all is well", 11)},
        {"broken.txt", "=ybegin size=x name=broken.bin\r\n"},
        {"later.txt", YEncodeSection("later.bin", "later", 5)},
    };
    // A post of a.bin under another name, beside a.bin's recovery set, which would rename it.
    const bool sets = std::system("par2 -V >/dev/null 2>&1") == 0;
    if (sets) {
        TTempDir made;
        const std::string a = RandomBytes(8192, 12);
        WriteFile(made / "a.bin", a);
        ASSERT_EQ(std::system(("cd '" + made.Path() +
                               "' && par2 create -q -q -s4096 -c1 set.par2 a.bin >/dev/null")
                                  .c_str()),
                  0);
        for (const std::string& file : FilesIn(made.Path()))
            if (file != "a.bin")
                inputs.emplace_back(file, ReadFile(made / file));
        inputs.emplace_back("renamed.txt", YEncodeSection("x7f3k.dat", a, 8192));
    }
    const struct {
        const char* what;
        std::vector<std::string> arguments;
        std::vector<std::string> notWritten;
        bool movie = false; // movie.bin is written, and completed
        bool needsSets = false;
    } cases[] = {
        {"a section's line", {"1.txt", "later.txt"}, {lastName, "later.bin"}, true},
        {"the lines before an error", {"good.txt", "broken.txt", "later.txt"}, {"later.bin"}},
        {"no recovery set checked", {"renamed.txt", "1.txt"}, {"a.bin"}, true, true},
    };
    for (const auto& c : cases) {
        if (c.needsSets && !sets) {
            std::cout << "par2 is not installed: skipped " << c.what << "\n";
            continue;
        }
        TTempDir dir;
        for (const auto& [name, text] : inputs)
            WriteFile(dir / name, text);
        int pipeEnds[2];
        ASSERT_EQ(pipe2(pipeEnds, O_CLOEXEC), 0);
        close(pipeEnds[0]);
        const THandle pipeIn(pipeEnds[1]);
        TTempDir streams;
        const std::string err = streams / "err";
        EXPECT_EQ(RunDecoderOn(dir.Path(), c.arguments, pipeIn.Fd, CreateFile(err).Fd),
                  EndedBySigpipe)
            << c.what;
        EXPECT_EQ(ReadFile(err), "") << c.what;
        for (const std::string& name : c.notWritten)
            EXPECT_FALSE(FileExists(dir / name)) << c.what << ": " << name;
        if (c.movie) {
            EXPECT_TRUE(ReadFile(dir / "movie.bin") == data.substr(0, 600) + Fill(400)) << c.what;
        }
    }
}

TEST(QuarlinDecode, EscapesControlCharactersOnATerminalAndInAPipe) {
    TTempDir dir;
    // C0 and DEL, C1 in UTF-8 (C2 80 to C2 9F), and around them what stays: space, "~", C2 A0
    // (a no-break space) and "é".
    const std::string name =
        "\x01"
        "a\x1b]0;PWNED\x07\x1b[2Jb\tc\x1f ~\x7f\xc2\x80\xc2\x9f\xc2\xa0\xc3\xa9";
    const std::string shownName =
        "\\x01a\\x1b]0;PWNED\\x07\\x1b[2Jb\\x09c\\x1f ~\\x7f\\x80\\x9f\xc2\xa0\xc3\xa9";
    WriteFile(dir / "title.txt", YEncodeSection(name, "t", 1));
    // Valid UTF-8, so that the message keeps its C1 character as it is (see DesktopName).
    WriteFile(dir / "size.txt", "=ybegin size=\x1b[2J\xc2\x9bx name=s.bin\r\n"s);
    const std::string shownNameLine = shownName + ": ok\n";
    const std::string shownSizeError = "quarlin-decode: '\\x1b[2J\\x9bx' is not a valid integer "
                                       "value (size= in size.txt, line 1)\n";
    const std::string usage =
        "Usage: quarlin-decode [--quiet] [-o DIR] [--repair] [--unpack] FILE...\n";
    enum TOn { Neither = 0, Out = 1, Err = 2, Both = 3 };
    const struct {
        const char* what;
        std::vector<std::string> arguments;
        TOn onTerminal; // what is not on it goes to a pipe
        int status;
        std::string terminal, pipe;
    } cases[] = {
        {"a name", {"title.txt"}, Out, 0, shownNameLine, ""},
        {"a name and an error",
         {"title.txt", "size.txt"},
         Both,
         2,
         shownNameLine + shownSizeError,
         ""},
        // grep or tee may hand the pipe's bytes on to a terminal.
        {"an error", {"title.txt", "size.txt"}, Err, 2, shownSizeError, shownNameLine},
        {"a name with the error to a pipe",
         {"title.txt", "size.txt"},
         Out,
         2,
         shownNameLine,
         shownSizeError},
        {"a name and an error to a pipe",
         {"title.txt", "size.txt"},
         Neither,
         2,
         "",
         shownNameLine + shownSizeError},
        {"an unknown option",
         {"--\x1b[2J\xc2"},
         Err,
         2,
         "quarlin-decode: unknown option --\\x1b[2J\xc2\n" + usage,
         ""},
    };
    for (const auto& c : cases) {
        TTerminal terminal;
        int pipeEnds[2];
        ASSERT_EQ(pipe2(pipeEnds, O_CLOEXEC), 0);
        const THandle pipeOut(pipeEnds[0]);
        int status;
        {
            const THandle pipeIn(pipeEnds[1]);
            status = RunDecoderOn(dir.Path(), c.arguments,
                                  c.onTerminal & Out ? terminal.Slave.Fd : pipeIn.Fd,
                                  c.onTerminal & Err ? terminal.Slave.Fd : pipeIn.Fd);
        }
        const std::string piped = ReadAll(pipeOut.Fd);
        terminal.Slave.Close();
        const std::string shown = ReadAll(terminal.Master.Fd);
        EXPECT_EQ(status, c.status) << c.what;
        if (c.terminal.ends_with(usage))
            EXPECT_TRUE(shown.starts_with(c.terminal)) << c.what << ": " << shown;
        else
            EXPECT_EQ(shown, c.terminal) << c.what;
        EXPECT_EQ(piped, c.pipe) << c.what;
    }
}

TEST(QuarlinDecode, DecodesItsFilesAsOneRun) {
    // The parts of one file in two inputs: nothing is missing once both are decoded.
    TTempDir dir;
    const std::string data = RandomBytes(1000, 3);
    WriteFile(dir / "1.txt", YEncodeSection("movie.bin", data.substr(0, 600), 1000, 1, 1));
    WriteFile(dir / "2.txt", YEncodeSection("movie.bin", data.substr(600), 1000, 2, 601));
    const TCommandResult result = RunDecoder(dir.Path(), {"2.txt", "1.txt"});
    EXPECT_EQ(result.Status, 0);
    EXPECT_EQ(result.Out, "movie.bin, part 2: ok\nmovie.bin, part 1: ok\n");
    EXPECT_TRUE(ReadFile(dir / "movie.bin") == data);
    // One of them alone leaves the other's bytes missing.
    TTempDir alone;
    WriteFile(alone / "1.txt", ReadFile(dir / "1.txt"));
    EXPECT_EQ(RunDecoder(alone.Path(), {"1.txt"}).Out,
              "movie.bin, part 1: ok\nmovie.bin: bytes 601–1000 of 1000 are missing\n");
    // An input after it is the same run, which finds the bytes missing when it ends.
    TTempDir more;
    WriteFile(more / "1.txt", ReadFile(dir / "1.txt"));
    WriteFile(more / "text.txt", "no sections here\n");
    EXPECT_EQ(RunDecoder(more.Path(), {"1.txt", "text.txt"}).Out,
              "movie.bin, part 1: ok\ntext.txt: no yEnc data\n"
              "movie.bin: bytes 601–1000 of 1000 are missing\n");
}

TEST(QuarlinDecode, DecodesTheInputsAfterAFailedOneAsANewRun) {
    // The error ends the first run, which completes movie.bin; the second writes part 2 into it,
    // a file that was there before it, so it checks the part and not the whole file.
    TTempDir dir;
    const std::string data = RandomBytes(1000, 4);
    WriteFile(dir / "1.txt", YEncodeSection("movie.bin", data.substr(0, 600), 1000, 1, 1));
    WriteFile(dir / "2.txt", YEncodeSection("movie.bin", data.substr(600), 1000, 2, 601));
    const TCommandResult result = RunDecoder(dir.Path(), {"1.txt", "missing.txt", "2.txt"});
    EXPECT_EQ(result.Status, 2);
    EXPECT_EQ(result.Out, "movie.bin, part 1: ok\nmovie.bin, part 2: ok\n");
    EXPECT_EQ(result.Err,
              "quarlin-decode: Cannot open file missing.txt: No such file or directory\n");
    EXPECT_TRUE(ReadFile(dir / "movie.bin") == data);
}

TEST(QuarlinDecode, DecodesTheInputAfterOneWhoseLastWriteFailsAsANewRun) {
    // movie.bin, from an earlier run, may grow to 700 bytes only: part 2's write fails while the
    // next input begins. That error ends the run, and the next input is decoded in a new one.
    TTempDir dir;
    const std::string data = RandomBytes(1000, 5);
    WriteFile(dir / "1.txt", YEncodeSection("movie.bin", data.substr(0, 600), 1000, 1, 1));
    WriteFile(dir / "2.txt", YEncodeSection("movie.bin", data.substr(600), 1000, 2, 601));
    WriteFile(dir / "other.txt", YEncodeSection("other.bin", "other", 5));
    ASSERT_EQ(RunDecoder(dir.Path(), {"--quiet", "1.txt"}).Status, 1);
    const std::string seen = RunInChild([&] {
        const rlimit limit{700, 700};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0 || std::signal(SIGXFSZ, SIG_IGN) == SIG_ERR)
            return std::string("cannot set up");
        const TCommandResult result = RunDecoder(dir.Path(), {"2.txt", "other.txt"});
        return std::to_string(result.Status) + "\n" + result.Out + result.Err;
    });
    EXPECT_EQ(seen,
              "2\nother.bin: ok\nquarlin-decode: Cannot write file movie.bin: File too large\n");
    EXPECT_EQ(ReadFile(dir / "other.bin"), "other");
}

TEST(QuarlinDecode, SaysAnErrorThatComesAgainOnce) {
    // The disk takes 500 bytes of a file: movie.bin's parts 3 to 5 fail alike, each input after
    // the first of them in a new run, and big.bin, which cannot be had at all, fails in its own
    // words. other.bin still fits.
    TTempDir dir;
    const std::string data = RandomBytes(1000, 9);
    std::vector<std::string> arguments;
    for (int part = 1; part <= 5; ++part) {
        const std::string name = std::to_string(part) + ".txt";
        WriteFile(dir / name, YEncodeSection("movie.bin", data.substr((part - 1) * 200, 200), 1000,
                                             part, (part - 1) * 200 + 1));
        arguments.push_back(name);
    }
    WriteFile(dir / "big.txt", YEncodeSection("big.bin", RandomBytes(2000, 10), 2000));
    WriteFile(dir / "other.txt", YEncodeSection("other.bin", "other", 5));
    arguments.insert(arguments.end() - 1, "big.txt");
    arguments.push_back("other.txt");
    const std::string seen = RunInChild([&] {
        const rlimit limit{500, 500};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0 || std::signal(SIGXFSZ, SIG_IGN) == SIG_ERR)
            return std::string("cannot set up");
        const TCommandResult result = RunDecoder(dir.Path(), arguments);
        return std::to_string(result.Status) + "\n" + result.Out + result.Err;
    });
    EXPECT_EQ(seen, "2\nmovie.bin, part 1: ok\nmovie.bin, part 2: ok\nother.bin: ok\n"
                    "quarlin-decode: Cannot write file movie.bin: File too large\n"
                    "quarlin-decode: Cannot write file big.bin: File too large\n");
    EXPECT_EQ(ReadFile(dir / "other.bin"), "other");
}

TEST(QuarlinDecode, ReportsAFileThatCannotBeCompletedWhenTheRunEnds) {
    // movie.bin is replaced by someone else's file before the run ends: it is not filled, and the
    // error says so. The decoder's lines, more than its output buffer holds, go to a full pipe,
    // which holds the run before its end until the file is replaced.
    TTempDir dir, elsewhere;
    std::string input = YEncodeSection("movie.bin", "first half", 20, 1, 1), lines;
    for (int i = 0; i < 300; ++i) {
        const std::string name = std::to_string(i) + std::string(200, 'n');
        input += YEncodeSection(name, "x", 1);
        lines += name + ": ok\n";
    }
    WriteFile(dir / "1.txt", input);
    WriteFile(elsewhere / "theirs", "someone else's file");
    const std::string fifo = elsewhere / "out";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const THandle reader(open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    std::size_t filled = 0;
    {
        const THandle filler(open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
        const std::string block(4096, 'f');
        for (ssize_t n; (n = write(filler.Fd, block.data(), block.size())) > 0;)
            filled += static_cast<std::size_t>(n);
    }
    TTempDir streams;
    const std::string err = streams / "err";
    pid_t child;
    {
        const THandle writer(open(fifo.c_str(), O_WRONLY | O_CLOEXEC));
        child = StartDecoder(dir.Path(), {"1.txt"}, writer.Fd, CreateFile(err).Fd);
    }
    // Once the next section's file is there, the run is done with movie.bin but for its end, which
    // cannot come before the pipe is read.
    const std::string next = dir / ("0" + std::string(200, 'n'));
    ASSERT_TRUE(PollUntil([&next] { return access(next.c_str(), F_OK) == 0; }))
        << "the run never got past movie.bin";
    ASSERT_EQ(rename((elsewhere / "theirs").c_str(), (dir / "movie.bin").c_str()), 0);
    fcntl(reader.Fd, F_SETFL, 0);
    const std::string out = ReadAll(reader.Fd);
    EXPECT_EQ(WaitFor(child), 2);
    EXPECT_EQ(out, std::string(filled, 'f') + "movie.bin, part 1: ok\n" + lines);
    EXPECT_EQ(ReadFile(err),
              "quarlin-decode: Cannot create file movie.bin: another file has taken its place\n");
    EXPECT_EQ(ReadFile(dir / "movie.bin"), "someone else's file");
}

TEST(QuarlinDecode, ChecksAndRepairsTheRecoverySetsOfItsFiles) {
    if (std::system("par2 -V >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "par2 is not installed";
    // a.bin is 10 slices of 4096, with 3 recovery slices, posted in parts of two slices; b.bin,
    // of the same set, is there before the run.
    const std::string data = RandomBytes(40960, 5);
    TTempDir made;
    WriteFile(made / "a.bin", data);
    WriteFile(made / "b.bin", "the other file");
    ASSERT_EQ(std::system(("cd '" + made.Path() +
                           "' && par2 create -q -q -s4096 -c3 set.par2 "
                           "a.bin b.bin >/dev/null")
                              .c_str()),
              0);
    const auto post = [&](std::vector<int> skip, const std::string& name = "a.bin") {
        std::string text;
        for (int part = 1; part <= 5; ++part)
            if (std::find(skip.begin(), skip.end(), part) == skip.end())
                text += YEncodeSection(name, data.substr((part - 1) * 8192, 8192), 40960, part,
                                       (part - 1) * 8192 + 1);
        return text;
    };
    const std::string inputs[][2] = {
        {"a.txt", post({})},
        {"gap.txt", post({2})},
        {"beyond.txt", post({1, 2})},
        {"broken.txt", "=ybegin size=x name=broken.bin\r\n"},
        {"renamed.txt", YEncodeSection("x7f3k.dat", data, 40960)},
        {"renamedgap.txt", post({2}, "x7f3k.dat")},
        // A copy of the set's index with a damaged packet.
        {"junk.txt",
         [&] {
             std::string index = ReadFile(made / "set.par2");
             index[100] ^= 1;
             return YEncodeSection("junk.par2", index, index.size());
         }()},
    };
    const std::string gap = "a.bin: bytes 8193–16384 of 40960 are missing\n";
    const std::string repairable =
        "a.bin: 2 of 10 slices damaged, 3 recovery slices found: can be repaired\n";
    const std::string broken =
        "quarlin-decode: 'x' is not a valid integer value (size= in broken.txt, line 1)\n";
    const std::string junk =
        "junk.par2: the packet at offset 0 does not match its MD5; it is not used\n";
    const struct {
        const char* what;
        std::vector<std::string> arguments;
        int status;
        std::string out, err;
        bool tail = false; // out is how the output ends
    } cases[] = {
        {"verified",
         {"a.txt"},
         0,
         "a.bin, part 5: ok\nb.bin: verified by its recovery set\na.bin: verified by its "
         "recovery set\n",
         "",
         true},
        // What the repair changed, after what the check found.
        {"repaired, every line",
         {"--repair", "gap.txt"},
         0,
         gap + "b.bin: verified by its recovery set\n" + repairable + "a.bin: repaired\n",
         "",
         true},
        // The problems meeting the set come once.
        {"problems",
         {"-q", "--repair", "gap.txt", "junk.txt"},
         0,
         gap + junk + repairable + "a.bin: repaired\n",
         ""},
        {"quiet and verified", {"-q", "a.txt"}, 0, "", ""},
        {"repairable, not repaired", {"-q", "gap.txt"}, 1, gap + repairable, ""},
        {"repaired", {"-q", "--repair", "gap.txt"}, 0, gap + repairable + "a.bin: repaired\n", ""},
        {"nothing to repair", {"-q", "--repair", "a.txt"}, 0, "", ""},
        // A rename is not damage, but is said even when quiet.
        {"renamed", {"-q", "renamed.txt"}, 0, "x7f3k.dat: renamed to a.bin\n", ""},
        // Renamed by the check, which says so; the repair's lines do not again.
        {"renamed and repaired",
         {"-q", "--repair", "renamedgap.txt"},
         0,
         "x7f3k.dat: bytes 8193–16384 of 40960 are missing\nx7f3k.dat: renamed to a.bin\n" +
             repairable + "a.bin: repaired\n",
         ""},
        {"beyond the recovery",
         {"-q", "--repair", "beyond.txt"},
         1,
         "a.bin: bytes 1–16384 of 40960 are missing\na.bin: 4 of 10 slices damaged, 3 recovery "
         "slices found: needs 1 more recovery slice\n",
         ""},
        // The run that the error ended has its files completed, checked and repaired.
        {"repaired after an error",
         {"-q", "--repair", "gap.txt", "broken.txt"},
         2,
         repairable + "a.bin: repaired\n",
         broken},
    };
    for (const auto& c : cases) {
        TTempDir dir;
        for (const std::string& name : FilesIn(made.Path()))
            if (name != "a.bin")
                WriteFile(dir / name, ReadFile(made / name));
        for (const auto& [name, text] : inputs)
            WriteFile(dir / name, text);
        const TCommandResult result = RunDecoder(dir.Path(), c.arguments);
        EXPECT_EQ(result.Status, c.status) << c.what;
        if (c.tail)
            EXPECT_TRUE(result.Out.ends_with(c.out)) << c.what << ": " << result.Out;
        else
            EXPECT_EQ(result.Out, c.out) << c.what;
        EXPECT_EQ(result.Err, c.err) << c.what;
        if (c.status == 0) {
            EXPECT_TRUE(ReadFile(dir / "a.bin") == data) << c.what;
        }
    }
}

TEST(QuarlinDecode, ExitsWithTheWorstThatAnyOfItsChecksFound) {
    // One damaged section, file or set anywhere in the run decides the status, wherever it comes.
    // The first data character changed: on the line after the header, or after the part line.
    const auto damaged = [](std::string text) {
        const std::size_t lastHeader =
            text.find("=ypart") == std::string::npos ? 0 : text.find("=ypart");
        char& first = text[text.find('\n', lastHeader) + 1];
        first = first == 'A' ? 'B' : 'A';
        return text;
    };
    const std::string movie = RandomBytes(1000, 6);
    const auto part = [&](int number) {
        return YEncodeSection("movie.bin", movie.substr((number - 1) * 500, 500), 1000, number,
                              (number - 1) * 500 + 1);
    };
    std::vector<std::pair<std::string, std::string>> inputs = {
        {"good.txt", YEncodeSection("good.bin", "all is well", 11)},
        {"bad.txt", damaged(YEncodeSection("bad.bin", "flipped", 7))},
        {"part1.txt", part(1)},
        {"part2.txt", part(2)},
        {"bad-part1.txt", damaged(part(1))},
        {"bad-part2.txt", damaged(part(2))},
        {"text.txt", "no sections here\n"},
        {"broken.txt", "=ybegin size=x name=broken.bin\r\n"},
    };
    // Folders a and b each hold a recovery set of one file of 10 slices with 3 recovery slices,
    // and posts of the file in five parts: whole, without part 2 (it can be repaired) and without
    // parts 1 and 2 (it cannot).
    const bool sets = std::system("par2 -V >/dev/null 2>&1") == 0;
    for (const std::string folder : {"a", "b"}) {
        if (!sets)
            break;
        TTempDir made;
        const std::string name = folder + ".bin", data = RandomBytes(40960, folder == "a" ? 7 : 8);
        WriteFile(made / name, data);
        ASSERT_EQ(std::system(("cd '" + made.Path() +
                               "' && par2 create -q -q -s4096 -c3 set.par2 " + name + " >/dev/null")
                                  .c_str()),
                  0);
        for (const std::string& file : FilesIn(made.Path()))
            if (file != name)
                inputs.emplace_back(folder + "/" + file, ReadFile(made / file));
        const auto post = [&](std::vector<int> skip) {
            std::string text;
            for (int k = 1; k <= 5; ++k)
                if (std::find(skip.begin(), skip.end(), k) == skip.end())
                    text += YEncodeSection(name, data.substr((k - 1) * 8192, 8192), 40960, k,
                                           (k - 1) * 8192 + 1);
            return text;
        };
        inputs.emplace_back(folder + "/whole.txt", post({}));
        inputs.emplace_back(folder + "/gap.txt", post({2}));
        inputs.emplace_back(folder + "/beyond.txt", post({1, 2}));
    }
    const struct {
        std::vector<std::string> arguments;
        int status;
        bool needsSets = false;
    } cases[] = {
        {{"good.txt"}, 0},
        {{"bad.txt"}, 1},
        {{"bad.txt", "good.txt"}, 1},
        {{"good.txt", "bad.txt"}, 1},
        {{"good.txt", "bad.txt", "good.txt"}, 1},
        {{"part1.txt", "part2.txt"}, 0},
        {{"bad-part1.txt", "part2.txt"}, 1},
        {{"part1.txt", "bad-part2.txt"}, 1},
        {{"part1.txt"}, 1}, // part 2 missing
        {{"part1.txt", "good.txt"}, 1},
        {{"missing.txt", "good.txt"}, 2},
        {{"good.txt", "missing.txt"}, 2},
        {{"bad.txt", "broken.txt", "good.txt"}, 2},
        {{"text.txt"}, 0},
        {{"bad.txt", "text.txt"}, 1},
        {{"text.txt", "bad.txt"}, 1},
        {{"a/whole.txt"}, 0, true},
        {{"a/whole.txt", "b/whole.txt"}, 0, true},
        {{"bad.txt", "a/whole.txt"}, 1, true},
        {{"a/whole.txt", "bad.txt"}, 1, true},
        {{"a/gap.txt"}, 1, true},
        {{"a/gap.txt", "b/whole.txt"}, 1, true},
        {{"b/whole.txt", "a/gap.txt"}, 1, true},
        {{"--repair", "a/gap.txt"}, 0, true},
        {{"--repair", "a/gap.txt", "b/gap.txt"}, 0, true},
        {{"--repair", "a/gap.txt", "good.txt"}, 0, true},
        {{"--repair", "a/gap.txt", "b/beyond.txt"}, 1, true},
        {{"--repair", "b/beyond.txt", "a/gap.txt"}, 1, true},
        {{"--repair", "a/gap.txt", "bad.txt"}, 1, true},
        {{"--repair", "bad.txt", "a/gap.txt"}, 1, true},
        {{"--repair", "a/beyond.txt"}, 1, true},
    };
    for (const auto& c : cases) {
        std::string what;
        for (const std::string& argument : c.arguments)
            what += " " + argument;
        if (c.needsSets && !sets) {
            std::cout << "par2 is not installed: skipped" << what << "\n";
            continue;
        }
        TTempDir dir;
        ASSERT_EQ(mkdir((dir / "a").c_str(), 0755), 0);
        ASSERT_EQ(mkdir((dir / "b").c_str(), 0755), 0);
        for (const auto& [name, text] : inputs)
            WriteFile(dir / name, text);
        const TCommandResult result = RunDecoder(dir.Path(), c.arguments);
        EXPECT_EQ(result.Status, c.status) << what << ":\n" << result.Out << result.Err;
    }
}

TEST(QuarlinDecode, ShowsTheNamesARecoverySetGivesAsItsDecodedFilesAre) {
    if (std::system("par2 -V >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "par2 is not installed";
    // The set names joyst\xE9ck.jpg in Latin-1: 10 slices of 4096, posted in parts of two slices.
    const std::string data = RandomBytes(40960, 7);
    const std::string latin = "joyst\xE9"
                              "ck.jpg",
                      shown = "joyst\xC3\xA9"
                              "ck.jpg";
    TTempDir made;
    WriteFile(made / latin, data);
    ASSERT_EQ(std::system(("cd '" + made.Path() + "' && par2 create -q -q -s4096 -c12 -n1 " +
                           "set.par2 '" + latin + "' >/dev/null")
                              .c_str()),
              0);
    std::string volume;
    for (const std::string& name : FilesIn(made.Path()))
        if (name.starts_with("set.vol"))
            volume = name;
    std::string gap;
    for (int part = 1; part <= 5; ++part)
        if (part != 2)
            gap += YEncodeSection(latin, data.substr((part - 1) * 8192, 8192), 40960, part,
                                  (part - 1) * 8192 + 1);
    const std::string vol = ReadFile(made / volume);
    const std::string inputs[][2] = {
        {"gap.txt", gap},
        {"whole.txt", YEncodeSection(latin, data, 40960)},
        // Windows-1252 leaves 0x9D a C1 control, which a terminal is not given as it is.
        {"renamed.txt", YEncodeSection("x\xE9\x9d.dat", data, 40960)},
        {"volume.txt", YEncodeSection("volume.par2", vol, vol.size())},
    };
    const std::string repairable =
        shown + ": 2 of 10 slices damaged, 12 recovery slices found: can be repaired\n";
    const struct {
        const char* what;
        std::vector<std::string> arguments;
        bool terminal;
        std::string out;
    } cases[] = {
        {"verified",
         {"whole.txt"},
         false,
         shown + ": ok\n" + shown + ": verified by its recovery set\n"},
        {"damaged and repaired",
         {"-q", "--repair", "gap.txt"},
         false,
         shown + ": bytes 8193–16384 of 40960 are missing\n" + repairable + shown + ": repaired\n"},
        // Escaped in a pipe as on a terminal.
        {"renamed", {"-q", "renamed.txt"}, false, "x\xC3\xA9\\x9d.dat: renamed to " + shown + "\n"},
        {"renamed, on a terminal",
         {"-q", "renamed.txt"},
         true,
         "x\xC3\xA9\\x9d.dat: renamed to " + shown + "\n"},
        // The volume is posted, so that the set is the run's: its file is made under the name
        // the run would give it.
        {"missing and repaired",
         {"-q", "--repair", "volume.txt"},
         false,
         shown + ": missing, 12 recovery slices found: can be repaired\n" + shown + ": repaired\n"},
    };
    for (const auto& c : cases) {
        TTempDir dir;
        WriteFile(dir / "set.par2", ReadFile(made / "set.par2"));
        if (c.arguments.back() != "volume.txt")
            WriteFile(dir / volume, vol);
        for (const auto& [name, text] : inputs)
            WriteFile(dir / name, text);
        std::string out;
        if (c.terminal) {
            TTerminal terminal;
            TTempDir streams;
            EXPECT_EQ(RunDecoderOn(dir.Path(), c.arguments, terminal.Slave.Fd,
                                   CreateFile(streams / "err").Fd),
                      0)
                << c.what;
            terminal.Slave.Close();
            out = ReadAll(terminal.Master.Fd);
        } else {
            const TCommandResult result = RunDecoder(dir.Path(), c.arguments);
            EXPECT_EQ(result.Status, 0) << c.what;
            EXPECT_EQ(result.Err, "") << c.what;
            out = result.Out;
        }
        EXPECT_EQ(out, c.out) << c.what;
        EXPECT_EQ(ReadFile(dir / shown), data) << c.what;
        EXPECT_FALSE(FileExists(dir / latin)) << c.what;
    }
}

TEST(QuarlinDecode, PassesOverFilesItMayNotRead) {
    // A file of mode 000 stops any user but root, as whom the tests may run: then the decoder
    // runs as nobody.
    std::string as;
    if (geteuid() == 0) {
        as = "setpriv --reuid=nobody --regid=nogroup --clear-groups ";
        if (std::system((as + QUARLIN_DECODE " --version >/dev/null 2>&1").c_str()) != 0)
            GTEST_SKIP() << "running as root, and nobody cannot run " QUARLIN_DECODE
                            " through setpriv";
    }
    const struct {
        const char* what;
        std::string arguments;
        int status;
        std::string out, err;
    } cases[] = {
        {"an unreadable file beside the input", "movie.txt", 0, "movie.bin: ok\n", ""},
        // Said once, by the decoding; the check of the sets passes over it.
        {"an unreadable input between others", "movie.txt locked.txt other.txt", 2,
         "movie.bin: ok\nother.bin: ok\n",
         "quarlin-decode: Cannot open file locked.txt: Permission denied\n"},
        // The files go elsewhere; the input's folder, which the sets are looked for in, cannot be
        // listed.
        {"an input folder that cannot be listed", "-o out hidden/note.txt", 0, "note.bin: ok\n",
         ""},
    };
    for (const auto& c : cases) {
        TTempDir dir;
        WriteFile(dir / "movie.txt", YEncodeSection("movie.bin", "movie", 5));
        WriteFile(dir / "other.txt", YEncodeSection("other.bin", "other", 5));
        WriteFile(dir / "locked.txt", YEncodeSection("locked.bin", "locked", 6));
        WriteFile(dir / "private.dat", "private");
        ASSERT_EQ(mkdir((dir / "out").c_str(), 0777), 0);
        ASSERT_EQ(mkdir((dir / "hidden").c_str(), 0777), 0);
        WriteFile(dir / "hidden/note.txt", YEncodeSection("note.bin", "note", 4));
        ASSERT_EQ(chmod((dir / "locked.txt").c_str(), 0), 0);
        ASSERT_EQ(chmod((dir / "private.dat").c_str(), 0), 0);
        ASSERT_EQ(chmod((dir / "hidden").c_str(), 0311), 0);
        ASSERT_EQ(chmod((dir / "out").c_str(), 0777), 0);
        ASSERT_EQ(chmod(dir.Path().c_str(), 0777), 0);
        const int status = std::system(("cd '" + dir.Path() + "' && " + as + QUARLIN_DECODE " " +
                                        c.arguments + " >stdout 2>stderr")
                                           .c_str());
        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, c.status) << c.what;
        EXPECT_EQ(ReadFile(dir / "stdout"), c.out) << c.what;
        EXPECT_EQ(ReadFile(dir / "stderr"), c.err) << c.what;
        ASSERT_EQ(chmod((dir / "hidden").c_str(), 0777), 0);
    }
}

namespace {

// The three RAR 4 volumes of libarchive's test archive, posted as yEnc in parts of 2000 bytes, one
// text file per volume, less the parts skip names ({volume, part}); with par2's set over them.
void PostRarVolumes(const TTempDir& dir, const std::vector<std::pair<int, int>>& skip = {}) {
    const std::string set = "rar_multivolume_single_file";
    TTempDir made;
    for (int v = 1; v <= 3; ++v) {
        const std::string name = set + ".part" + std::to_string(v) + ".rar";
        WriteFile(made / name, ReadFile(QUARLIN_FIXTURES "/archives/" + name));
    }
    ASSERT_EQ(std::system(("cd '" + made.Path() + "' && par2 create -q -q -s1024 -r40 set.par2 " +
                           set + ".part*.rar >/dev/null")
                              .c_str()),
              0);
    for (const std::string& name : FilesIn(made.Path())) {
        const std::string data = ReadFile(made / name);
        const int volume = name.ends_with(".rar") ? name[name.size() - 5] - '0' : 0;
        std::string text;
        int part = 1;
        for (std::size_t at = 0; at < data.size(); at += 2000, ++part)
            if (std::find(skip.begin(), skip.end(), std::pair{volume, part}) == skip.end())
                text += YEncodeSection(name, data.substr(at, 2000),
                                       static_cast<std::int64_t>(data.size()), part,
                                       static_cast<std::int64_t>(at) + 1);
        WriteFile(dir / (name + ".txt"), text);
    }
}

// The text files of a folder, as a shell's *.txt gives them.
std::vector<std::string> TextFilesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const std::string& name : FilesIn(folder))
        if (name.ends_with(".txt"))
            names.push_back(name);
    return names;
}

} // namespace

TEST(QuarlinDecode, RepairsAndUnpacksARarPostInOneRun) {
    if (std::system("par2 -V >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "par2 is not installed";
    const std::string set = "rar_multivolume_single_file";
    const std::string extracted = set + ": 1 file extracted in " + set + "\n";
    const std::string damaged = set + ".part2.rar is damaged: repair first\n";
    const struct {
        const char* what;
        std::vector<std::string> arguments;
        int status;
        // How the standard output ends, and where the file is extracted.
        std::string out, folder;
    } cases[] = {
        {"repaired and unpacked", {"--repair", "--unpack"}, 0, "repaired\n" + extracted, set},
        {"quiet", {"-q", "--repair", "--unpack"}, 0, "repaired\n", set},
        {"not repaired", {"--unpack"}, 1, "can be repaired\n" + damaged, ""},
        {"quiet, not repaired", {"-q", "--unpack"}, 1, "can be repaired\n" + damaged, ""},
        {"into another folder",
         {"--repair", "--unpack", "--unpack-dir=out"},
         0,
         set + ": 1 file extracted in out/" + set + "\n",
         "out/" + set},
        {"without --unpack", {"--repair"}, 0, "repaired\n", ""},
    };
    const std::string original = [&] {
        TTempDir out;
        // unar reads RAR volumes apart from libarchive.
        EXPECT_EQ(std::system(("unar -q -o '" + out.Path() + "' '" QUARLIN_FIXTURES "/archives/" +
                               set + ".part1.rar' >/dev/null")
                                  .c_str()),
                  0);
        return ReadFile(out / "LibarchiveAddingTest.html");
    }();
    ASSERT_EQ(original.size(), 20111u);
    for (const auto& c : cases) {
        TTempDir dir;
        PostRarVolumes(dir, {{2, 2}});
        mkdir((dir / "out").c_str(), 0755);
        std::vector<std::string> arguments = c.arguments;
        for (const std::string& input : TextFilesIn(dir.Path()))
            arguments.push_back(input);
        const TCommandResult result = RunDecoder(dir.Path(), arguments);
        EXPECT_EQ(result.Status, c.status) << c.what;
        EXPECT_TRUE(result.Out.ends_with(c.out)) << c.what << ": " << result.Out;
        EXPECT_EQ(result.Err, "") << c.what;
        if (c.folder.empty())
            EXPECT_FALSE(FileExists(dir / set)) << c.what;
        else
            EXPECT_TRUE(ReadFile(dir / (c.folder + "/LibarchiveAddingTest.html")) == original)
                << c.what;
    }
}

TEST(QuarlinDecode, RefusesAnUnpackFolderOrPasswordFileItCannotUse) {
    TTempDir dir;
    WriteFile(dir / "a.txt", YEncodeSection("a.bin", "x", 1));
    WriteFile(dir / "empty", "");
    WriteFile(dir / "afile", "x");
    const struct {
        std::vector<std::string> arguments;
        std::string err;
    } cases[] = {
        {{"--unpack", "--unpack-dir", "missing", "a.txt"},
         "quarlin-decode: cannot use missing as the folder to unpack into: No such file or "
         "directory\n"},
        {{"--unpack", "--unpack-dir=afile", "a.txt"},
         "quarlin-decode: cannot use afile as the folder to unpack into: Not a directory\n"},
        {{"--unpack", "--password-file=missing", "a.txt"},
         "quarlin-decode: cannot read the password from missing: No such file or directory\n"},
        {{"--unpack", "--password-file", "empty", "a.txt"},
         "quarlin-decode: cannot read the password from empty: it is empty\n"},
    };
    for (const auto& c : cases) {
        const TCommandResult result = RunDecoder(dir.Path(), c.arguments);
        EXPECT_EQ(result.Status, 2) << c.err;
        EXPECT_EQ(result.Out, "") << c.err;
        EXPECT_EQ(result.Err, c.err);
        EXPECT_FALSE(FileExists(dir / "a.bin")) << "nothing is decoded: " << c.err;
    }
    for (const auto& [option, err] :
         {std::pair{"--unpack-dir", "quarlin-decode: option --unpack-dir needs a folder\n"},
          std::pair{"--password-file", "quarlin-decode: option --password-file needs a file\n"}}) {
        const TCommandResult result = RunDecoder(dir.Path(), {"a.txt", option});
        EXPECT_EQ(result.Status, 2);
        EXPECT_TRUE(result.Err.starts_with(err)) << result.Err;
    }
}

namespace {

// A zip of data as inside.bin, encrypted with "secret", posted as locked.zip in a yEnc post. The
// traditional zip cipher lets about one wrong password in 256 through its check: the archive is
// made again until neither of the tests' wrong ones gets through.
std::string LockedZipPost(const std::string& data) {
    TTempDir made;
    WriteFile(made / "inside.bin", data);
    for (int attempt = 0; attempt < 50; ++attempt) {
        const std::string in = "cd '" + made.Path() + "' && ";
        std::system((in + "rm -f locked.zip && 7zz a -tzip -psecret locked.zip inside.bin "
                          ">/dev/null")
                        .c_str());
        bool refused = true;
        for (const std::string wrong : {"wrong", "guess"})
            refused = refused && std::system((in + "bsdtar --passphrase " + wrong +
                                              " -xOf locked.zip >/dev/null 2>&1")
                                                 .c_str()) != 0;
        if (refused) {
            const std::string zip = ReadFile(made / "locked.zip");
            return YEncodeSection("locked.zip", zip, zip.size());
        }
    }
    throw std::runtime_error("no zip that refuses the wrong passwords");
}

} // namespace

TEST(QuarlinDecode, AsksForAnArchivesPasswordOnItsTerminalWithoutEchoingIt) {
    const std::string data = RandomBytes(5000, 9);
    const std::string post = LockedZipPost(data);
    // What the user types at each prompt, and whether the set is then extracted.
    const struct {
        std::vector<std::pair<std::string, std::string>> prompts;
        int status;
    } cases[] = {
        {{{"Password for locked.zip: ", "wrong\n"},
          {"The password was wrong. Password for locked.zip: ", "secret\n"}},
         0},
        // An empty line gives up.
        {{{"Password for locked.zip: ", "\n"}}, 1},
    };
    for (const auto& c : cases) {
        TTempDir dir;
        WriteFile(dir / "locked.txt", post);
        // The terminal as a user has it, echoing what is typed until the program turns that off.
        THandle master(posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
        ASSERT_EQ(grantpt(master.Fd), 0);
        ASSERT_EQ(unlockpt(master.Fd), 0);
        const std::string slave = ptsname(master.Fd);
        const THandle out = CreateFile(dir / "out");
        const pid_t child = fork();
        if (child == 0) {
            // A session of its own, whose terminal is the slave, as a shell's job has.
            setsid();
            const int terminal = open(slave.c_str(), O_RDWR);
            if (terminal < 0 || chdir(dir.Path().c_str()) != 0)
                _exit(126);
            dup2(terminal, 0);
            dup2(out.Fd, 1);
            dup2(out.Fd, 2);
            execl(QUARLIN_DECODE, QUARLIN_DECODE, "-q", "--unpack", "locked.txt",
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        // Reads what the terminal shows until it has shown text.
        std::string shown;
        const auto showUntil = [&](const std::string& text) {
            char buffer[256];
            while (shown.find(text) == std::string::npos) {
                const ssize_t n = read(master.Fd, buffer, sizeof buffer);
                if (n <= 0)
                    return false;
                shown.append(buffer, static_cast<std::size_t>(n));
            }
            return true;
        };
        for (const auto& [prompt, typed] : c.prompts) {
            ASSERT_TRUE(showUntil(prompt)) << shown;
            ASSERT_EQ(write(master.Fd, typed.data(), typed.size()), std::ssize(typed));
        }
        EXPECT_EQ(WaitFor(child), c.status);
        // The terminal echoes again, as the user had it.
        termios after{};
        ASSERT_EQ(tcgetattr(master.Fd, &after), 0);
        EXPECT_TRUE(after.c_lflag & ECHO);
        showUntil("never shown");
        EXPECT_EQ(shown.find("secret"), std::string::npos) << shown;
        EXPECT_EQ(shown.find("wrong\r"), std::string::npos) << shown;
        EXPECT_EQ(ReadFile(dir / "out"),
                  c.status == 0 ? "" : "locked.zip: encrypted, and no password given opens it\n");
        EXPECT_EQ(FileExists(dir / "locked/inside.bin"), c.status == 0);
        if (c.status == 0) {
            EXPECT_TRUE(ReadFile(dir / "locked/inside.bin") == data);
        }
    }
}

TEST(QuarlinDecode, TakesAnArchivesPasswordFromItsFileOnce) {
    const std::string post = LockedZipPost(RandomBytes(5000, 10));
    const std::string refused = "locked.zip: encrypted, and no password given opens it\n";
    const struct {
        const char* what;
        std::vector<std::string> arguments;
        int status;
        std::string out;
    } cases[] = {
        {"the right one", {"--password-file=right"}, 0, "locked: 1 file extracted in locked\n"},
        // With its line end as an editor leaves it.
        {"the right one, CRLF",
         {"--password-file=crlf"},
         0,
         "locked: 1 file extracted in locked\n"},
        {"a wrong one", {"--password-file=wrong"}, 1, refused},
        {"none, and no terminal to ask", {}, 1, refused},
    };
    for (const auto& c : cases) {
        TTempDir dir;
        WriteFile(dir / "locked.txt", post);
        WriteFile(dir / "right", "secret\n");
        WriteFile(dir / "crlf", "secret\r\n");
        WriteFile(dir / "wrong", "guess\nsecret\n");
        std::vector<std::string> arguments = {"--unpack"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        arguments.push_back("locked.txt");
        const TCommandResult result = RunDecoder(dir.Path(), arguments, "");
        EXPECT_EQ(result.Status, c.status) << c.what;
        EXPECT_EQ(result.Out, "locked.zip: ok\n" + c.out) << c.what;
        EXPECT_EQ(result.Err, "") << c.what;
        EXPECT_EQ(FileExists(dir / "locked/inside.bin"), c.status == 0) << c.what;
    }
}

TEST(QuarlinDecode, ShowsTheNamesOfAnArchiveThatAreNotUtf8AsTheDesktopDoes) {
    TTempDir dir;
    // A tar posted as caf\xE9.tar, whose one entry, caf\xE9 in Latin-1 too, ends in a space.
    ASSERT_EQ(std::system(("cd '" + dir.Path() +
                           "' && python3 - <<'PY'\n"
                           "import io, tarfile\n"
                           "t = tarfile.open('made.tar', 'w', format=tarfile.GNU_FORMAT,\n"
                           "                 encoding='utf-8', errors='surrogateescape')\n"
                           "i = tarfile.TarInfo('caf\\udce9 ')\n"
                           "i.size = 2\n"
                           "t.addfile(i, io.BytesIO(b'ok'))\n"
                           "t.close()\n"
                           "PY")
                              .c_str()),
              0);
    const std::string tar = ReadFile(dir / "made.tar");
    WriteFile(dir / "post.txt", YEncodeSection("caf\xE9.tar", tar, tar.size()));
    const TCommandResult result = RunDecoder(dir.Path(), {"--unpack", "post.txt"});
    // An entry renamed is told, so the run is not whole.
    EXPECT_EQ(result.Status, 1);
    EXPECT_EQ(result.Out, "café.tar: ok\n"
                          "café.tar: the name 'café ' cannot be a file's; extracted as café\n"
                          "café: 1 file extracted in café\n");
    EXPECT_EQ(result.Err, "");
    // The post's name is made UTF-8 when the file is written; the entry's keeps its bytes.
    EXPECT_EQ(ReadFile(dir / "café/caf\xE9"), "ok");
}

TEST(QuarlinDecode, SpeaksTheLanguageItsEnvironmentAsksForAndCAsAlways) {
    TTempDir dir;
    TPostStyle style;
    style.Crc = "00000000";
    WriteFile(dir / "in.txt", YEncodePost("a.bin", "abc", 3, style));
    const struct {
        std::vector<std::pair<std::string, std::string>> Locale;
        std::string Line, Error;
    } rows[] = {
        {{},
         "a.bin, from in.txt: CRC-32 is 352441c2, the trailer says 00000000\n",
         "quarlin-decode: Cannot open file gone.txt: No such file or directory\n"},
        {{{"LANG", "es_ES.UTF-8"}},
         "a.bin, de in.txt: el CRC-32 es 352441c2, la línea final dice 00000000\n",
         "quarlin-decode: No se puede abrir el archivo gone.txt: No such file or directory\n"},
        // LANGUAGE names the language, where the locale is not C.
        {{{"LANG", "de_DE.UTF-8"}, {"LANGUAGE", "ca"}},
         "a.bin, de in.txt: el CRC-32 és 352441c2, la línia final diu 00000000\n",
         "quarlin-decode: No es pot obrir el fitxer gone.txt: No such file or directory\n"},
        {{{"LC_ALL", "C"}, {"LANGUAGE", "es"}},
         "a.bin, from in.txt: CRC-32 is 352441c2, the trailer says 00000000\n",
         "quarlin-decode: Cannot open file gone.txt: No such file or directory\n"},
    };
    for (const auto& row : rows) {
        DecoderLocale = row.Locale;
        const TCommandResult result = RunDecoder(dir.Path(), {"-q", "in.txt", "gone.txt"});
        DecoderLocale.clear();
        EXPECT_EQ(result.Out, row.Line);
        EXPECT_EQ(result.Err, row.Error);
        EXPECT_EQ(result.Status, 2);
        std::remove((dir / "a.bin").c_str());
    }
}
