// The self-playing demo: the city level, a garage pick, a call accepted, the site reached and its fires put
// out until the job pays, with a readable timeline on standard error.
#pragma once

#include "app/runner/CommandLine.h"

namespace app {

class HeadlessRunner;

// Call mode: returns 0 once a job has paid, its result panel has closed and its site is relit; 1 when five
// minutes of game time (or the run's time limit) ran out. Loop mode takes calls until the time limit and
// returns 0 when at least one job paid. Mission mode plays run_mission_demo.
int run_demo(HeadlessRunner& runner, const DemoMode& mode);

// Plays story mission `mission` (1..6) from the garage to its complete panel and back to driving. Returns 0
// once it is won, 1 when it failed or five minutes of game time ran out.
int run_mission_demo(HeadlessRunner& runner, int mission);

} // namespace app
