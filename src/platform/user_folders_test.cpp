/*
 * A table test of readerStateFolder. The environments cover the XDG preference, the HOME fallback,
 * relative and empty values, names that only share a prefix, an empty list and a repeated HOME.
 */
#include "platform/user_folders.h"

#include <gtest/gtest.h>

namespace rtaf {
namespace {

TEST(UserFoldersTest, StateFolderFromTheEnvironment) {
    using Path = std::optional<std::filesystem::path>;
    const struct {
        Environment environment;
        Path folder;
    } cases[] = {
        {{"HOME=/home/ida", "XDG_STATE_HOME=/var/state"}, "/var/state/rtaf"},
        {{"HOME=/home/ida"}, "/home/ida/.local/state/rtaf"},
        {{"XDG_STATE_HOME=state", "HOME=/home/ida"}, "/home/ida/.local/state/rtaf"},
        {{"XDG_STATE_HOME=", "HOME=/home/ida"}, "/home/ida/.local/state/rtaf"},
        {{"XDG_STATE_HOMEX=/x", "HOMEY=/y"}, {}},
        {{"HOME=ida"}, {}},
        {{"HOME="}, {}},
        {{}, {}},
        {{"HOME=/first", "HOME=/second"}, "/first/.local/state/rtaf"},
    };
    // PrintToString adds the entries of the failing environment to the message, since the expected
    // folder alone does not show which case failed.
    for (const auto& c : cases) {
        EXPECT_EQ(readerStateFolder(c.environment), c.folder)
            << ::testing::PrintToString(c.environment);
    }
}

}  // namespace
}  // namespace rtaf
