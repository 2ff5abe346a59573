/*
 * Checks that CauseOfError folds errno values into the few FailureCause groups a user can act on,
 * with unlisted codes and 0 falling to Other. It also checks that SystemFailure records the file
 * and the system's message for the error, and that an error of 0 gives an empty message.
 */
#include "base/Failure.h"

#include <cerrno>
#include <gtest/gtest.h>

namespace quorrel {
namespace {

TEST(Failure, SystemErrorsFallIntoTheCausesAUserCanActOn) {
    const struct {
        int error;
        FailureCause cause;
    } cases[] = {
        {ENOSPC, FailureCause::NoSpace},
        {EDQUOT, FailureCause::NoSpace},
        {EFBIG, FailureCause::NoSpace},
        {EACCES, FailureCause::NoPermission},
        {EPERM, FailureCause::NoPermission},
        {EROFS, FailureCause::NoPermission},
        {ENOENT, FailureCause::NotFound},
        {ENOTDIR, FailureCause::NotFound},
        {EBUSY, FailureCause::InUse},
        {ETXTBSY, FailureCause::InUse},
        {EISDIR, FailureCause::NotRegularFile},
        {EIO, FailureCause::Other},
        {0, FailureCause::Other},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CauseOfError(c.error), c.cause) << c.error;
    const FailureDetail full = SystemFailure("/tmp/out.csv", ENOSPC);
    EXPECT_EQ(full.file, "/tmp/out.csv");
    // Compared with the C library's English message for ENOSPC.
    EXPECT_EQ(full.systemText, "No space left on device");
    EXPECT_TRUE(SystemFailure("/tmp/out.csv", 0).systemText.empty());
}

} // namespace
} // namespace quorrel
