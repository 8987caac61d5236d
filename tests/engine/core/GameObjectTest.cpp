// Objects: active in the hierarchy only when every parent is, and component lookups that honour it.
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// Builds small object trees in a fresh Runtime and checks how active flags and component lookups
// follow the parent chain. An empty Behaviour serves as the component to look for, so results are
// compared by address. Destruction is checked both before and after a frame, since lookups must
// hide a component before the frame that finishes its removal.
struct Marker : Behaviour {};

TEST(GameObject, ActiveInTheHierarchyOnlyWhenEveryParentIs) {
    Runtime rt{1};
    GameObject& city = rt.scene().create("city");
    GameObject& site = rt.scene().create("site", city);
    GameObject& fire = rt.scene().create("fire", site);
    EXPECT_TRUE(fire.active_in_hierarchy());
    // Switching off the root leaves fire's own flag alone; only the combined state changes.
    city.set_active(false);
    EXPECT_TRUE(fire.active_self());
    EXPECT_FALSE(fire.active_in_hierarchy());
    city.set_active(true);
    site.set_active(false);
    EXPECT_FALSE(fire.active_in_hierarchy());
    EXPECT_TRUE(city.active_in_hierarchy());
}

TEST(GameObject, LookupsInChildrenSkipInactiveObjectsUnlessAsked) {
    Runtime rt{1};
    GameObject& truck = rt.scene().create("truck");
    GameObject& cab = rt.scene().create("cab", truck);
    GameObject& hose = rt.scene().create("hose", cab);
    auto& on_cab = cab.add_component<Marker>();
    auto& on_hose = hose.add_component<Marker>();
    EXPECT_EQ(truck.get_component<Marker>(), nullptr);
    EXPECT_EQ(truck.get_component_in_children<Marker>(), &on_cab); // depth first, nearest first
    // The search towards the parents starts at the object itself.
    EXPECT_EQ(hose.get_component_in_parent<Marker>(), &on_hose);
    // This hides hose as well, because its parent is now inactive.
    cab.set_active(false);
    EXPECT_TRUE(truck.get_components_in_children<Marker>().empty());
    EXPECT_EQ(truck.get_components_in_children<Marker>(true).size(), 2u);
}

TEST(GameObject, ADestroyedComponentIsGoneFromLookupsAtOnce) {
    Runtime rt{1};
    GameObject& g = rt.scene().create("crate");
    auto& m = g.add_component<Marker>();
    rt.scene().destroy(m);
    EXPECT_EQ(g.get_component<Marker>(), nullptr);
    rt.run_frames(1, 0.02f);
    EXPECT_EQ(g.get_component<Marker>(), nullptr);
}

} // namespace
