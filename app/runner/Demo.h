// The self-playing demo: the city level, a garage pick, a call accepted, the site reached and its fires put
// out until the job pays, with a readable timeline on standard error.
#pragma once

namespace app {

class HeadlessRunner;

// Returns 0 once a job has paid, 1 when five minutes of game time (or the run's time limit) ran out.
int run_demo(HeadlessRunner& runner);

} // namespace app
