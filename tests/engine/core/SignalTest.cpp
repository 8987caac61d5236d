// A scene's signals: order, questions, disconnecting, handlers owned by objects, and a scene unload.
#include "engine/core/Signal.h"
#include "engine/core/Runtime.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;

namespace {

// Each handler adds its own tag, so the list shows both who ran and in what order. Every emit() in
// these tests starts from an empty list.
struct Ping {
    std::vector<std::string> heard;
};
struct Question {
    bool answer = false;
};

TEST(SignalTest, HandlersRunInConnectOrderAndAnswerAQuestion) {
    Signal<Ping> ping;
    ping.connect([](Ping& p) { p.heard.push_back("a"); });
    ping.connect([](Ping& p) { p.heard.push_back("b"); });
    EXPECT_EQ(ping.emit().heard, (std::vector<std::string>{"a", "b"}));

    Signal<Question> ask;
    EXPECT_FALSE(ask.connected());
    EXPECT_FALSE(ask.emit().answer); // nobody listening: the event comes back as it went
    ask.connect([](Question& q) { q.answer = true; });
    EXPECT_TRUE(ask.emit().answer);
}

TEST(SignalTest, DisconnectingWorksAlsoFromInsideAHandler) {
    Signal<Ping> ping;
    // Declared before connect() because the handler captures it by reference. It gets the real id
    // when connect() returns, which is before the first emit() runs the handler.
    Signal<Ping>::Connection self = 0;
    const auto first = ping.connect([](Ping& p) { p.heard.push_back("first"); });
    self = ping.connect([&](Ping& p) {
        p.heard.push_back("once");
        // The handler removes itself while emit() is still going through the handlers; the one
        // connected after it must still be called, which is why "last" is expected in the first
        // result.
        ping.disconnect(self);
    });
    ping.connect([&](Ping& p) {
        p.heard.push_back("last");
        // Connected during the call: runs from the next one on.
        ping.connect([](Ping& q) { q.heard.push_back("late"); });
    });
    EXPECT_EQ(ping.emit().heard, (std::vector<std::string>{"first", "once", "last"}));
    ping.disconnect(first);
    ping.disconnect(12345); // unknown: ignored
    // One "late" is heard, from the handler added in the first emit. This second emit adds
    // another, so a third would hear two.
    EXPECT_EQ(ping.emit().heard, (std::vector<std::string>{"last", "late"}));
    // An empty handler is not connected, and 0 is returned in place of an id.
    EXPECT_EQ(ping.connect(nullptr), 0u);
}

TEST(SignalTest, AHandlerOwnedByADestroyedObjectIsNeverCalledAgain) {
    Runtime rt{1};
    GameObject& holder = rt.scene().create("Listener");
    Signal<Ping>& ping = rt.scene().signal<Ping>();
    // The first argument makes holder the owner, so the handler goes with the object and nobody
    // has to disconnect it. The second handler has no owner and stays.
    ping.connect(holder, [](Ping& p) { p.heard.push_back("holder"); });
    ping.connect([](Ping& p) { p.heard.push_back("free"); });
    EXPECT_EQ(ping.emit().heard, (std::vector<std::string>{"holder", "free"}));
    rt.scene().destroy(holder);
    // The frame lets the destruction take effect before the next emit.
    rt.frame(0.02f);
    EXPECT_EQ(ping.emit().heard, (std::vector<std::string>{"free"}));
}

TEST(SignalTest, EachEventTypeHasOneSignalPerSceneAndAnUnloadClearsIt) {
    Runtime rt{1};
    rt.register_scene(0, "First", [](Scene&) {});
    rt.register_scene(1, "Second", [](Scene&) {});
    rt.load_scene(0);
    rt.frame(0.02f);
    Scene* first = &rt.scene();
    first->signal<Question>().connect([](Question& q) { q.answer = true; });
    // The signal is looked up by event type within the scene, so sender and listener meet without
    // passing a reference around.
    EXPECT_EQ(&first->signal<Question>(), &rt.scene().signal<Question>());
    EXPECT_TRUE(rt.scene().signal<Question>().emit().answer);
    EXPECT_FALSE(rt.scene().signal<Ping>().connected()); // another event type, another signal

    rt.load_scene(1);
    rt.frame(0.02f);
    // Fatal on purpose: if the first scene were still current, the checks below would say nothing
    // about an unload. They ask rt.scene() again because the pointer taken earlier belongs to the
    // scene that was left.
    ASSERT_EQ(rt.scene().name(), "Second");
    EXPECT_FALSE(rt.scene().signal<Question>().connected());
    EXPECT_FALSE(rt.scene().signal<Question>().emit().answer);
}

} // namespace
