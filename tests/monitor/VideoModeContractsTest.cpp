/*
 * Holds a single empty test, so building it shows no more than that the included monitor headers
 * compile.
 */
#include "monitor/VfwVideoMode.h"
#include "monitor/VideoModeLock.h"

#include <gtest/gtest.h>

TEST(VideoModeContracts, Placeholder) {}
