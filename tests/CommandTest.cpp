// quarlin-decode as a script runs it: its lines, its errors and its exit status.
#include "TestSupport.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Runs quarlin-decode in folder with arguments, its standard output on descriptor out and its
// standard error on err; returns its exit status, or -1 when a signal ended it.
int RunDecoderOn(const std::string& folder, const std::vector<std::string>& arguments, int out,
                 int err) {
    const pid_t child = fork();
    if (child == 0) {
        // As a shell starts it, whatever the test runner does with SIGPIPE.
        std::signal(SIGPIPE, SIG_DFL);
        if (chdir(folder.c_str()) != 0)
            _exit(126);
        dup2(out, 1);
        dup2(err, 2);
        std::vector<char*> argv{const_cast<char*>(QUARLIN_DECODE)};
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        execv(QUARLIN_DECODE, argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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

struct TCommandResult {
    int Status = -1;
    std::string Out, Err;
};

// Runs quarlin-decode in folder with arguments; its output streams go to files.
TCommandResult RunDecoder(const std::string& folder, const std::vector<std::string>& arguments) {
    TTempDir streams;
    const std::string out = streams / "out", err = streams / "err";
    const int status = RunDecoderOn(folder, arguments, CreateFile(out).Fd, CreateFile(err).Fd);
    return {status, ReadFile(out), ReadFile(err)};
}

// Runs quarlin-decode with both its output streams in one file, as `>file 2>&1` does; returns
// that file.
std::string RunDecoderIntoOneFile(const std::string& folder,
                                  const std::vector<std::string>& arguments) {
    TTempDir streams;
    const std::string both = streams / "both";
    {
        const THandle file = CreateFile(both);
        RunDecoderOn(folder, arguments, file.Fd, file.Fd);
    }
    return ReadFile(both);
}

} // namespace

TEST(QuarlinDecode, PrintsEachSectionAndExitsWithWhatItFound) {
    // The first data character of bad.bin's post is changed: "f" + 42 becomes "A".
    std::string bad = YEncodeSection("bad.bin", "flipped", 7);
    bad[bad.find('\n') + 1] = 'A';
    const std::string badLine = "bad.bin: CRC-32 is " + Crc32Hex("\x17lipped") +
                                ", the trailer says " + Crc32Hex("flipped") + "\n";
    const std::string inputs[][2] = {
        {"good.txt", YEncodeSection("good.bin", "all is well", 11)},
        {"bad.txt", bad},
        {"plain.txt", "=ybegin size=2 name=plain.bin\r\nrr\r\n=yend\r\n"},
        {"broken.txt", "=ybegin size=x name=broken.bin\r\n"},
        {"-dash.txt", YEncodeSection("dash.bin", "d", 1)},
    };
    std::string usage = "Usage: quarlin-decode [--quiet] FILE...\n";
    const struct {
        const char* what;
        std::vector<std::string> arguments;
        int status;
        std::string out, err; // err: its first line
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
         badLine,
         "quarlin-decode: 'x' is not a valid integer value\n"},
        {"a missing file",
         {"missing.txt"},
         2,
         "",
         "quarlin-decode: Cannot open file missing.txt\n"},
        {"no file", {}, 2, "", usage},
        {"an unknown option",
         {"--fast", "good.txt"},
         2,
         "",
         "quarlin-decode: unknown option --fast\n"},
        {"a name after --", {"--", "-dash.txt"}, 0, "dash.bin: ok\n", ""},
        // "-" names a file, as it does after "--": it is no option.
        {"a lone dash", {"-"}, 2, "", "quarlin-decode: Cannot open file -\n"},
        {"a lone dash after --", {"--", "-"}, 2, "", "quarlin-decode: Cannot open file -\n"},
        {"help", {"--help"}, 0, usage, ""},
    };
    for (const auto& c : cases) {
        TTempDir dir;
        for (const auto& [name, text] : inputs)
            WriteFile(dir / name, text);
        const TCommandResult result = RunDecoder(dir.Path(), c.arguments);
        EXPECT_EQ(result.Status, c.status) << c.what;
        if (c.out == usage)
            EXPECT_TRUE(result.Out.starts_with(usage)) << c.what << ": " << result.Out;
        else
            EXPECT_EQ(result.Out, c.out) << c.what;
        EXPECT_EQ(result.Err.substr(0, result.Err.find('\n') + 1), c.err) << c.what;
        // In one file, as `>log 2>&1` makes it, the lines printed before an error stay before it.
        EXPECT_EQ(RunDecoderIntoOneFile(dir.Path(), c.arguments), result.Out + result.Err)
            << c.what;
    }
}

TEST(QuarlinDecode, FailsWhenItCannotWriteItsOutput) {
    TTempDir dir;
    WriteFile(dir / "good.txt", YEncodeSection("good.bin", "all is well", 11));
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
        {"nothing to write", {"--quiet", "good.txt"}, false, 0, ""},
        // A reader that went away: the failed write is reported, not a silent SIGPIPE.
        {"a closed pipe", {"good.txt"}, true, 2, cannotWrite},
        {"help to a closed pipe", {"--help"}, true, 2, cannotWrite},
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
}
