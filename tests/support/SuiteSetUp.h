#pragma once

// What a GoogleTest suite builds once for all its tests, in SetUpTestSuite. When that fails,
// GoogleTest marks every test of the suite as skipped and CTest counts a skipped test as no failure,
// so a broken fixture would leave the run green. Built through SuiteSetUp, the failure is kept
// instead and every test of the suite fails with it:
//
//   static void SetUpTestSuite() { setUp_.Run([] { ... }); }
//   void SetUp() override { ASSERT_NO_FATAL_FAILURE(setUp_.Check()); ... }
//
// Header only: it needs GoogleTest, which the window's tests do not use.

#include <exception>
#include <functional>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <string>

namespace quorrel::test {

class SuiteSetUp {
public:
    // Runs build; an exception it throws and a failure it reports are kept, not handed to GoogleTest.
    void Run(const std::function<void()>& build) {
        failure_.clear();
        testing::TestPartResultArray results;
        {
            const testing::ScopedFakeTestPartResultReporter reporter(
                testing::ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS, &results);
            try {
                build();
            } catch (const std::exception& error) {
                Add(std::string("exception: ") + error.what());
            } catch (...) {
                Add("an exception of an unknown type");
            }
        }
        for (int i = 0; i < results.size(); ++i) {
            const testing::TestPartResult& result = results.GetTestPartResult(i);
            if (result.failed())
                Add(std::string(result.file_name() != nullptr ? result.file_name() : "") + ":" +
                    std::to_string(result.line_number()) + ": " + result.message());
        }
    }

    // A fatal failure of the calling test, naming what went wrong, when the build failed.
    void Check() const {
        if (!failure_.empty())
            GTEST_FAIL() << "the set-up of the suite failed:\n" << failure_;
    }

private:
    void Add(const std::string& text) { failure_ += text + "\n"; }

    std::string failure_;
};

} // namespace quorrel::test
