#include "decoding/unpack/EntryPaths.h"
#include "decoding/unpack/Extract.h"

#include <gtest/gtest.h>

namespace {

TEST(EntryPaths, GivesTheComponentsOfAPathInsideTheFolderOrWhyItIsRefused) {
    const std::string longName(300, 'n');
    const struct {
        std::string Path;
        std::string Result; // the components joined by "/", or "refused: <reason>"
        std::vector<std::string> Notes;
    } rows[] = {
        {"a/b/c.txt", "a/b/c.txt", {}},
        {"a/./b//c/", "a/b/c", {}},
        {"./a", "a", {}},
        {"/etc/x", "refused: is an absolute path", {}},
        {"//x", "refused: is an absolute path", {}},
        {"../x", "refused: leaves the folder", {}},
        {"a/../../x", "refused: leaves the folder", {}},
        {"a/..", "refused: leaves the folder", {}},
        {"", "refused: has no name", {}},
        {"./", "refused: has no name", {}},
        {"././/.", "refused: has no name", {}},
        {"...x/..y", "...x/..y", {}},
        {"x /y.",
         "x/y",
         {"the name 'x ' cannot be a file's; extracted as x",
          "the name 'y.' cannot be a file's; extracted as y"}},
        {"a/.../b", "a/_/b", {"the name '...' cannot be a file's; extracted as _"}},
        {"a/ . /b", "a/_/b", {"the name ' . ' cannot be a file's; extracted as _"}},
        {std::string("n\0l", 3),
         "n-l",
         {"the name 'n\xEF\xBF\xBDl' cannot be a file's; extracted as n-l"}},
        {"caf\xE9/x", "caf\xE9/x", {}},
        {"d/" + longName + ".txt",
         "d/" + std::string(251, 'n') + ".txt",
         {"the name '" + std::string(64, 'n') + "…' is too long for a file; extracted as " +
          std::string(251, 'n') + ".txt"}},
        {"\\..\\x", "\\..\\x", {}},
    };
    for (const auto& row : rows) {
        std::string reason;
        std::vector<std::string> notes;
        const auto parts = EntryComponents(row.Path, reason, &notes);
        std::string result = "refused: " + reason;
        if (parts) {
            result.clear();
            for (const std::string& part : *parts)
                result += (result.empty() ? "" : "/") + part;
        }
        EXPECT_EQ(result, row.Result) << row.Path;
        EXPECT_EQ(notes, row.Notes) << row.Path;
        // Without a place for notes the components are the same.
        std::string again;
        EXPECT_EQ(EntryComponents(row.Path, again), parts) << row.Path;
    }
}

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
    for (const auto& row : rows)
        EXPECT_EQ(LinkStaysInside(row.Target), row.Inside) << row.Target;
}

} // namespace
