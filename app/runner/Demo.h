// The self-playing demo: the city level, a garage pick, a call accepted, the site reached and its fires put
// out until the job pays, with a readable timeline on standard error.
#pragma once

namespace app {

class HeadlessRunner;

// Returns 0 once a job has paid, 1 when five minutes of game time (or the run's time limit) ran out.
int run_demo(HeadlessRunner& runner);

// Plays story mission `mission` (1..6) from the garage to its complete panel and back to driving. Returns 0
// once it is won, 1 when it failed or five minutes of game time ran out.
int run_mission_demo(HeadlessRunner& runner, int mission);

} // namespace app
