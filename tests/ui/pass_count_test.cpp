/*
 * Checks ReadPassCount against a shared table of texts and expected values; a failing entry does
 * not stop the rest.
 */
#include <gtest/gtest.h>

#include "ui/pass_count.h"
#include "support/pass_count_cases.h"

namespace purgix {
namespace {

TEST(PassCountReading, EveryCaseOfTheTable) {
    for (const test::PassCountCase& c : test::PassCountCases())
        EXPECT_EQ(ReadPassCount(c.text), c.value) << '"' << c.text << '"';
}

}  // namespace
}  // namespace purgix
