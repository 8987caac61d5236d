// Reading the vehicles file.
#include "scenes/VehicleData.h"

namespace scenes {

using engine::data::Node;

namespace {

// Turns the vehicles file's node tree into a VehicleData, reporting any bad value through fail on
// the node that holds it. The garage list is built first, because a showroom entry names a garage
// vehicle and is stored as an index into that list. Small helpers check the kind and the price for
// both lists' entries. An unknown kind ends in fail, which must throw, as no value is returned
// after it.
GarageVehicle read_kind(const Node& n) {
    const std::string k = n.string();
    if (k == "fire_engine") return GarageVehicle::FireEngine;
    if (k == "police") return GarageVehicle::Police;
    if (k == "ambulance") return GarageVehicle::Ambulance;
    if (k == "sports") return GarageVehicle::Sports;
    if (k == "rescue_van") return GarageVehicle::RescueVan;
    n.fail("no vehicle kind \"" + k + "\" (fire_engine, police, ambulance, sports, rescue_van)");
}

// Zero is accepted, so a vehicle can be free; garage and showroom entries share this check.
int read_price(const Node& n) {
    int p = n.integer("price");
    if (p < 0) n["price"].fail("a price is 0 or more");
    return p;
}

} // namespace

// Starts at index 1 to leave out the first vehicle, so five vehicles give four prices and element
// 0 belongs to garage[1]. An empty garage gives an empty list.
std::vector<int> VehicleData::garage_prices() const {
    std::vector<int> out;
    for (std::size_t i = 1; i < garage.size(); ++i)
        out.push_back(garage[i].price);
    return out;
}

VehicleData read_vehicle_data(const Node& root, const LookBook& looks) {
    root.only({"garage", "showroom"});
    VehicleData d;
    const auto& palette = looks.sections.at("palette");
    Node garage = root["garage"];
    if (garage.size() != 5) garage.fail("the garage holds exactly 5 vehicles (the roster's Car1 to Car5)");
    for (const Node& n : garage.items()) {
        n.only({"name", "kind", "paint", "price", "tuning"});
        GarageVehicleSpec v;
        v.name = n.string("name");
        v.kind = read_kind(n["kind"]);
        v.paint = n.string("paint");
        if (!palette.count(v.paint)) n["paint"].fail("no palette material \"" + v.paint + "\"");
        v.price = read_price(n);
        v.tuning = kit::VehicleTuning::read(n["tuning"]);
        d.garage.push_back(v);
    }
    Node showroom = root["showroom"];
    // One roster: showroom vehicle k is the garage's vehicle k, bought with either price.
    if (showroom.size() != garage.size())
        showroom.fail("the showroom shows the garage's " + std::to_string(garage.size()) +
                      " vehicles, in its order");
    for (const Node& n : showroom.items()) {
        n.only({"name", "price", "garage_vehicle", "van"});
        ShowroomSpec m;
        m.name = n.string("name");
        m.price = read_price(n);
        if (auto g = n.get("garage_vehicle")) {
            const std::string name = g->string();
            // The index, not the name, is kept. The loop runs to the end, so of two equal names
            // the later one wins; m.garage keeps its starting -1 when nothing matches.
            for (std::size_t i = 0; i < d.garage.size(); ++i)
                if (d.garage[i].name == name) m.garage = static_cast<int>(i);
            if (m.garage < 0) g->fail("no garage vehicle \"" + name + "\"");
        } else {
            Node van = n["van"];
            van.only({"paint", "colour", "size"});
            m.van_paint = van.string("paint");
            std::vector<float> c = van["colour"].number_list();
            // Must come before the four elements are indexed below, since a shorter list would be
            // read past its end.
            if (c.size() != 4) van["colour"].fail("should be [r, g, b, a]");
            m.van_colour = engine::Color(c[0], c[1], c[2], c[3]);
            m.van_size = van.vec3("size");
        }
        d.showroom.push_back(m);
    }
    return d;
}

} // namespace scenes
