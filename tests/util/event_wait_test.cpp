/*
 * Checks that PumpUntil handles Qt events while it waits, so a 5 ms timer ends a 2 s wait early,
 * and that an unmet condition returns false only after the full time.
 */
#include "util/EventWait.h"

#include <QTimer>
#include <gtest/gtest.h>

using namespace std::chrono;

TEST(PumpUntil, SeesAPostedEventLongBeforeItsDeadlineAndTimesOutOtherwise)
{
    bool fired = false;
    QTimer::singleShot(5, [&] { fired = true; });
    auto start = SteadyClock::now();
    EXPECT_TRUE(PumpUntil([&] { return fired; }, milliseconds(2000)));
    EXPECT_LT(SteadyClock::now() - start, milliseconds(500));

    start = SteadyClock::now();
    EXPECT_FALSE(PumpUntil([] { return false; }, microseconds(2500)));
    auto waited = SteadyClock::now() - start;
    EXPECT_GE(waited, microseconds(2500));
}
