#include <gtest/gtest.h>

#include "pass_count_cases.h"
#include "ui/pass_count.h"

namespace purgix {
namespace {

TEST(PassCountReading, EveryCaseOfTheTable) {
    for (const test::PassCountCase& c : test::PassCountCases())
        EXPECT_EQ(ReadPassCount(c.text), c.value) << '"' << c.text << '"';
}

}  // namespace
}  // namespace purgix
