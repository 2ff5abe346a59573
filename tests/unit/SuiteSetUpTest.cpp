/*
 * Checks that test::SuiteSetUp remembers a failed build and fails every later Check() fatally. The
 * failed build may be a thrown exception, a fatal assertion or a non-fatal failure. A later clean
 * Run lets Check pass again.
 */
#include "tests/support/SuiteSetUp.h"

#include <functional>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <stdexcept>

namespace quorrel {
namespace {

TEST(SuiteSetUp, AFailedBuildFailsEveryCheck) {
    const struct {
        const char* name;
        std::function<void()> build;
        const char* message;
    } cases[] = {
        {"Exception", [] { throw std::runtime_error("no index"); }, "exception: no index"},
        {"FailedAssertion", [] { ASSERT_EQ(1, 2) << "wrong sum"; }, "wrong sum"},
        {"NonFatalFailure", [] { ADD_FAILURE() << "half built"; }, "half built"},
    };
    // EXPECT_FATAL_FAILURE's statement may name no local variable.
    static test::SuiteSetUp setUp;
    // Check is called twice per case. The first call must report the build's own message and the
    // second the general set-up message, so the failure is not consumed by the first check.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setUp.Run(c.build);
        EXPECT_FATAL_FAILURE(setUp.Check(), c.message);
        EXPECT_FATAL_FAILURE(setUp.Check(), "the set-up of the suite failed");
    }
    // A clean build replaces the recorded failure, so one failed suite does not fail the next.
    setUp.Run([] {});
    EXPECT_NO_FATAL_FAILURE(setUp.Check());
}

} // namespace
} // namespace quorrel
