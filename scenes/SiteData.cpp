// Reading the job sites file.
#include "scenes/SiteData.h"

namespace scenes {

using engine::data::Node;

namespace {

// Turns the parsed sites file into a SiteData, reporting the first fault on the node that holds
// it. Each object's keys are checked before its fields are read, and both dispatchers' sites share
// this fire reader, so one set of rules covers their fires.
std::vector<FireSpot> read_fires(const Node& list) {
    std::vector<FireSpot> fires;
    if (list.size() == 0) list.fail("a site has at least one fire");
    for (const Node& n : list.items()) {
        n.only({"name", "at", "size"});
        FireSpot f;
        f.name = n.string("name");
        f.position = n.vec3("at");
        f.size = n.vec3("size");
        // Negating the whole test also rejects NaN, which a check for <= 0 would let through; a
        // size of (2, 0, 1) fails on y.
        if (!(f.size.x > 0.0f && f.size.y > 0.0f && f.size.z > 0.0f))
            n["size"].fail("each side should be above 0");
        fires.push_back(f);
    }
    return fires;
}

} // namespace

SiteData read_site_data(const Node& root) {
    root.only({"calls", "pallets", "second_dispatcher"});
    SiteData d;
    Node calls = root["calls"];
    if (calls.size() != 5)
        calls.fail("the first dispatcher has exactly 5 sites, FireMission_0 to FireMission_4");
    for (std::size_t i = 0; i < calls.size(); ++i) {
        Node n = calls.at(i);
        n.only({"centre", "approach", "fires"});
        JobSite site;
        // The index is the place in the list, so reordering the file renumbers the sites.
        site.index = static_cast<int>(i);
        site.centre = n.vec3("centre");
        site.approach = n.vec3("approach");
        site.fires = read_fires(n["fires"]);
        d.calls.push_back(site);
    }
    Node pallets = root["pallets"];
    pallets.only({"size", "at"});
    d.pallet_size = pallets.vec3("size");
    d.pallets = pallets["at"].vec3_list();
    // This list has no fixed length; an empty one leaves the vector empty.
    for (const Node& n : root["second_dispatcher"].items()) {
        n.only({"name", "centre", "seconds", "fires"});
        SecondSite site;
        site.name = n.string("name");
        site.centre = n.vec3("centre");
        site.seconds = n.integer("seconds");
        if (site.seconds <= 0) n["seconds"].fail("a countdown lasts at least a second");
        site.fires = read_fires(n["fires"]);
        d.second_dispatcher.push_back(site);
    }
    return d;
}

} // namespace scenes
