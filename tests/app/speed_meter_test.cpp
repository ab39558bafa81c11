#include "app/speed_meter.h"

#include <gtest/gtest.h>

namespace {

TEST(SpeedMeter, MeasuresEachHalfSecondAndKeepsTheLastValue) {
    SpeedMeter m;
    m.restart(1000, 0);
    EXPECT_EQ(m.fps(), 0);
    EXPECT_EQ(m.speed_percent(), 100);  // before the first measurement
    m.update(1000 + 499999999, 29);      // not half a second yet
    EXPECT_EQ(m.fps(), 0);
    m.update(1000 + 500000000, 30);
    EXPECT_DOUBLE_EQ(m.fps(), 60);
    EXPECT_NEAR(m.speed_percent(), 100.456, 0.001);
    m.update(1000 + 700000000, 90);  // a new window started at the measurement
    EXPECT_DOUBLE_EQ(m.fps(), 60);
    m.update(1000 + 1000000000, 45);
    EXPECT_DOUBLE_EQ(m.fps(), 30);

    // A restart (a power-on point) counts from its own frame count.
    m.restart(5000000000, 0);
    m.update(6000000000, 120);
    EXPECT_DOUBLE_EQ(m.fps(), 120);
}

}  // namespace
