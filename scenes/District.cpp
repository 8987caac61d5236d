// Reading the districts and keeping track of which one is being built or played.
#include "scenes/District.h"

#include "engine/core/Log.h"
#include "engine/data/DataFile.h"
#include "scenes/Content.h"

#include <cmath>

namespace scenes {

namespace {

// Written only by set_current_district(), which keeps it within 0 to kDistrictCount - 1.
int current = 0;

engine::Color colour(const engine::data::Node& n) {
    std::vector<float> v = n.number_list();
    if (v.size() != 3) n.fail("a colour is [r, g, b]");
    return {v[0], v[1], v[2], 1.0f};
}

} // namespace

// Turns the heading into a ground vector (yaw 0 is +z), applies the plan and reads the yaw back.
// Adding a fixed angle would not work for mirrors: with a = -1 and d = 1, yaw 0 stays as it is
// while yaw 90 comes to face -x.
float Plan::yaw(float degrees) const {
    const float r = glm::radians(degrees);
    const engine::Vec3 d = apply(engine::Vec3(std::sin(r), 0.0f, std::cos(r)));
    return engine::yaw_of(d);
}

std::vector<DistrictStyle> read_districts(const engine::data::Node& root) {
    root.only({"districts"});
    std::vector<DistrictStyle> out;
    for (const engine::data::Node& n : root["districts"].items()) {
        n.only({"name", "plan", "sun", "sky", "feature", "diamond_offset", "refuel", "start", "opens"});
        DistrictStyle d;
        d.name = n.string("name");
        std::vector<float> m = n["plan"].number_list();
        if (m.size() != 4) n["plan"].fail("a plan is [a, b, c, d]");
        d.plan = {int(m[0]), int(m[1]), int(m[2]), int(m[3])};
        // Only turns and mirrors of the grid keep its streets on its streets.
        const int det = d.plan.a * d.plan.d - d.plan.b * d.plan.c;
        // One entry per row is not enough, as both rows could use the same axis: [1, 0, 1, 0] has
        // determinant 0 and fails, while the quarter turn [0, 1, -1, 0] has 1 and passes.
        // Plan::inverse() relies on this, since a transpose undoes only such plans.
        if ((det != 1 && det != -1) || std::abs(d.plan.a) + std::abs(d.plan.b) != 1 ||
            std::abs(d.plan.c) + std::abs(d.plan.d) != 1)
            n["plan"].fail("the plan must turn or mirror the grid (entries -1, 0, 1, one per row)");
        const engine::data::Node sun = n["sun"];
        sun.only({"pitch", "yaw", "colour", "intensity"});
        d.sun_pitch = sun.number("pitch");
        d.sun_yaw = sun.number("yaw");
        d.sun_colour = colour(sun["colour"]);
        d.sun_intensity = sun.number("intensity");
        d.sky = colour(n["sky"]);
        d.feature = n.string("feature");
        if (d.feature != "harbour" && d.feature != "dusk" && d.feature != "tanks" && d.feature != "hills" &&
            d.feature != "airport")
            n["feature"].fail("no feature \"" + d.feature + "\" (harbour, dusk, tanks, hills, airport)");
        // Reduces the offset to the choice between two alternating sets of streets: 3 gives 1.
        d.diamond_offset = n.integer("diamond_offset", 0) % 2;
        d.refuel = n.vec3("refuel");
        std::vector<float> start = n["start"].number_list();
        if (start.size() != 2) n["start"].fail("a start is [x, z]");
        d.start_x = start[0];
        d.start_z = start[1];
        d.opens = n.string("opens", "");
        out.push_back(d);
    }
    // Guarantees that district() finds an entry for every level, and that out[0] exists for the
    // next check.
    if (out.size() != kDistrictCount)
        root["districts"].fail("the level list has " + std::to_string(kDistrictCount) + " districts");
    if (!out[0].plan.identity()) root["districts"].at(0)["plan"].fail("Harbour City keeps the grid as it is");
    return out;
}

const DistrictStyle& district(int level) {
    // The fallback for levels outside the list, built once and without reading the content.
    static const DistrictStyle harbour = [] {
        DistrictStyle d;
        d.name = "Harbour City";
        d.feature = "harbour";
        d.refuel = {-37, 0, 20};
        return d;
    }();
    // Level 0 comes from the data like 1 to 4; only a level such as -1 or 5 gets the fallback.
    if (level <= 0 || level >= kDistrictCount) return level == 0 ? content().districts.at(0) : harbour;
    return content().districts.at(static_cast<std::size_t>(level));
}

int current_district() {
    return current;
}

// A level outside the list selects level 0.
void set_current_district(int level) {
    current = level >= 0 && level < kDistrictCount ? level : 0;
}

} // namespace scenes
