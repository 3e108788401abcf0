/*
 * Checks chooseBookFolder's order of preference and its error line over a scratch tree. The tree
 * holds full books with names in both cases, a folder with only the text file, an empty folder, a
 * folder whose title is a directory, and a path that does not exist. Each case gives the
 * candidates and then either the folder expected or the pieces the error must contain.
 */
#include "app/book_folder.h"

#include <gtest/gtest.h>

#include "scratch_folder.h"

namespace rtaf {
namespace {

using testing::ScratchFolder;

TEST(BookFolderTest, TheFirstFolderNamedOrFoundIsTakenAndAFolderNamedOnPurposeMustHoldTheBook) {
    ScratchFolder scratch;
    const auto make = [&](const std::string& name, std::vector<std::string> files) {
        std::filesystem::create_directories(scratch / name);
        for (const auto& file : files) scratch.write(name + "/" + file, "x");
        return scratch / name;
    };
    const auto a = make("a", {"taftxt.dat", "taftitle.ovl"});
    // Mixed-case names must still mark a book, since holdsBook matches the file names whatever
    // their case.
    const auto b = make("b", {"TAFTXT.DAT", "TaftItle.Ovl"});  // copied from a DOS disk
    const auto cwd = make("cwd", {"taftxt.dat", "taftitle.ovl", "tafhelp.txt"});
    const auto textOnly = make("text-only", {"taftxt.dat"});
    const auto empty = make("empty", {});
    make("title-is-a-folder", {"taftxt.dat"});
    // A directory named like the title file must not count, so a matching name alone is not
    // enough.
    std::filesystem::create_directory(scratch / "title-is-a-folder" / "taftitle.ovl");
    const auto missing = scratch / "missing";

    using Path = std::optional<std::filesystem::path>;
    // In "then the installed folders in order", missing and textOnly are passed over, so b is
    // taken ahead of a. In "nowhere", every folder tried and the --book DIR hint must appear,
    // because no folder was named on purpose.
    const struct Case {
        const char* name;
        Path option, environment;
        std::filesystem::path current;
        std::vector<std::filesystem::path> installed;
        Path chosen;
        std::vector<std::string> named;  // in the error, when nothing is chosen
    } cases[] = {
        {"--book first", a, b, cwd, {b}, a, {}},
        {"then RTAF_BOOK", {}, b, cwd, {a}, b, {}},
        {"then the current folder", {}, {}, cwd, {a}, cwd, {}},
        {"then the installed folders in order", {}, {}, empty, {missing, textOnly, b, a}, b, {}},
        {"--book without the book", textOnly, b, cwd, {a}, {}, {textOnly.string() + " (--book)"}},
        {"--book that does not exist", missing, {}, cwd, {a}, {}, {missing.string() + " (--book)"}},
        {"RTAF_BOOK without the book", {}, empty, cwd, {a}, {}, {empty.string() + " (RTAF_BOOK)"}},
        {"a title that is a folder", scratch / "title-is-a-folder", {}, cwd, {}, {}, {"(--book)"}},
        {"nowhere",
         {},
         {},
         empty,
         {missing, textOnly},
         {},
         {empty.string() + " (the current folder)", missing.string(), textOnly.string(),
          "--book DIR"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BookFolderChoice choice =
            chooseBookFolder({c.option, c.environment, c.current, c.installed});
        EXPECT_EQ(choice.folder, c.chosen);
        if (c.chosen) {
            EXPECT_EQ(choice.error, "");
            continue;
        }
        // rfind with position 0 returns 0 only when the error begins with the fixed prefix.
        EXPECT_EQ(
            choice.error.rfind("RTAF: cannot find the book (taftitle.ovl and taftxt.dat) in: ", 0),
            0u)
            << choice.error;
        for (const auto& part : c.named)
            EXPECT_NE(choice.error.find(part), std::string::npos) << choice.error;
        // Only the folders actually looked at are named.
        if (c.option || c.environment) {
            // The current folder (cwd or empty in these cases) must not appear, because a folder
            // named on purpose stops the search before it.
            EXPECT_EQ(choice.error.find(c.current.string()), std::string::npos);
        }
    }
}

}  // namespace
}  // namespace rtaf
