/*
 * Runs ExtractSet on real archives and compares its outcome, findings, written paths and counts
 * with what then lies on the disk, after testing the path and link rules alone. Archives come from
 * the fixtures folder or are made on the spot by Python, tar and 7zz. A TScratch supplies the
 * folders and the request, to which a test adds limits or callbacks for passwords, progress and
 * stopping. Failures of the file system are staged by replacing entries of the shared FileCalls
 * table. Tests that reuse a scratch tree remove the extracted folder between runs, since a taken
 * name would give the next run a numbered one.
 */
#include "decoding/unpack/Extract.h"
#include "decoding/report/Words.h"
#include "decoding/unpack/EntryPaths.h"

#include "TestSupport.h"

#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <optional>

namespace {

// The macro is joined to the literal beside it, so it has to be a string literal itself. The
// closing slash lets a file name be appended directly.
const std::string Fixtures = QUARLIN_FIXTURES "/archives/";

// Runs command with sh in folder, its output thrown away; gives its exit status.
int Shell(const std::string& folder, const std::string& command) {
    // The newline before the brace lets command end in a here-document, whose closing word must
    // stand alone on its line. The braces make the redirection cover the whole of command, not
    // just its last part. A single quote in folder would end the quoting early.
    const std::string line = "cd '" + folder + "' && { " + command + "\n} >/dev/null 2>&1";
    const int status = std::system(line.c_str());
    // A shell ended by a signal has no exit status; -1 stands for that, as real statuses run from
    // 0 to 255.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The exit status is dropped, so a command that fails shows just by the output it did not give.
// Its error messages are not captured.
[[maybe_unused]] std::string ShellOutput(const std::string& folder, const std::string& command) {
    FILE* pipe = popen(("cd '" + folder + "' && " + command).c_str(), "r");
    std::string output;
    char buffer[4096];
    // A null pipe skips the loop and leaves the output empty. Blocks are appended by length, so
    // zero bytes in binary output are kept.
    for (std::size_t got = 0; pipe && (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        output.append(buffer, got);
    if (pipe)
        pclose(pipe);
    return output;
}

// Runs a Python script in folder, with argument as its sys.argv[1].
void Python(const std::string& folder, const std::string& script,
            const std::string& argument = "") {
    // The quoted PY keeps the shell from expanding dollars and backslashes in the script, which
    // Python reads from its standard input because of the "-". Neither argument may hold a single
    // quote, nor script a line that is just PY. A failed ASSERT here returns from this helper
    // only; the calling test runs on.
    ASSERT_EQ(Shell(folder, "python3 - '" + argument + "' <<'PY'\n" + script + "\nPY"), 0)
        << script;
}

// Every path under folder with what it is, sorted: "d/" for a folder, "l -> target" for a
// symbolic link, "f <mode> <size> <crc>" for a file; never following a link.
void ListInto(const std::string& folder, const std::string& prefix,
              std::vector<std::string>& lines) {
    // The order is the one FilesIn gives, as nothing is sorted here. A folder's own line comes
    // before those of its content.
    for (const std::string& name : FilesIn(folder)) {
        const std::string path = folder + "/" + name;
        struct stat info {};
        // Skipping an entry that cannot be examined would shorten the listing, and two different
        // trees could then compare equal.
        if (lstat(path.c_str(), &info) != 0)
            throw std::runtime_error("cannot stat " + path);
        if (S_ISDIR(info.st_mode)) {
            lines.push_back(prefix + name + "/");
            ListInto(path, prefix + name + "/", lines);
        } else if (S_ISLNK(info.st_mode)) {
            lines.push_back(prefix + name + " -> " + std::filesystem::read_symlink(path).string());
        } else if (S_ISREG(info.st_mode)) {
            char mode[8];
            // Twelve mode bits make at most four octal digits, so eight bytes are enough. Setuid,
            // setgid and sticky bits are kept in the number: 04755 is shown as 4755.
            std::snprintf(mode, sizeof mode, "%o", static_cast<unsigned>(info.st_mode & 07777));
            lines.push_back(prefix + name + " " + mode + " " + std::to_string(info.st_size) + " " +
                            Crc32Hex(ReadFile(path)));
        } else {
            // FIFOs, sockets and devices end up here. Their content is not read, as opening a FIFO
            // could block.
            lines.push_back(prefix + name + " other");
        }
    }
}

// Paths are given relative to folder, so the listings of two trees in different places can be
// compared directly.
std::vector<std::string> Listing(const std::string& folder) {
    std::vector<std::string> lines;
    ListInto(folder, "", lines);
    return lines;
}

// What the extraction found, as the terminal says it.
std::vector<std::string> Lines(const TExtractResult& result) {
    std::vector<std::string> lines;
    for (const TFinding& finding : result.Findings)
        lines.push_back(Words(finding));
    return lines;
}

// One string instead of a vector makes GoogleTest show a line-by-line difference when two listings
// disagree.
std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

mode_t Umask() {
    // The mask can be read just by setting it, so it is zero until the next line puts it back.
    // Nothing else in the process may create files in between.
    const mode_t mask = umask(0);
    umask(mask);
    return mask;
}

// Gives the form ListInto uses, without a leading zero: 0644 becomes "644". The buffer suits the
// twelve permission bits that callers pass.
std::string Octal(mode_t mode) {
    char text[8];
    std::snprintf(text, sizeof text, "%o", static_cast<unsigned>(mode));
    return text;
}

// A scratch tree: in/ holds the archive, scratch/parent/ takes the set's folder, with
// scratch/sentinel beside it, so that a listing of the whole tree shows anything written outside.
struct TScratch {
    // Has to stay the first member: In and Parent are built from it, and members are initialised
    // in the order they are declared.
    TTempDir Root;
    std::string In = Root / "in";
    std::string Parent = Root / "scratch/parent";

    TScratch() {
        std::filesystem::create_directories(In);
        std::filesystem::create_directories(Parent);
        // The listing carries this file's size and CRC, so overwriting it shows as plainly as
        // removing it.
        WriteFile(Root / "scratch/sentinel", "sentinel");
    }

    // Sets just the source, the destination and the name; limits and callbacks keep their defaults
    // until a test changes them. Volumes are names within Folder. The fixed name "movie" is what
    // Outside() leaves out and what the tests look for.
    TExtractRequest Request(std::vector<std::string> volumes) const {
        TExtractRequest request;
        request.Folder = In;
        request.Volumes = std::move(volumes);
        request.Parent = Parent;
        request.Name = "movie";
        return request;
    }

    // The tree less the set's folder, whatever it was named.
    std::vector<std::string> Outside() const {
        // The listing starts at the root, so a change to the archives in in/ would show as well.
        std::vector<std::string> lines = Listing(Root.Path());
        // Listing ends a folder's own line with a slash, so the first pattern drops that line
        // along with the content. A plain file called movie, or a temporary folder left behind,
        // stays in the result.
        std::erase_if(lines, [](const std::string& line) {
            return line.starts_with("scratch/parent/movie/") ||
                   line.starts_with("scratch/parent/movie (");
        });
        return lines;
    }

    // What the parent folder holds: nothing of an extraction that was undone, no temporary folder.
    std::vector<std::string> InParent() const { return FilesIn(Parent); }
};

// The prelude of the tar scripts: a GNU tar a.tar with an ordinary file first, names as bytes.
// The helpers of the tar scripts: Tar(path) begins a GNU tar with an ordinary file first, names as
// bytes, which the script's calls fill and End() closes.
const std::string TarPrelude = R"(import io, os, sys, tarfile
ROOT = sys.argv[1]
def Tar(path):
    global t
    os.makedirs(os.path.dirname(path) or '.', exist_ok=True)
    t = tarfile.open(path, 'w', format=tarfile.GNU_FORMAT, encoding='utf-8',
                     errors='surrogateescape')
    add('ok.txt', b'ok')
def End():
    t.close()
def entry(name, kind=tarfile.REGTYPE, mode=0o644):
    i = tarfile.TarInfo(name)
    i.type = kind
    i.mode = mode
    return i
def add(name, data=b'', mode=0o644):
    i = entry(name, mode=mode)
    i.size = len(data)
    t.addfile(i, io.BytesIO(data))
def symlink(name, target):
    i = entry(name, tarfile.SYMTYPE, 0o777)
    i.linkname = target
    t.addfile(i)
def hardlink(name, target):
    i = entry(name, tarfile.LNKTYPE)
    i.linkname = target
    t.addfile(i)
def folder(name):
    t.addfile(entry(name, tarfile.DIRTYPE, 0o755))
)";
// Empty parts and "." drop out of a path, while ".." refuses the whole of it, even in 'a/..',
// which would not climb above the folder. Spaces and dots at the end of a component are cut off,
// and a component of which nothing is left becomes "_".
TEST(EntryPaths, GivesTheComponentsOfAPathInsideTheFolderOrWhyItIsRefused) {
    // Longer than the 255 bytes that Linux file systems commonly allow in one name. The row that
    // uses it expects the extension to survive: 251 letters and the 4 bytes of ".txt" make 255.
    const std::string longName(300, 'n');
    const struct {
        std::string Path;
        // The components joined by "/", or "refused: " and the line that says why, as the
        // extraction of a.tar gives it.
        std::string Result;
        // One line for each component that was changed, in path order. The name of 255 letters and
        // a dot is 256 bytes long, but dropping the dot brings it to 255, so its note speaks of
        // the name and not of its length.
        std::vector<std::string> Notes;
    } rows[] = {
        {"a/b/c.txt", "a/b/c.txt", {}},
        {"a/./b//c/", "a/b/c", {}},
        {"./a", "a", {}},
        {"/etc/x", "refused: a.tar: '/etc/x' is an absolute path; not extracted", {}},
        {"//x", "refused: a.tar: '//x' is an absolute path; not extracted", {}},
        {"../x", "refused: a.tar: '../x' leaves the folder; not extracted", {}},
        {"a/../../x", "refused: a.tar: 'a/../../x' leaves the folder; not extracted", {}},
        {"a/..", "refused: a.tar: 'a/..' leaves the folder; not extracted", {}},
        {"", "refused: a.tar: '' has no name; not extracted", {}},
        {"./", "refused: a.tar: './' has no name; not extracted", {}},
        {"././/.", "refused: a.tar: '././/.' has no name; not extracted", {}},
        {"...x/..y", "...x/..y", {}},
        {"x /y.",
         "x/y",
         {"a.tar: the name 'x ' cannot be a file's; extracted as x",
          "a.tar: the name 'y.' cannot be a file's; extracted as y"}},
        {"a/.../b", "a/_/b", {"a.tar: the name '...' cannot be a file's; extracted as _"}},
        {"a/ . /b", "a/_/b", {"a.tar: the name ' . ' cannot be a file's; extracted as _"}},
        {std::string("n\0l", 3),
         "n-l",
         {"a.tar: the name 'n\xEF\xBF\xBDl' cannot be a file's; extracted as n-l"}},
        {"caf\xE9/x", "caf\xE9/x", {}},
        {"d/" + longName + ".txt",
         "d/" + std::string(251, 'n') + ".txt",
         {"a.tar: the name '" + std::string(64, 'n') + "…' is too long for a file; extracted as " +
          std::string(251, 'n') + ".txt"}},
        {std::string(255, 'n') + ".",
         std::string(255, 'n'),
         {"a.tar: the name '" + std::string(64, 'n') + "…' cannot be a file's; extracted as " +
          std::string(255, 'n')}},
        {"\\..\\x", "\\..\\x", {}},
    };
    // The finding is taken by value, so the archive's name goes into a copy and the notes
    // themselves stay as they were returned.
    const auto said = [](TFinding finding) {
        finding.Name = "a.tar";
        return Words(finding);
    };
    for (const auto& row : rows) {
        TFact reason{};
        std::vector<TFinding> notes;
        const auto parts = EntryComponents(row.Path, reason, &notes);
        // The refusal is written before it is known whether there was one; when components came
        // back it is cleared and replaced by them. That is why reason starts with a defined value.
        std::string result = "refused: " + said({.Kind = reason, .Text = row.Path});
        if (parts) {
            result.clear();
            for (const std::string& part : *parts)
                result += (result.empty() ? "" : "/") + part;
        }
        EXPECT_EQ(result, row.Result) << row.Path;
        std::vector<std::string> noted;
        for (const TFinding& note : notes)
            noted.push_back(said(note));
        // This holds for refused paths too: their rows expect no notes, so a path that is turned
        // down must not report renamed components as well.
        EXPECT_EQ(noted, row.Notes) << row.Path;
        // Without a place for notes the components are the same.
        TFact again{};
        // Both sides are optionals, so a refusal has to be repeated as a refusal, not just a
        // success as the same list.
        EXPECT_EQ(EntryComponents(row.Path, again), parts) << row.Path;
    }
}

// The target is judged by its text alone, without looking at the disk. 'a/../b' is refused
// although it stays inside when a is a plain folder: if a were a link, ".." would start from
// wherever that leads. "..." is an ordinary name and passes.
TEST(EntryPaths, LetsOnlyLinksThatCannotClimbOutOfTheFolder) {
    const struct {
        std::string Target;
        bool Inside;
    } rows[] = {
        {"x", true},
        {"a/b/c", true},
        {"./a//b/", true},
        {"...", true},
        {"", false},
        {"/", false},
        {"/etc/passwd", false},
        {"..", false},
        {"../x", false},
        {"a/../b", false},
        {"a/..", false},
        {std::string("a\0/../../x", 10), false},
    };
    // The last target is built with its length, 10 bytes, to keep the zero byte in it. Read as a C
    // string it would be just "a" and look harmless.
    for (const auto& row : rows)
        EXPECT_EQ(LinkStaysInside(row.Target), row.Inside) << row.Target;
}

// Each row is one archive that starts with ok.txt and goes on with entries that must be left out,
// changed or kept. Leaving an entry out is a finding, not a failure, so the outcome is Extracted
// throughout.
TEST(Extract, LeavesOutWhatWouldReachOutsideItsFolderAndGoesOn) {
    TScratch scratch;
    const std::string root = scratch.Root.Path();
    // Where a path that escapes would land, so that the listing of the tree shows it.
    const std::string outside = root.substr(1) + "/scratch/x";
    const mode_t mask = Umask();
    const struct {
        std::string Name;
        std::string Script; // calls of TarPrelude's
        // Paths in the order of the archive. A folder made just because an entry lies in it is not
        // listed: after the link 'l' is refused, 'l/...' is written into a real folder l, and l
        // itself does not appear.
        std::vector<std::string> Written;
        // Also in archive order, and complete: an extra finding fails the row. A folder entry for
        // the root itself, './', passes without a line, while a symbolic link named '.' gets one.
        std::vector<std::string> Lines;
        // The written file whose mode is checked; empty skips the check.
        std::string Moded = "";
        // The mode before the umask is applied, so that the row holds under whatever mask the
        // tests run with.
        mode_t Mode = 0;
    } rows[] = {
        {"parent",
         "add('../x', b'out')",
         {"ok.txt"},
         {"a.tar: '../x' leaves the folder; not extracted"}},
        {"up two",
         "add('../../x', b'out')",
         {"ok.txt"},
         {"a.tar: '../../x' leaves the folder; not extracted"}},
        {"absolute",
         "add(ROOT + '/scratch/x', b'out')",
         {"ok.txt"},
         {"a.tar: '" + root + "/scratch/x' is an absolute path; not extracted"}},
        {"through a folder",
         "add('a/../../x', b'out')",
         {"ok.txt"},
         {"a.tar: 'a/../../x' leaves the folder; not extracted"}},
        {"link to the root, then a file through it",
         "symlink('l', '/')\nadd('l/' + ROOT + '/scratch/x', b'out')",
         {"ok.txt", "l/" + outside},
         {"a.tar: 'l' is a symbolic link to '/', which may lead out of the folder; not extracted"}},
        {"link that climbs",
         "symlink('up', '../..')\nadd('up/x', b'out')",
         {"ok.txt", "up/x"},
         {"a.tar: 'up' is a symbolic link to '../..', which may lead out of the folder; not "
          "extracted"}},
        {"link inside, then a file through it",
         "folder('sub')\nsymlink('l', 'sub')\nadd('l/x', b'out')\nsymlink('l/y', 'x')",
         {"ok.txt", "sub", "l"},
         {"a.tar: 'l/x' goes through 'l', a symbolic link; not extracted",
          "a.tar: 'l/y' goes through 'l', a symbolic link; not extracted"}},
        {"a file in place of a folder",
         "add('ok.txt/x', b'out')",
         {"ok.txt"},
         {"a.tar: 'ok.txt/x' goes through 'ok.txt', which is not a folder; not extracted"}},
        {"hard link to the system's",
         "hardlink('h', '/etc/passwd')",
         {"ok.txt"},
         {"a.tar: 'h' is a hard link to '/etc/passwd', which was not extracted; not extracted"}},
        {"hard link out of the folder",
         "hardlink('h', '../sentinel')",
         {"ok.txt"},
         {"a.tar: 'h' is a hard link to '../sentinel', which was not extracted; not extracted"}},
        {"hard link to one not yet extracted",
         "hardlink('h', 'later')\nadd('later', b'l')",
         {"ok.txt", "later"},
         {"a.tar: 'h' is a hard link to 'later', which was not extracted; not extracted"}},
        {"hard link to itself", "add('a', b'a')\nhardlink('a', 'a')", {"ok.txt", "a"}, {}},
        {"hard link to a folder",
         "folder('d')\nhardlink('h', 'd')",
         {"ok.txt", "d"},
         {"a.tar: 'h' is a hard link to 'd', which was not extracted; not extracted"}},
        {"FIFO",
         "t.addfile(entry('p', tarfile.FIFOTYPE))",
         {"ok.txt"},
         {"a.tar: 'p' is a FIFO; not extracted"}},
        {"character device",
         "t.addfile(entry('dev/null', tarfile.CHRTYPE))",
         {"ok.txt"},
         {"a.tar: 'dev/null' is a device; not extracted"}},
        {"block device",
         "t.addfile(entry('sda', tarfile.BLKTYPE))",
         {"ok.txt"},
         {"a.tar: 'sda' is a device; not extracted"}},
        {"setuid",
         "add('s', b'#!/bin/sh\\n', 0o4755)",
         {"ok.txt", "s"},
         {"a.tar: 's' was setuid; extracted without it"},
         "s",
         0755},
        {"setgid",
         "add('g', b'g', 0o2750)",
         {"ok.txt", "g"},
         {"a.tar: 'g' was setgid; extracted without it"},
         "g",
         0750},
        {"setuid and setgid, Latin-1 name",
         "add('caf\\udce9', b's', 0o6755)",
         {"ok.txt", "caf\xE9"},
         {"a.tar: 'café' was setuid and setgid; extracted without them"},
         "caf\xE9",
         0755},
        {"invalid UTF-8",
         "add('bad\\udcff\\udcfe.txt', b'b')",
         {"ok.txt", "bad\xFF\xFE.txt"},
         {},
         "bad\xFF\xFE.txt",
         0644},
        {"trailing space",
         "add('x ', b'x')",
         {"ok.txt", "x"},
         {"a.tar: the name 'x ' cannot be a file's; extracted as x"}},
        {"a file over a folder",
         "folder('d')\nadd('d', b'd')",
         {"ok.txt", "d"},
         {"a.tar: 'd' is already extracted as a folder; not extracted"}},
        {"a folder over a file",
         "folder('ok.txt')",
         {"ok.txt"},
         {"a.tar: 'ok.txt/' is already extracted, not as a folder; not extracted"}},
        {"no name",
         "symlink('.', 'x')\nfolder('./')",
         {"ok.txt"},
         {"a.tar: '.' has no name; not extracted"}},
    };
    // Its link count is noted now, because a hard link made to it by mistake would raise the count
    // without leaving a trace in the scratch tree's own sentinel.
    struct stat passwd {};
    ASSERT_EQ(stat("/etc/passwd", &passwd), 0);
    // One script makes every row's a.tar, in a folder of its own.
    std::string script = TarPrelude;
    // Row 0 becomes Tar('0/a.tar'), its own calls and End(). The helpers share one global archive
    // t, so a row must be closed before the next one opens.
    for (std::size_t i = 0; i < std::size(rows); ++i)
        script += "Tar('" + std::to_string(i) + "/a.tar')\n" + rows[i].Script + "\nEnd()\n";
    // The root goes in as sys.argv[1], which the prelude stores as ROOT for the rows with absolute
    // paths.
    Python(scratch.In, script, root);
    // Taken after the archives are written, so that they belong to the state the later listings
    // are compared with.
    const std::vector<std::string> before = scratch.Outside();
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const auto& row = rows[i];
        SCOPED_TRACE(row.Name);
        TExtractRequest request = scratch.Request({"a.tar"});
        // The volume is called a.tar in every row, so the expected lines need no row number; the
        // folder alone tells the archives apart.
        request.Folder = scratch.In + "/" + std::to_string(i);
        const TExtractResult result = ExtractSet(request);
        EXPECT_EQ(result.Outcome, TExtractOutcome::Extracted);
        EXPECT_EQ(result.Target, scratch.Parent + "/movie");
        EXPECT_EQ(result.Written, row.Written);
        EXPECT_EQ(Lines(result), row.Lines);
        // The first entry has to outlive what follows it, such as 'ok.txt/x' or a folder entry
        // named ok.txt, which would take its place.
        EXPECT_EQ(ReadFile(scratch.Parent + "/movie/ok.txt"), "ok");
        EXPECT_EQ(Joined(scratch.Outside()), Joined(before)) << "outside the folder";
        struct stat now {};
        ASSERT_EQ(stat("/etc/passwd", &now), 0);
        EXPECT_EQ(now.st_nlink, passwd.st_nlink);
        EXPECT_EQ(now.st_mtim.tv_nsec, passwd.st_mtim.tv_nsec);
        // A file keeps its mode, less setuid and setgid.
        if (!row.Moded.empty()) {
            struct stat info {};
            ASSERT_EQ(lstat((result.Target + "/" + row.Moded).c_str(), &info), 0);
            // All twelve bits are compared, so a setuid bit left on would give 4755 instead of
            // 755. With a umask of 022 an archived 02750 is expected as 750.
            EXPECT_EQ(Octal(info.st_mode & 07777), Octal(row.Mode & ~mask));
        }
        // Otherwise the next row would be extracted into "movie (2)" and miss its expected Target.
        std::filesystem::remove_all(scratch.Parent + "/movie");
    }
}

// The script writes the archive by hand: a magic number, thirteen fields of eight hex digits and
// the name with its zero byte, padded to a multiple of four. For ok.txt that is 6 + 104 + 7 = 117
// bytes and 3 of padding. Mode 0o140755 marks a socket, and 0o644 has no type bits at all.
TEST(Extract, LeavesOutSocketsAndEntriesOfNoKnownType) {
    TScratch scratch;
    // A cpio archive (tar holds neither): a socket, and an entry whose mode gives no type.
    Python(scratch.In, R"(def entry(number, name, mode, data=b''):
    named = name.encode() + b'\0'
    fields = [number, mode, 0, 0, 1, 0, len(data), 0, 0, 0, 0, len(named), 0]
    header = b'070701' + b''.join(b'%08x' % field for field in fields) + named
    header += bytes(-len(header) % 4)
    return header + data + bytes(-len(data) % 4)
open('a.cpio', 'wb').write(entry(1, 'ok.txt', 0o100644, b'ok') + entry(2, 's', 0o140755) +
                           entry(3, 'u', 0o644, b'u') + entry(4, 'TRAILER!!!', 0))
)");
    const TExtractResult result = ExtractSet(scratch.Request({"a.cpio"}));
    EXPECT_EQ(result.Outcome, TExtractOutcome::Extracted);
    EXPECT_EQ(result.Written, std::vector<std::string>{"ok.txt"});
    EXPECT_EQ(Lines(result),
              (std::vector<std::string>{"a.cpio: 's' is a socket; not extracted",
                                        "a.cpio: 'u' is of a type Quarlin does not know; not "
                                        "extracted"}));
    // Comparing the whole listing also shows that neither refused entry left an empty file behind.
    EXPECT_EQ(Joined(Listing(result.Target)),
              "ok.txt " + Octal(0644 & ~Umask()) + " 2 " + Crc32Hex("ok") + "\n");
}

// A source tree with a file of each kind the formats keep, and where each archive of it goes.
struct TSourceTree : TScratch {
    std::string Source = Root / "source";
    // The sum of the file sizes, 6 + 300000 + 0 + 19 = 300025, which both the result and the last
    // progress report must reach.
    std::uint64_t Bytes = 0;

    TSourceTree() {
        // The folder deeper stays empty, so it turns up after extraction only if the archive's own
        // entry for it was followed.
        std::filesystem::create_directories(Source + "/sub/deeper");
        const std::pair<std::string, std::string> files[] = {{"a.txt", "alpha\n"},
                                                             {"sub/b.bin", RandomBytes(300000, 7)},
                                                             {"sub/empty", ""},
                                                             {"run.sh", "#!/bin/sh\necho run\n"}};
        for (const auto& [name, bytes] : files) {
            WriteFile(Source + "/" + name, bytes);
            Bytes += bytes.size();
        }
        // One file with a mode unlike the others shows that modes are carried over one by one, as
        // Listing includes them.
        chmod((Source + "/run.sh").c_str(), 0755);
    }

    // The archives of earlier rows stay in In, so a set is picked by the start of its names.
    // Erasing keeps FilesIn's order, which hands the volumes over in the order listed there.
    std::vector<std::string> Volumes(const std::string& prefix) const {
        std::vector<std::string> volumes = FilesIn(In);
        std::erase_if(volumes, [&](const std::string& name) { return !name.starts_with(prefix); });
        return volumes;
    }
};

TEST(Extract, Reads7zZipTarAndSplitSetsAsTheyWereMade) {
    TSourceTree tree;
    const struct {
        std::string Command; // run in the source tree
        std::string Prefix;  // of the volumes' names
    } rows[] = {
        {"7zz a -bso0 ../in/x.7z .", "x.7z"},
        {"7zz a -bso0 -tzip ../in/y.zip .", "y.zip"},
        {"tar czf ../in/z.tar.gz .", "z.tar.gz"},
        {"7zz a -bso0 -v100k ../in/s.7z .", "s.7z."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Command);
        // The command runs inside the source tree but writes to ../in, so an archive cannot take
        // itself in. A tool that is missing ends the test here.
        ASSERT_EQ(Shell(tree.Source, row.Command), 0);
        const std::vector<std::string> volumes = tree.Volumes(row.Prefix);
        if (row.Prefix == "s.7z.") {
            // The random file hardly packs, so about 300000 bytes go into volumes of 102400: two
            // hold 204800, three hold 307200.
            EXPECT_EQ(volumes, (std::vector<std::string>{"s.7z.001", "s.7z.002", "s.7z.003"}));
        }
        TExtractRequest request = tree.Request(volumes);
        std::vector<std::pair<std::uint64_t, std::uint64_t>> progress;
        request.Progress = [&](std::uint64_t done, std::uint64_t total) {
            progress.emplace_back(done, total);
        };
        const TExtractResult result = ExtractSet(request);
        EXPECT_EQ(result.Outcome, TExtractOutcome::Extracted);
        EXPECT_EQ(Lines(result), std::vector<std::string>{});
        EXPECT_EQ(result.Target, tree.Parent + "/movie");
        EXPECT_EQ(Joined(Listing(tree.Parent + "/movie")), Joined(Listing(tree.Source)));
        // Regular files are counted, the empty one included; the two folders are not.
        EXPECT_EQ(result.Files, 4u);
        EXPECT_EQ(result.Bytes, tree.Bytes);
        std::vector<std::string> written = result.Written;
        // The tools store entries in different orders, so the paths are sorted first. The folders
        // are then taken out, and erasing one that is not there does nothing, so an archive may
        // list them or not.
        std::sort(written.begin(), written.end());
        std::erase(written, "sub");
        std::erase(written, "sub/deeper");
        EXPECT_EQ(written, (std::vector<std::string>{"a.txt", "run.sh", "sub/b.bin", "sub/empty"}));
        ASSERT_FALSE(progress.empty());
        EXPECT_EQ(progress.back(), std::make_pair(tree.Bytes, tree.Bytes));
        // The total may be an estimate while the extraction runs, but it must not fall below what
        // is already done.
        for (const auto& [done, total] : progress)
            EXPECT_LE(done, total);
        EXPECT_EQ(tree.InParent(), std::vector<std::string>{"movie"});
        std::filesystem::remove_all(tree.Parent + "/movie");
    }
}

// Several volumes form one archive, and an entry's data may run from one into the next, so the
// order of the names matters. The sizes and names expected are those stored in the fixtures.
TEST(Extract, ReadsRarVolumesAsOneArchive) {
    TScratch scratch;
    const struct {
        std::vector<std::string> Volumes;
        std::vector<std::string> Written;
        // Symbolic links and folders do not count: read_format_rar.rar writes five paths, of which
        // two are files. A hard link does count, so file.txt and hardlink.txt make two.
        std::uint64_t Files;
        // Unpacked bytes, written as a sum of the files' sizes where there are several: 144608 +
        // 365672 = 510280 for the eight volumes.
        std::uint64_t Bytes;
    } rows[] = {
        {{"rar_multivolume_single_file.part1.rar", "rar_multivolume_single_file.part2.rar",
          "rar_multivolume_single_file.part3.rar"},
         {"LibarchiveAddingTest.html"},
         1,
         20111},
        {{"read_format_rar5_multiarchive.part01.rar", "read_format_rar5_multiarchive.part02.rar",
          "read_format_rar5_multiarchive.part03.rar", "read_format_rar5_multiarchive.part04.rar",
          "read_format_rar5_multiarchive.part05.rar", "read_format_rar5_multiarchive.part06.rar",
          "read_format_rar5_multiarchive.part07.rar", "read_format_rar5_multiarchive.part08.rar"},
         {"home/antek/temp/build/unrar5/libarchive/bin/bsdcat_test",
          "home/antek/temp/build/unrar5/libarchive/bin/bsdtar_test"},
         2,
         144608 + 365672},
        {{"read_format_rar5_multiarchive_solid.part01.rar",
          "read_format_rar5_multiarchive_solid.part02.rar",
          "read_format_rar5_multiarchive_solid.part03.rar",
          "read_format_rar5_multiarchive_solid.part04.rar"},
         {"cebula.txt", "test.bin", "test1.bin", "test2.bin", "test3.bin", "test4.bin", "test5.bin",
          "test6.bin", "elf-Linux-ARMv7-ls"},
         9,
         814 + 1200 + 6 * 4096 + 90808},
        {{"read_format_rar.rar"},
         {"test.txt", "testlink", "testdir/test.txt", "testdir", "testemptydir"},
         2,
         40},
        {{"read_format_rar5_hardlink.rar"}, {"file.txt", "hardlink.txt"}, 2, 5},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Volumes.front());
        TExtractRequest request = scratch.Request(row.Volumes);
        request.Folder = Fixtures;
        const TExtractResult result = ExtractSet(request);
        EXPECT_EQ(result.Outcome, TExtractOutcome::Extracted);
        EXPECT_EQ(Lines(result), std::vector<std::string>{});
        EXPECT_EQ(result.Written, row.Written);
        EXPECT_EQ(result.Files, row.Files);
        EXPECT_EQ(result.Bytes, row.Bytes);
        // bsdtar reads the volumes one after another from a pipe.
        std::string volumes;
        for (const std::string& volume : row.Volumes)
            volumes += " " + volume;
        for (const std::string& path : row.Written) {
            // With lstat the link testlink is seen as a link and skipped by the check below,
            // instead of being compared as the file it points to.
            struct stat info {};
            ASSERT_EQ(lstat((result.Target + "/" + path).c_str(), &info), 0) << path;
            // bsdtar gives nothing for a hard link; it is compared with its file below.
            if (S_ISREG(info.st_mode) && info.st_nlink == 1) {
                // ShellOutput ignores the exit status, so a bsdtar that fails or is not installed
                // shows up here as different bytes.
                EXPECT_EQ(
                    ReadFile(result.Target + "/" + path),
                    ShellOutput(Fixtures, "cat" + volumes + " | bsdtar -xOf - '" + path + "'"))
                    << path;
            }
        }
        std::filesystem::remove_all(result.Target);
    }
    // The link of the RAR 4 archive points where it did, and the hard link is the same file.
    TExtractRequest request = scratch.Request({"read_format_rar.rar"});
    request.Folder = Fixtures;
    EXPECT_EQ(ExtractSet(request).Outcome, TExtractOutcome::Extracted);
    EXPECT_EQ(std::filesystem::read_symlink(scratch.Parent + "/movie/testlink"), "test.txt");
    std::filesystem::remove_all(scratch.Parent + "/movie");
    request.Volumes = {"read_format_rar5_hardlink.rar"};
    EXPECT_EQ(ExtractSet(request).Outcome, TExtractOutcome::Extracted);
    struct stat file {
    }, link{};
    ASSERT_EQ(stat((scratch.Parent + "/movie/file.txt").c_str(), &file), 0);
    ASSERT_EQ(stat((scratch.Parent + "/movie/hardlink.txt").c_str(), &link), 0);
    // Equal inode numbers prove one file with two names; two copies with the same content would
    // pass a comparison of bytes.
    EXPECT_EQ(file.st_ino, link.st_ino);
}

TEST(Extract, KeepsTheBytesOfEveryNameWhateverTheLocale) {
    TScratch scratch;
    // Python marks the name in utf8.zip as UTF-8. The Raw class writes the single byte 0x82 and
    // leaves that mark off, so nothing in raw.zip tells how its name is encoded, and the byte has
    // to come through unchanged.
    Python(scratch.In, R"(import zipfile
class Raw(zipfile.ZipInfo):
    def _encodeFilenameFlags(self):
        return self.filename.encode('latin-1'), self.flag_bits
with zipfile.ZipFile('utf8.zip', 'w') as z:
    z.writestr('café/ñ.txt', b'u')
with zipfile.ZipFile('raw.zip', 'w') as z:
    z.writestr(Raw('caf\x82.txt'), b'r')
)");
    // 7z stores names as UTF-16, so this archive tests the conversion back to the same UTF-8
    // bytes, where the zips test that bytes are left alone.
    std::filesystem::create_directories(scratch.Root / "seven");
    WriteFile(scratch.Root / "seven/caf\xC3\xA9.txt", "s");
    ASSERT_EQ(Shell(scratch.Root / "seven", "7zz a -bso0 ../in/names.7z ."), 0);
    const struct {
        std::string Volume;
        std::string Written;
    } rows[] = {
        {"utf8.zip", "caf\xC3\xA9/\xC3\xB1.txt"},
        {"raw.zip", "caf\x82.txt"},
        {"names.7z", "caf\xC3\xA9.txt"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Volume);
        const TExtractResult result = ExtractSet(scratch.Request({row.Volume}));
        EXPECT_EQ(result.Outcome, TExtractOutcome::Extracted);
        EXPECT_EQ(Lines(result), std::vector<std::string>{});
        EXPECT_EQ(result.Written, std::vector<std::string>{row.Written});
        // Looks the file up by the exact bytes, so that a right report about a wrongly named file
        // does not pass.
        EXPECT_TRUE(FileExists(result.Target + "/" + row.Written));
        std::filesystem::remove_all(result.Target);
    }
}

TEST(Extract, StopsAnArchiveThatWouldTakeTooManyBytesAndLeavesNothing) {
    TScratch scratch;
    // A zip that declares its 1 MiB of zeros, one that declares 1 byte of them, and one whose two
    // entries are over the bound only together.
    Python(scratch.In, R"(import struct, zipfile
with zipfile.ZipFile('zeros.zip', 'w', zipfile.ZIP_DEFLATED) as z:
    z.writestr('zeros', bytes(1 << 20))
b = bytearray(open('zeros.zip', 'rb').read())
struct.pack_into('<I', b, 22, 1)
struct.pack_into('<I', b, b.find(b'PK\x01\x02') + 24, 1)
open('lie.zip', 'wb').write(b)
with zipfile.ZipFile('two.zip', 'w', zipfile.ZIP_DEFLATED) as z:
    z.writestr('a', bytes(600000))
    z.writestr('b', bytes(600000))
)");
    // The sizes are measured, not written down, because they depend on the zlib that packed the
    // data.
    const auto size = [&](const std::string& name) {
        return std::filesystem::file_size(scratch.In + "/" + name);
    };
    // Dividing rounds down, so the bound, this ratio times the size, comes out at 900000 or just
    // below. An archive of 1400 bytes gives 642, and 642 * 1400 = 898800: more than one entry's
    // 600000 bytes, less than the 1200000 of both.
    const std::uint64_t both = 900000 / size("two.zip");
    const struct {
        std::string Volume;
        std::uint64_t Ratio;
        // zeros.zip is stopped by the size it declares, so the line can name it. lie.zip declares
        // 1 byte and is caught only when its data passes the bound, so its line says "more than".
        // In two.zip the bytes of a are counted with those of b.
        std::string Line;
        std::string Unbounded = ""; // the line under the default bound; "" when it is extracted
    } rows[] = {
        {"zeros.zip", 100,
         "zeros.zip: 'zeros' would take 1048576 bytes, more than 100 times the archive's size; "
         "stopped"},
        {"lie.zip", 100,
         "lie.zip: 'zeros' would take more than " + std::to_string(100 * size("lie.zip")) +
             " bytes, 100 times the archive's size; stopped",
         "lie.zip: ZIP uncompressed data is wrong size (read 1048576, expected 1); nothing "
         "extracted"},
        {"two.zip", both,
         "two.zip: 'b' would take 1200000 bytes, more than " + std::to_string(both) +
             " times the archive's size; stopped"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Volume);
        TExtractRequest request = scratch.Request({row.Volume});
        request.MaxRatio = row.Ratio;
        // Without a floor the ratio alone decides; these archives are too small to be stopped
        // otherwise, as the second extraction shows.
        request.BombFloor = 0;
        const TExtractResult result = ExtractSet(request);
        EXPECT_EQ(result.Outcome, TExtractOutcome::Failed);
        EXPECT_EQ(Lines(result), std::vector<std::string>{row.Line});
        EXPECT_EQ(result.Target, "");
        EXPECT_EQ(result.Written, std::vector<std::string>{});
        EXPECT_EQ(scratch.InParent(), std::vector<std::string>{});
        // Under the default bound and its floor they are no bombs, though a zip whose data is
        // longer than it says is damaged.
        request.MaxRatio = TExtractRequest().MaxRatio;
        // The defaults are read from a fresh request, so the test keeps up when they change.
        request.BombFloor = TExtractRequest().BombFloor;
        const TExtractResult unbounded = ExtractSet(request);
        EXPECT_EQ(unbounded.Outcome,
                  row.Unbounded.empty() ? TExtractOutcome::Extracted : TExtractOutcome::Failed);
        EXPECT_EQ(Lines(unbounded), row.Unbounded.empty()
                                        ? std::vector<std::string>{}
                                        : std::vector<std::string>{row.Unbounded});
        // Does nothing after a row that failed, where there is no such folder.
        std::filesystem::remove_all(scratch.Parent + "/movie");
    }
}

// 10 GB that packs into a few KB: over the floor and the ratio both, so stopped before any of it
// is written.
TEST(Extract, StopsATenGigabyteEntryThatPacksIntoAFewKilobytes) {
    TScratch scratch;
    // The header claims 10000000000 bytes, but just 1 MiB of zeros follows it, so the archive is
    // quickly made. The size has to be judged from the header, before the missing data is noticed.
    Python(scratch.In, R"(import gzip, tarfile
i = tarfile.TarInfo('huge.iso')
i.size = 10 ** 10
with gzip.open('huge.tar.gz', 'wb') as f:
    f.write(i.tobuf(tarfile.GNU_FORMAT) + bytes(1 << 20))
)");
    // Makes sure of the premise: 1000 times 5000 bytes is 5 MB, far below the 10 GB claimed.
    ASSERT_LT(std::filesystem::file_size(scratch.In + "/huge.tar.gz"), 5000u);
    const TExtractResult result = ExtractSet(scratch.Request({"huge.tar.gz"}));
    EXPECT_EQ(result.Outcome, TExtractOutcome::Failed);
    EXPECT_EQ(Lines(result),
              std::vector<std::string>{"huge.tar.gz: 'huge.iso' would take 10000000000 bytes, "
                                       "more than 1000 times the archive's size; stopped"});
    EXPECT_EQ(scratch.InParent(), std::vector<std::string>{});
}

TEST(Extract, GivesAFileTheDateTheArchiveGivesIt) {
    TScratch scratch;
    Python(scratch.In, R"(import io, tarfile
with tarfile.open('dated.tar', 'w') as t:
    i = tarfile.TarInfo('old.txt')
    i.size = 3
    i.mtime = 1000000000
    t.addfile(i, io.BytesIO(b'old'))
)");
    const TExtractResult result = ExtractSet(scratch.Request({"dated.tar"}));
    ASSERT_EQ(result.Outcome, TExtractOutcome::Extracted);
    struct stat info {};
    ASSERT_EQ(stat((result.Target + "/old.txt").c_str(), &info), 0);
    // A fixed moment long past, so a file that kept the time of its extraction cannot match by
    // chance.
    EXPECT_EQ(info.st_mtime, 1000000000);
}

// Far past the ratio, but a small archive's whole content is no threat to the disk.
TEST(Extract, UnpacksASmallArchiveOfZerosPastTheRatioBelowTheFloor) {
    TScratch scratch;
    Python(scratch.In, R"(import io, tarfile
with tarfile.open('zeros.tar.bz2', 'w:bz2') as t:
    i = tarfile.TarInfo('zeros')
    i.size = 16 << 20
    t.addfile(i, io.BytesIO(bytes(i.size)))
)");
    // Without this the test could pass for the wrong reason. The 16777216 bytes exceed 1000 times
    // the archive's size only while that is 16777 bytes or less; then it is the floor that lets
    // the archive through.
    ASSERT_LT(std::filesystem::file_size(scratch.In + "/zeros.tar.bz2") * 1000, 16u << 20);
    const TExtractResult result = ExtractSet(scratch.Request({"zeros.tar.bz2"}));
    EXPECT_EQ(result.Outcome, TExtractOutcome::Extracted);
    EXPECT_EQ(Lines(result), std::vector<std::string>{});
    EXPECT_EQ(std::filesystem::file_size(result.Target + "/zeros"), 16u << 20);
}

// The values are static because the replacement calls below capture nothing and could not reach a
// local variable. Each row sets them before it extracts.
struct TRoom {
    static inline int Error = 0;
    static inline fsblkcnt_t Blocks = 0;
};

TEST(Extract, StopsAnEntryTheDiskCannotHoldAndLeavesNothing) {
    TScratch scratch;
    // A tar whose entry declares a pebibyte, with none of its data.
    Python(scratch.In, R"(import tarfile
i = tarfile.TarInfo('big')
i.size = 1 << 50
open('big.tar', 'wb').write(i.tobuf(tarfile.GNU_FORMAT) + bytes(1024))
t = tarfile.open('f.tar', 'w', format=tarfile.GNU_FORMAT)
i = tarfile.TarInfo('f')
i.size = 5000
import io
t.addfile(i, io.BytesIO(bytes(5000)))
t.close()
)");
    TExtractRequest request = scratch.Request({"big.tar"});
    // Lifts the ratio out of the way, so that the room on the disk is what stops the entry.
    request.MaxRatio = std::numeric_limits<std::uint64_t>::max();
    TExtractResult result = ExtractSet(request);
    EXPECT_EQ(result.Outcome, TExtractOutcome::Failed);
    ASSERT_EQ(Lines(result).size(), 1u);
    const std::string line = Lines(result).front();
    EXPECT_TRUE(line.starts_with("big.tar: 'big' needs 1125899906842624 bytes, ")) << line;
    // The real file system answers here, and which limit it meets first depends on the machine:
    // its free space or the largest file it can hold. Hence the two endings accepted.
    EXPECT_TRUE(line.ends_with(" free; stopped") ||
                line.ends_with(", more than a file can hold on this disk; stopped"))
        << line;
    EXPECT_EQ(scratch.InParent(), std::vector<std::string>{});

    // The file system's answers, as a disk that is full, or cannot reserve, gives them.
    const TFileCallsGuard restore;
    // Reserving space fails for each row, with the error that the row names; how the extraction
    // goes on depends on that error.
    FileCalls.Allocate = [](int, int, off_t, off_t) {
        errno = TRoom::Error;
        return -1;
    };
    FileCalls.FileSystemStat = [](int, struct statvfs* info) {
        *info = {};
        // Free space is the block size times the blocks available: 1 block gives 4096 bytes, too
        // few for the 5000 of f, and 2 blocks give 8192, which is enough.
        info->f_frsize = 4096;
        info->f_bavail = TRoom::Blocks;
        return 0;
    };
    const struct {
        // ENOSPC and EDQUOT mean a lack of room, and EFBIG a file too large however much is free.
        // EOPNOTSUPP and ENOSYS just say that space cannot be reserved, so the free blocks decide.
        // EIO is reported as a failure to write.
        int Error;
        fsblkcnt_t Blocks;
        std::string Line; // "" when it is extracted
    } rows[] = {
        {ENOSPC, 1, "f.tar: 'f' needs 5000 bytes, and the disk has 4096 free; stopped"},
        {EDQUOT, 0, "f.tar: 'f' needs 5000 bytes, and the disk has 0 free; stopped"},
        {EFBIG, 1000,
         "f.tar: 'f' needs 5000 bytes, more than a file can hold on this disk; stopped"},
        {EOPNOTSUPP, 1, "f.tar: 'f' needs 5000 bytes, and the disk has 4096 free; stopped"},
        {ENOSYS, 1, "f.tar: 'f' needs 5000 bytes, and the disk has 4096 free; stopped"},
        {EOPNOTSUPP, 2, ""},
        {EIO, 1000, "f.tar: cannot write 'f': Input/output error; nothing extracted"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Line);
        TRoom::Error = row.Error;
        TRoom::Blocks = row.Blocks;
        result = ExtractSet(scratch.Request({"f.tar"}));
        if (row.Line.empty()) {
            EXPECT_EQ(result.Outcome, TExtractOutcome::Extracted);
            EXPECT_EQ(Lines(result), std::vector<std::string>{});
            EXPECT_EQ(ReadFile(scratch.Parent + "/movie/f"), std::string(5000, '\0'));
            std::filesystem::remove_all(scratch.Parent + "/movie");
        } else {
            EXPECT_EQ(result.Outcome, TExtractOutcome::Failed);
            EXPECT_EQ(Lines(result), std::vector<std::string>{row.Line});
        }
        // Holds for both kinds of row: a failed extraction has cleaned up after itself, and a
        // successful one was removed above.
        EXPECT_EQ(scratch.InParent(), std::vector<std::string>{});
    }
}

// Both the traditional zip encryption and AES are tried. The order of events matters as much as
// the outcome: the callback is told whether the last password was wrong, and it is called with
// nothing half extracted on the disk.
TEST(Extract, AsksForAZipPasswordUntilOneOpensIt) {
    TScratch scratch;
    std::filesystem::create_directories(scratch.Root / "source");
    WriteFile(scratch.Root / "source/a.txt", "secret data\n");
    WriteFile(scratch.Root / "source/b.txt", "more\n");
    ASSERT_EQ(Shell(scratch.Root / "source", "7zz a -bso0 -tzip -psecret ../in/e.zip a.txt b.txt"),
              0);
    ASSERT_EQ(Shell(scratch.Root / "source",
                    "7zz a -bso0 -tzip -psecret -mem=AES256 ../in/aes.zip a.txt b.txt"),
              0);
    const std::optional<std::string> none;
    const struct {
        // No value means that the user gives up. An empty string is an answer like others and,
        // being wrong, leads to another question.
        std::vector<std::optional<std::string>> Answers;
        std::vector<bool> Asked; // whether a password given before was wrong, at each question
        bool Extracted;
    } rows[] = {
        {{"secret"}, {false}, true},
        {{"nope", "", "secret"}, {false, true, true}, true},
        {{"nope", none}, {false, true}, false},
        {{none}, {false}, false},
    };
    for (const std::string volume : {"e.zip", "aes.zip"}) {
        for (const auto& row : rows) {
            SCOPED_TRACE(volume + ", " + std::to_string(row.Answers.size()) + " answers");
            TExtractRequest request = scratch.Request({volume});
            std::vector<bool> asked;
            request.Password = [&](bool wrong) {
                // The flag is stored before the answer is chosen, so the size of asked is the
                // number of this question, counted from 1.
                asked.push_back(wrong);
                // No attempt is left on the disk while the user is asked.
                EXPECT_EQ(scratch.InParent(), std::vector<std::string>{});
                // Answer n is at index n - 1. A question beyond the prepared answers gets no
                // password, which ends an extraction that asks too often; the comparison with
                // row.Asked then reports it.
                return asked.size() <= row.Answers.size() ? row.Answers[asked.size() - 1] : none;
            };
            const TExtractResult result = ExtractSet(request);
            EXPECT_EQ(asked, row.Asked);
            if (row.Extracted) {
                EXPECT_EQ(result.Outcome, TExtractOutcome::Extracted);
                EXPECT_EQ(Lines(result), std::vector<std::string>{});
                EXPECT_EQ(result.Written, (std::vector<std::string>{"a.txt", "b.txt"}));
                EXPECT_EQ(ReadFile(scratch.Parent + "/movie/a.txt"), "secret data\n");
                std::filesystem::remove_all(scratch.Parent + "/movie");
            } else {
                EXPECT_EQ(result.Outcome, TExtractOutcome::Encrypted);
                EXPECT_EQ(Lines(result),
                          std::vector<std::string>{volume +
                                                   ": encrypted, and no password given opens it"});
            }
            EXPECT_EQ(scratch.InParent(), std::vector<std::string>{});
        }
    }
    // Without a way to ask, it is given up at once.
    const TExtractResult result = ExtractSet(scratch.Request({"e.zip"}));
    EXPECT_EQ(result.Outcome, TExtractOutcome::Encrypted);
    EXPECT_EQ(Lines(result),
              std::vector<std::string>{"e.zip: encrypted, and no password given opens it"});
}

namespace {

// Whether password passes the check byte of the first entry of a zip made with traditional PKWARE
// encryption, as the format's note describes it: one wrong password in 256 does.
bool PassesZipCheck(const std::string& zip, const std::string& password) {
    // The usual table for CRC-32 with its bits reversed: entry n is the remainder of the single
    // byte n.
    std::uint32_t table[256];
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k)
            c = c & 1 ? 0xedb88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    // Takes the CRC one byte further, without the inversion at the start and end that a finished
    // CRC-32 has, as the key update needs the bare step.
    const auto crc = [&](std::uint32_t value, unsigned char byte) {
        return table[(value ^ byte) & 0xff] ^ (value >> 8);
    };
    // Starting values fixed by the format. The password is fed in first, then each decrypted byte.
    std::uint32_t keys[3] = {0x12345678u, 0x23456789u, 0x34567890u};
    // The order counts: the second key uses the new first one, and the third the top byte of the
    // new second one. The 32-bit overflow in the multiplication is part of the scheme.
    const auto update = [&](unsigned char byte) {
        keys[0] = crc(keys[0], byte);
        keys[1] = (keys[1] + (keys[0] & 0xff)) * 134775813u + 1;
        keys[2] = crc(keys[2], static_cast<unsigned char>(keys[1] >> 24));
    };
    for (const char c : password)
        update(static_cast<unsigned char>(c));
    // Offsets are not checked, so zip must begin with the local header of an encrypted entry and
    // reach past its 12 encryption bytes. The cast keeps bytes above 127 from turning negative.
    const auto at = [&](std::size_t offset) { return static_cast<unsigned char>(zip[offset]); };
    // Bit 3 of the flags means that the CRC and sizes follow the data, so they were not known when
    // the encryption header was written.
    const bool lengthAtEnd = at(6) & 8;
    // The fixed part is 30 bytes; the lengths of the name and of the extra field follow it as
    // little-endian pairs. For a.txt without an extra field the data starts at 30 + 5 = 35.
    const std::size_t header = 30 + at(26) + 256u * at(27) + at(28) + 256u * at(29);
    unsigned char last = 0;
    for (std::size_t i = 0; i < 12; ++i) {
        const std::uint32_t temp = (keys[2] | 2) & 0xffff;
        // The third key yields one byte of key stream, which is combined with the stored byte. The
        // result is fed back below, since the next byte's key depends on the plain text of this
        // one.
        last = static_cast<unsigned char>(at(header + i) ^ ((temp * (temp ^ 1)) >> 8));
        update(last);
    }
    // The last of the 12 bytes repeats a byte of the local header: the top byte of the CRC, or of
    // the modification time when the CRC comes after the data.
    return last == (lengthAtEnd ? at(11) : at(17));
}

} // namespace

// A wrong password that passes the check byte is found out only in the data, where it looks like
// damage. It still has to lead to another question and not to a failed extraction.
TEST(Extract, OpensAZipWithTheRightPasswordAfterAWrongOneThatPassedItsCheck) {
    TScratch scratch;
    std::filesystem::create_directories(scratch.Root / "source");
    WriteFile(scratch.Root / "source/a.txt", std::string(4000, 's'));
    ASSERT_EQ(Shell(scratch.Root / "source", "7zz a -bso0 -tzip -psecret ../in/e.zip a.txt"), 0);
    const std::string zip = ReadFile(scratch.Root / "in/e.zip");
    std::string wrong;
    // About one candidate in 256 passes, so the search is short. It has to be repeated for each
    // run, as the encryption header is not the same in each archive 7zz makes.
    for (int n = 0; wrong.empty(); ++n)
        if (PassesZipCheck(zip, "wrong" + std::to_string(n)))
            wrong = "wrong" + std::to_string(n);
    TExtractRequest request = scratch.Request({"e.zip"});
    std::vector<std::string> answers = {wrong, "secret"};
    std::size_t asked = 0;
    request.Password = [&](bool) -> std::optional<std::string> {
        // Gives each answer once and then none, so an extraction that kept asking would end and
        // show a wrong outcome instead of looping.
        return asked < answers.size() ? std::optional(answers[asked++]) : std::nullopt;
    };
    const TExtractResult result = ExtractSet(request);
    EXPECT_EQ(asked, 2u) << wrong;
    EXPECT_EQ(result.Outcome, TExtractOutcome::Extracted) << wrong;
    EXPECT_EQ(ReadFile(scratch.Parent + "/movie/a.txt"), std::string(4000, 's'));
}

TEST(Extract, SaysItCannotUnpackAnEncryptedRarOr7z) {
    TScratch scratch;
    std::filesystem::create_directories(scratch.Root / "source");
    WriteFile(scratch.Root / "source/a.txt", "secret data\n");
    ASSERT_EQ(Shell(scratch.Root / "source", "7zz a -bso0 -psecret ../in/e.7z a.txt"), 0);
    // With -mhe=on the list of files is encrypted too, so not even a name can be read before the
    // encryption is noticed.
    ASSERT_EQ(Shell(scratch.Root / "source", "7zz a -bso0 -psecret -mhe=on ../in/h.7z a.txt"), 0);
    for (const std::string volume :
         {"read_format_rar4_encrypted.rar", "read_format_rar5_encrypted.rar",
          "read_format_rar5_encrypted_filenames.rar", "e.7z", "h.7z"}) {
        SCOPED_TRACE(volume);
        TExtractRequest request = scratch.Request({volume});
        if (volume.ends_with(".rar"))
            request.Folder = Fixtures;
        bool asked = false;
        // The callback offers a password so that the check below means something: it must not be
        // asked for one that could not be used.
        request.Password = [&](bool) {
            asked = true;
            return std::optional<std::string>("secret");
        };
        const TExtractResult result = ExtractSet(request);
        EXPECT_EQ(result.Outcome, TExtractOutcome::Encrypted);
        EXPECT_EQ(Lines(result),
                  std::vector<std::string>{volume + ": encrypted; Quarlin cannot unpack it"});
        EXPECT_FALSE(asked);
        EXPECT_EQ(scratch.InParent(), std::vector<std::string>{});
    }
}

TEST(Extract, ReportsAnArchiveItCannotReadAndLeavesNothing) {
    TScratch scratch;
    const std::string rar4 = "rar_multivolume_single_file.part";
    // The volumes are copied because a request reads from one folder, where the cut and changed
    // ones have to lie beside the whole ones.
    for (int part = 1; part <= 3; ++part) {
        const std::string name = rar4 + std::to_string(part) + ".rar";
        WriteFile(scratch.In + "/" + name, ReadFile(Fixtures + name));
    }
    WriteFile(scratch.In + "/cut.part3.rar", ReadFile(Fixtures + rar4 + "3.rar").substr(0, 5000));
    // Bytes changed within the packed data of a RAR 5 volume, which is damage, not encryption.
    const std::string solid = "read_format_rar5_multiarchive_solid.part0";
    std::vector<std::string> damaged;
    for (int part = 1; part <= 4; ++part) {
        const std::string name = solid + std::to_string(part) + ".rar";
        std::string bytes = ReadFile(Fixtures + name);
        // Flips 100 bytes, 4000 to 4099, in the second of the four volumes; the others are copied
        // unchanged.
        for (std::size_t i = 4000; part == 2 && i < 4100; ++i)
            bytes[i] = static_cast<char>(~bytes[i]);
        WriteFile(scratch.In + "/" + name, bytes);
        damaged.push_back(name);
    }
    WriteFile(scratch.In + "/noise.rar", RandomBytes(5000, 3));
    WriteFile(scratch.In + "/caf\xE9.rar", RandomBytes(5000, 3));
    // Opening a FIFO to read waits for a writer, and there is none here. The extraction has to see
    // what it is first, or the test would hang.
    ASSERT_EQ(mkfifo((scratch.In + "/fifo.rar").c_str(), 0644), 0);
    // The data is stored unpacked, so byte 100 lies within the text, which starts after 30 bytes
    // of header and 5 of name. The archive stays readable, and just the CRC gives the change away.
    Python(scratch.In, R"(import zipfile
with zipfile.ZipFile('crc.zip', 'w') as z:
    z.writestr('t.txt', b'hello world ' * 100)
b = bytearray(open('crc.zip', 'rb').read())
b[100] ^= 0xFF
open('crc.zip', 'wb').write(b)
)");
    // Cut within the header of its second entry.
    WriteFile(scratch.In + "/cut.rar",
              ReadFile(Fixtures + "read_format_rar5_hardlink.rar").substr(0, 80));
    const std::string first = rar4 + "1.rar";
    const struct {
        std::vector<std::string> Volumes;
        // The line starts with the first volume's name, which stands for the set, even when
        // another volume is at fault; that one is named after it.
        std::string Line;
    } rows[] = {
        {{first, "gone.part2.rar", rar4 + "3.rar"},
         first + ": gone.part2.rar cannot be read: No such file or directory; nothing extracted"},
        {{first, rar4 + "2.rar", "cut.part3.rar"},
         first + ": Truncated RAR file data; nothing extracted"},
        {{first, rar4 + "3.rar"}, first + ": File CRC error; nothing extracted"},
        {damaged, damaged.front() + ": Checksum error: CRC32; nothing extracted"},
        {{"noise.rar"}, "noise.rar: Unrecognized archive format; nothing extracted"},
        // Volumes named in Latin-1 are shown as the desktop shows them.
        {{"caf\xE9.rar"}, "café.rar: Unrecognized archive format; nothing extracted"},
        {{first, "caf\xE9.part2.rar"},
         first + ": café.part2.rar cannot be read: No such file or directory; nothing extracted"},
        {{"crc.zip"}, "crc.zip: ZIP bad CRC: 0xf681a314 should be 0xffb11f17; nothing extracted"},
        {{first, "fifo.rar"},
         first + ": fifo.rar cannot be read: it is not a regular file; nothing extracted"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Line);
        const TExtractResult result = ExtractSet(scratch.Request(row.Volumes));
        EXPECT_EQ(result.Outcome, TExtractOutcome::Failed);
        EXPECT_EQ(Lines(result), std::vector<std::string>{row.Line});
        // No folder is named when none was put in place, so a caller cannot take a failed
        // extraction's folder for a real one.
        EXPECT_EQ(result.Target, "");
        EXPECT_EQ(scratch.InParent(), std::vector<std::string>{});
    }
    // A RAR 5 volume cut within a header is read up to the cut, which libarchive takes for its
    // end; the cut header is no sign of encryption.
    const TExtractResult cut = ExtractSet(scratch.Request({"cut.rar"}));
    EXPECT_EQ(cut.Outcome, TExtractOutcome::Extracted);
    EXPECT_EQ(cut.Written, std::vector<std::string>{"file.txt"});
}

// While it lives, a rename that must not replace fails as on a file system that cannot do it.
struct TNoRenameNoReplace {
    // As a member it is built before the constructor's body replaces the call, so it meets the
    // table as it was.
    TFileCallsGuard Restore;
    TNoRenameNoReplace() {
        FileCalls.Rename = [](const char* from, const char* to, unsigned flags) {
            if (flags != 0) {
                // The error renameat2 gives when the file system does not know the flag, which is
                // what should send the extraction to its other way of taking a name.
                errno = EINVAL;
                return -1;
            }
            // Goes to the system's own table: FileCalls.Rename is this very function by now and
            // would call itself without end.
            return SystemFileCalls.Rename(from, to, 0);
        };
    }
};

// Both ways of claiming a name must behave alike, so the same steps run twice: with a rename that
// refuses to replace, and with that rename failing.
TEST(Extract, TakesTheFirstFreeNameAndLeavesWhatHadItAlone) {
    for (const bool noReplace : {true, false}) {
        SCOPED_TRACE(noReplace ? "renameat2 without replacing" : "a folder made first");
        // An optional, so that the replacement is in force for the second pass alone and ends with
        // it.
        std::optional<TNoRenameNoReplace> fallback;
        if (!noReplace)
            fallback.emplace();
        TScratch scratch;
        Python(scratch.In, TarPrelude + "Tar('a.tar')\nEnd()");
        WriteFile(scratch.Parent + "/movie", "a file");
        TExtractResult result = ExtractSet(scratch.Request({"a.tar"}));
        EXPECT_EQ(result.Outcome, TExtractOutcome::Extracted);
        EXPECT_EQ(result.Target, scratch.Parent + "/movie (2)");
        std::filesystem::create_directory(scratch.Parent + "/movie (3)");
        // The link points to nothing, so a check that follows links would take the name for free.
        // It counts as taken, and the next folder is number 5.
        std::filesystem::create_symlink("nowhere", scratch.Parent + "/movie (4)");
        result = ExtractSet(scratch.Request({"a.tar"}));
        EXPECT_EQ(result.Target, scratch.Parent + "/movie (5)");
        const std::string file = " " + Octal(0644 & ~Umask()) + " ";
        EXPECT_EQ(Joined(Listing(scratch.Parent)),
                  Joined({"movie" + file + "6 " + Crc32Hex("a file"), "movie (2)/",
                          "movie (2)/ok.txt" + file + "2 " + Crc32Hex("ok"), "movie (3)/",
                          "movie (4) -> nowhere", "movie (5)/",
                          "movie (5)/ok.txt" + file + "2 " + Crc32Hex("ok")}));
        // A name too long for another number is cut before it.
        TExtractRequest request = scratch.Request({"a.tar"});
        // The first extraction can use all 255 bytes. The second needs 4 for " (2)", so the name
        // is cut to 251 letters to stay at 255.
        request.Name = std::string(255, 'm');
        EXPECT_EQ(ExtractSet(request).Target, scratch.Parent + "/" + std::string(255, 'm'));
        EXPECT_EQ(ExtractSet(request).Target,
                  scratch.Parent + "/" + std::string(251, 'm') + " (2)");
    }
}

// While it lives, a rename fails with Error, or only a rename that must not replace does.
struct TFailingRename {
    static inline int Error = 0;
    // When false, renames of both kinds fail with Error. When true, the one that must not replace
    // fails with EINVAL, and a plain one fails with Error, or is carried out when Error is 0.
    static inline bool OnlyNoReplace = false;
    TFileCallsGuard Restore;
    TFailingRename() {
        FileCalls.Rename = [](const char* from, const char* to, unsigned flags) {
            if (flags != 0 || !OnlyNoReplace) {
                // EINVAL belongs to the pretended file system that lacks the flag and should lead
                // to the second way; Error is the failure that the test wants reported.
                errno = flags != 0 && OnlyNoReplace ? EINVAL : Error;
                return -1;
            }
            errno = Error;
            return Error == 0 ? SystemFileCalls.Rename(from, to, 0) : -1;
        };
    }
};

TEST(Extract, LeavesNothingWhenItsFolderCannotBePutInPlace) {
    TScratch scratch;
    Python(scratch.In, TarPrelude + "Tar('a.tar')\nEnd()");
    const TFailingRename failing;
    for (const bool onlyNoReplace : {false, true}) {
        SCOPED_TRACE(onlyNoReplace ? "the rename after a folder was made first" : "renameat2");
        TFailingRename::Error = EIO;
        // In the second pass the extraction has already made a folder under the final name when
        // the rename fails, so that folder has to go as well as the temporary one.
        TFailingRename::OnlyNoReplace = onlyNoReplace;
        const TExtractResult result = ExtractSet(scratch.Request({"a.tar"}));
        EXPECT_EQ(result.Outcome, TExtractOutcome::Failed);
        // The line is the same both times: the EINVAL that led to the second way must not hide the
        // Input/output error that ended it.
        EXPECT_EQ(Lines(result), std::vector<std::string>{"movie: cannot make a folder in " +
                                                          scratch.Parent + ": Input/output error"});
        EXPECT_EQ(result.Target, "");
        EXPECT_EQ(scratch.InParent(), std::vector<std::string>{});
    }
}

// The eight volumes of the RAR 5 fixture with two large files, extracted into scratch.
TExtractRequest Rar5Request(const TScratch& scratch) {
    std::vector<std::string> volumes;
    for (int part = 1; part <= 8; ++part)
        volumes.push_back("read_format_rar5_multiarchive.part0" + std::to_string(part) + ".rar");
    TExtractRequest request = scratch.Request(volumes);
    request.Folder = Fixtures;
    return request;
}

// How many times the extraction of request asks whether to stop, when it is not stopped.
int PollsOf(TExtractRequest request, const TScratch& scratch) {
    // The request is a copy, so the callback set here does not reach the caller's. The tests use
    // the count to pick a moment in a later run, which relies on the same request asking equally
    // often each time.
    int polls = 0;
    // Counts the question and answers no, since the count is above zero from the first call on.
    request.Stopped = [&] { return ++polls < 0; };
    EXPECT_EQ(ExtractSet(request).Outcome, TExtractOutcome::Extracted);
    std::filesystem::remove_all(scratch.Parent + "/movie");
    return polls;
}

TEST(Extract, StopsWhenAskedBetweenBuffersAndLeavesNothing) {
    TScratch scratch;
    TExtractRequest request = Rar5Request(scratch);
    const int polls = PollsOf(request, scratch);
    // Two entries, so most of the questions come between the buffers of their data.
    EXPECT_GT(polls, 10);
    // The first question, the second, one midway and the last. At the last one the data has been
    // read, but the folder must still be given up.
    for (const int stop : {1, 2, polls / 2, polls}) {
        SCOPED_TRACE(stop);
        int asked = 0;
        // True at one question only, so the comparison of asked with stop shows that nothing more
        // was asked after the yes.
        request.Stopped = [&] { return ++asked == stop; };
        std::vector<std::pair<std::uint64_t, std::uint64_t>> progress;
        request.Progress = [&](std::uint64_t done, std::uint64_t total) {
            progress.emplace_back(done, total);
        };
        const TExtractResult result = ExtractSet(request);
        EXPECT_EQ(result.Outcome, TExtractOutcome::Stopped);
        EXPECT_EQ(asked, stop);
        EXPECT_EQ(result.Target, "");
        EXPECT_EQ(Lines(result), std::vector<std::string>{});
        EXPECT_EQ(scratch.InParent(), std::vector<std::string>{});
        ASSERT_FALSE(progress.empty());
        // Even a stopped extraction closes its progress with both numbers equal, so a display is
        // not left partway.
        EXPECT_EQ(progress.back().first, progress.back().second);
    }
}

TEST(Extract, ReportsProgressAsTheVolumesAreRead) {
    TScratch scratch;
    TExtractRequest request = Rar5Request(scratch);
    const int polls = PollsOf(request, scratch);
    // Halfway, the steady clock is let pass the 50 ms after which progress is due, whatever the
    // machine's speed.
    int asked = 0;
    request.Stopped = [&] {
        // Waits 51 ms, just over the interval, inside the callback. One report therefore falls due
        // here, and the test expects no others before the last.
        if (++asked == polls / 2)
            for (const auto now = std::chrono::steady_clock::now();
                 std::chrono::steady_clock::now() - now < std::chrono::milliseconds(51);)
                sched_yield();
        return false;
    };
    std::vector<std::pair<std::uint64_t, std::uint64_t>> progress;
    request.Progress = [&](std::uint64_t done, std::uint64_t total) {
        progress.emplace_back(done, total);
    };
    const TExtractResult result = ExtractSet(request);
    EXPECT_EQ(result.Outcome, TExtractOutcome::Extracted);
    // One report from the halfway wait and one at the end.
    ASSERT_EQ(progress.size(), 2u);
    // Halfway through the volumes, half the bytes are still to come.
    EXPECT_GT(progress.front().first, 0u);
    // The total is an estimate while volumes remain, so the limits are wide: for 510280 bytes at
    // least 127570 must still be to come, and the total may be at most 1020560.
    EXPECT_GT(progress.front().second, progress.front().first + result.Bytes / 4);
    EXPECT_LE(progress.front().second, 2 * result.Bytes);
    EXPECT_EQ(progress.back(), std::make_pair(result.Bytes, result.Bytes));
}

TEST(Extract, FailsWhenAFolderItMadeCannotBeEntered) {
    TScratch scratch;
    // The archive has no entry for d, so the extraction has to make that folder itself in order to
    // write d/x.
    Python(scratch.In, R"(import io, tarfile
t = tarfile.open('a.tar', 'w')
i = tarfile.TarInfo('d/x')
t.addfile(i, io.BytesIO())
t.close()
)");
    // Out of descriptors when d is entered: the extraction holds its parent folder, its temporary
    // folder, the volume and a copy of the temporary folder then, so a fifth is one too many.
    const std::string result = RunInChild([&] {
        // The fifth free descriptor number, below which there are four.
        int free[5];
        // dup takes the lowest free number each time, so the fifth result tells where four free
        // ones end, even with gaps. With 0 to 2 open it gives 3 to 7, and a limit of 7 leaves 3 to
        // 6.
        for (int& number : free)
            number = dup(0);
        // They served just to find the numbers and must be free again before the extraction
        // starts.
        for (const int number : free)
            close(number);
        const rlimit limit{static_cast<rlim_t>(free[4]), static_cast<rlim_t>(free[4])};
        setrlimit(RLIMIT_NOFILE, &limit);
        const TExtractResult extracted = ExtractSet(scratch.Request({"a.tar"}));
        // What the child found comes back as text, so the outcome is sent as its number, followed
        // by the lines.
        return std::to_string(static_cast<int>(extracted.Outcome)) + " " + Joined(Lines(extracted));
    });
    EXPECT_EQ(result, std::to_string(static_cast<int>(TExtractOutcome::Failed)) +
                          " a.tar: cannot write 'd/x': Too many open files; nothing extracted\n");
    EXPECT_EQ(scratch.InParent(), std::vector<std::string>{});
}

TEST(Extract, SaysWhenItsParentTakesNoFolder) {
    TScratch scratch;
    Python(scratch.In, TarPrelude + "Tar('a.tar')\nEnd()");
    WriteFile(scratch.Root / "file", "");
    std::filesystem::create_directories(scratch.Root / "locked");
    // Without write permission the folder can be entered and read, but nothing can be made in it.
    chmod((scratch.Root / "locked").c_str(), 0555);
    struct {
        std::string Parent;
        std::string Line;
    } rows[] = {
        {scratch.Root / "file",
         "movie: cannot make a folder in " + (scratch.Root / "file") + ": Not a directory"},
        {scratch.Root / "none", "movie: cannot make a folder in " + (scratch.Root / "none") +
                                    ": No such file or directory"},
        // Root may write anywhere.
        {geteuid() == 0 ? "" : scratch.Root / "locked",
         "movie: cannot make a folder in " + (scratch.Root / "locked") + ": Permission denied"},
    };
    for (const auto& row : rows) {
        // An empty Parent marks the row that does not apply when the tests run as root.
        if (row.Parent.empty())
            continue;
        SCOPED_TRACE(row.Parent);
        TExtractRequest request = scratch.Request({"a.tar"});
        request.Parent = row.Parent;
        const TExtractResult result = ExtractSet(request);
        EXPECT_EQ(result.Outcome, TExtractOutcome::Failed);
        EXPECT_EQ(Lines(result), std::vector<std::string>{row.Line});
        EXPECT_EQ(result.Target, "");
    }
    chmod((scratch.Root / "locked").c_str(), 0755);
}

TEST(Extract, RunsNoProgramForAFormatItCannotReadItself) {
    TScratch scratch;
    // Programs that libarchive would run for lzop and lrzip data, had it no library for them.
    const std::string bin = scratch.Root / "bin";
    std::filesystem::create_directories(bin);
    for (const std::string program : {"lzop", "lrzip", "grzip"}) {
        WriteFile(bin + "/" + program, "#!/bin/sh\ntouch '" + (scratch.Root / "ran") + "'\ncat\n");
        chmod((bin + "/" + program).c_str(), 0755);
    }
    // The length is given because the signature has a zero byte in the middle, at which a plain
    // literal would end.
    WriteFile(scratch.In + "/x.tar.lzo",
              std::string("\x89LZO\0\r\n\x1A\n", 9) + RandomBytes(200, 1));
    WriteFile(scratch.In + "/x.tar.lrz", "LRZI" + std::string(20, '\0') + RandomBytes(200, 2));
    WriteFile(scratch.In + "/x.tar.grz", "GRZipII\0\x02\x04:)" + RandomBytes(200, 3));
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (bin + ":" + path).c_str(), 1);
    for (const std::string volume : {"x.tar.lzo", "x.tar.lrz", "x.tar.grz"}) {
        SCOPED_TRACE(volume);
        const TExtractResult result = ExtractSet(scratch.Request({volume}));
        EXPECT_EQ(result.Outcome, TExtractOutcome::Failed);
        EXPECT_FALSE(FileExists(scratch.Root / "ran"));
    }
    // The checks in the loop are EXPECTs, which do not leave the test, so the old path is put back
    // even when one fails.
    setenv("PATH", path.c_str(), 1);
}

// Stopping makes the extraction remove all it has written. The depth tries a removal that goes
// down folder by folder, and the planted link tries whether it deletes what lies behind a link
// instead of the link itself.
TEST(Extract, UndoesADeepTreeWithoutFollowingALinkPutInIt) {
    TScratch scratch;
    // 300 folders one in another, and a link that the archive may make.
    std::string deep;
    for (int i = 0; i < 300; ++i)
        deep += "d/";
    // The file sub/y comes last, so its presence tells the callback below that the deep folders
    // and the link are already there.
    Python(scratch.In, TarPrelude + "Tar('a.tar')\nadd('" + deep + "x', b'x')\nsymlink('" + deep +
                           "l', 'x')\nfolder('sub')\nadd('sub/y', b'y')\nEnd()");
    std::filesystem::create_directories(scratch.Root / "victim/folder");
    WriteFile(scratch.Root / "victim/folder/keep", "keep");
    const std::vector<std::string> before = scratch.Outside();
    TExtractRequest request = scratch.Request({"a.tar"});
    // At the end, a link to a folder outside is put in the tree, as another program could.
    request.Stopped = [&] {
        // While the extraction runs, its temporary folder is the one thing in the parent. Taking
        // the first name relies on that folder being made before the first question is asked.
        const std::vector<std::string> names = scratch.InParent();
        const std::string tree = scratch.Parent + "/" + names.front();
        if (!FileExists(tree + "/sub/y"))
            return false;
        std::filesystem::create_directory_symlink(scratch.Root / "victim", tree + "/sub/out");
        return true;
    };
    EXPECT_EQ(ExtractSet(request).Outcome, TExtractOutcome::Stopped);
    EXPECT_EQ(scratch.InParent(), std::vector<std::string>{});
    // The file victim/folder/keep is in this listing, so it would be missing here had the removal
    // gone through the link.
    EXPECT_EQ(Joined(scratch.Outside()), Joined(before));
}

} // namespace
