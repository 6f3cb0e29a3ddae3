/*
 * Runs the program without a switch and expects exit code 255.
 */
#include <gtest/gtest.h>

#include "sim/sim_machine.h"

TEST(Smoke, SimMachineRunsTheProgram) {
    platform::sim::SimMachine sim;
    EXPECT_EQ(sim.run("\"C:\\WINDOWS\\Mireval 2.scr\""), 255);
}
