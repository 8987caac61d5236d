// The simulated ad network: ad objects, the main-loop host that answers loads after a delay, and the house
// adverts it draws through the UI model.
#include "kit/AdNetwork.h"

#include "engine/audio/AudioListener.h"
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Navigator.h"
#include "engine/ui/Ui.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

namespace kit::ads {

using engine::Color;
using engine::GameObject;
using engine::Ref;

// Simulates an advert network inside the game: adverts are requested, answered after a delay,
// shown and closed, with callbacks along the way. InterstitialAd, BannerView and RewardedAd are
// thin facades over an AdObject; their calls change its state or pass it to one AdNetworkHost,
// made on first need. The host queues answers and events and delivers them from its update, so
// handlers do not run inside the call that caused them. Settings and the host reference are shared
// by the whole module, and initialize must succeed before a load can. Full-screen adverts stop
// game time and sound until closed.
enum class Kind { Interstitial, Banner, Rewarded };
// An advert goes from Idle to Loading, then to Loaded or Failed. A full-screen one moves on to
// Showing and Used, after which it must be loaded again; a banner stays Loaded while visible.
enum class State { Idle, Loading, Loaded, Failed, Showing, Used };

// The shared state behind one ad object; the facade that owns it may go away while events are pending.
class AdObject {
  public:
    AdObject(Kind k, std::string unit) : kind(k), unit_id(std::move(unit)) {}
    Kind kind;
    std::string unit_id;
    State state = State::Idle;
    AdPosition position = AdPosition::Top;
    bool banner_wanted = false; // Show() called and not hidden since
    InterstitialAd* interstitial = nullptr;
    BannerView* banner = nullptr;
    RewardedAd* rewarded = nullptr;
};

namespace {

NetworkSettings& current_settings() {
    static NetworkSettings s;
    return s;
}

const char* kind_word(Kind k) {
    switch (k) {
    case Kind::Interstitial:
        return "interstitial";
    case Kind::Banner:
        return "banner";
    case Kind::Rewarded:
        return "rewarded";
    }
    return "?";
}

bool starts_with(std::string_view s, std::string_view p) {
    return s.size() >= p.size() && s.substr(0, p.size()) == p;
}

// Empty when the id may load an advert of that kind, else why not.
std::string unit_problem(Kind kind, const std::string& unit) {
    if (unit.empty()) return "Ad unit id is empty";
    // The kind word may stand anywhere in the id, not just at its end. An id with the right prefix
    // and "/banner" in it passes for a banner, but is refused for a rewarded advert unless
    // "/rewarded" occurs too.
    const std::string suffix = std::string("/") + kind_word(kind);
    const bool ours = starts_with(unit, kUnitIdPrefix) && unit.find(suffix) != std::string::npos;
    if (!ours) return "Ad unit id \"" + unit + "\" is not a " + kind_word(kind) + " unit of this network";
    return {};
}

// Calls a handler of the facade that owns the ad, guarded like any game hook. The handler is copied first:
// it may drop the very ad object it belongs to (a closed advert is replaced by a new request).
template <class Fn, class... A> void fire(const char* what, const Fn& handler, const A&... args) {
    if (!handler) return;
    Fn copy = handler;
    auto call = [&] { copy(args...); };
    if (auto* rt = engine::Runtime::current_ptr())
        rt->guarded(what, call);
    else
        call();
}

class AdNetworkHost;
// Gives null once the host is gone, so a later runtime gets a new one from host(). Code that must
// not create a host reads this directly.
Ref<AdNetworkHost>& host_ref() {
    static Ref<AdNetworkHost> h;
    return h;
}

// Top-left corner of a banner in reference-screen units, with y growing downwards. For 320 by 50,
// Bottom gives x = (W - 320) / 2 and y = H - 50, so the strip is centred and its lower edge meets
// the screen's.
engine::Vec2 banner_origin(AdPosition p, AdSize size) {
    const float W = engine::UiRect::kReferenceWidth, H = engine::UiRect::kReferenceHeight;
    const float w = static_cast<float>(size.width), h = static_cast<float>(size.height);
    switch (p) {
    case AdPosition::Top:
        return {(W - w) / 2, 0};
    case AdPosition::Bottom:
        return {(W - w) / 2, H - h};
    case AdPosition::TopLeft:
        return {0, 0};
    case AdPosition::TopRight:
        return {W - w, 0};
    case AdPosition::BottomLeft:
        return {0, H - h};
    case AdPosition::BottomRight:
        return {W - w, H - h};
    case AdPosition::Center:
        return {(W - w) / 2, (H - h) / 2};
    }
    return {0, 0};
}

// The banner keeps to the side of the screen it was asked for, whatever the window's shape.
engine::UiAnchor banner_anchor(AdPosition p) {
    switch (p) {
    case AdPosition::Top:
        return engine::UiAnchor::top();
    case AdPosition::Bottom:
        return engine::UiAnchor::bottom();
    case AdPosition::TopLeft:
        return engine::UiAnchor::top_left();
    case AdPosition::TopRight:
        return engine::UiAnchor::top_right();
    case AdPosition::BottomLeft:
        return engine::UiAnchor::bottom_left();
    case AdPosition::BottomRight:
        return engine::UiAnchor::bottom_right();
    case AdPosition::Center:
        return engine::UiAnchor::centre();
    }
    return engine::UiAnchor::centre();
}

// The network's presence on the main loop: pending answers, the full-screen advert on show and the banner.
class AdNetworkHost final : public engine::Behaviour {
  public:
    bool initialized = false;
    std::string app_id;
    // The frequency cap's clock: game time counted by this host, the last interstitial's showing on it, and
    // where the first game's grace ends (none while it is not a first game).
    double game_clock = 0.0;
    double last_interstitial = -1.0;
    double grace_until = 0.0;

    // Grace is tested first, then the cap, both on game_clock. With a cap of 60 and a showing at
    // 100, the answer is no at 159 and yes from 160 on; a grace running to 200 would still refuse
    // at 160.
    bool interstitial_allowed() const {
        const NetworkSettings& s = current_settings();
        if (game_clock < grace_until) return false;
        return last_interstitial < 0.0 || game_clock - last_interstitial >= double(s.interstitial_cap);
    }
    engine::Random random{1};

    // Runs the callback in the first host update at or after now plus delay, if the ad object
    // still exists then. A delay of zero also waits for update to collect it.
    void queue(const std::shared_ptr<AdObject>& ad, double delay, std::function<void(AdObject&)> what) {
        pending_.push_back({now() + delay, order_++, ad, std::move(what)});
    }

    // Settles the outcome at once but delivers it after load_delay. The first failing test wins,
    // so the random draw for the fill rate is made only for an initialised, enabled network and an
    // accepted unit id.
    void load(const std::shared_ptr<AdObject>& ad) {
        // Refusing a request while one is pending keeps to one answer per request, and a load
        // during Showing would overwrite the open advert's state. A Loaded advert may be loaded
        // again, and counts as not loaded until the new answer.
        if (ad->state == State::Loading || ad->state == State::Showing) {
            engine::log("Ad network: a " + std::string(kind_word(ad->kind)) +
                        " advert is busy; load ignored");
            return;
        }
        ad->state = State::Loading;
        std::string failure;
        if (!initialized)
            failure = "Ad network is not initialised";
        else if (std::string problem = unit_problem(ad->kind, ad->unit_id); !problem.empty())
            failure = problem;
        else if (!current_settings().enabled)
            failure = "No fill";
        else if (!random.chance(current_settings().fill_rate))
            failure = current_settings().failure_message;
        // The failure text is captured by value because load has returned by the time the answer
        // is delivered. Empty means success. The state is set before the handlers run, so they see
        // the finished result.
        queue(ad, current_settings().load_delay, [failure](AdObject& a) {
            if (a.state != State::Loading) return;
            a.state = failure.empty() ? State::Loaded : State::Failed;
            dispatch_load(a, failure);
        });
    }

    // Callers must have checked that the ad is Loaded and that no other full-screen advert is up.
    // A second call before closing would make freeze save the stopped time scale as the one to
    // restore, and the game would stay stopped.
    void show_full_screen(const std::shared_ptr<AdObject>& ad) {
        ad->state = State::Showing;
        if (ad->kind == Kind::Interstitial) last_interstitial = game_clock;
        showing_ = ad;
        shown_at_ = now();
        reward_queued_ = false;
        freeze();
        const bool interstitial = ad->kind == Kind::Interstitial;
        set(interstitial_panel_, interstitial);
        set(interstitial_close_, false);
        set(rewarded_panel_, !interstitial);
        set(rewarded_skip_, !interstitial);
        set(rewarded_close_, false);
        queue(ad, 0.0, [](AdObject& a) {
            if (a.interstitial) fire("interstitial opening", a.interstitial->OnAdOpening);
            if (a.rewarded) fire("rewarded opening", a.rewarded->OnAdOpening);
        });
        update_panels();
    }

    bool full_screen() const { return !showing_.expired(); }

    // The host has one banner slot. The newest view takes it from an earlier one, whose loads are
    // still answered but which no longer drives the panel.
    void start_banner(const std::shared_ptr<AdObject>& ad) {
        banner_ = ad;
        update_panels();
    }

    void update() override {
        // Two clocks run here: game_clock adds up delta_time for the cap and the grace, while t is
        // time since startup, used by the queue and the full-screen timers. Those must keep
        // running while freeze holds the time scale at zero.
        game_clock += runtime().time().delta_time;
        const double t = now();
        // Answers due now, in the order they were queued; handlers may queue more for later frames.
        std::vector<Pending> due;
        // Entries still waiting stay at the front and due ones go to the back, from where they are
        // moved out and erased. This must finish before the first handler runs, since a handler
        // may push into pending_ and invalidate its iterators.
        auto split = std::stable_partition(pending_.begin(), pending_.end(),
                                           [t](const Pending& p) { return p.due > t; });
        due.assign(std::make_move_iterator(split), std::make_move_iterator(pending_.end()));
        pending_.erase(split, pending_.end());
        // Earlier due time goes first, and order breaks ties. With A queued first for 5.0 and B
        // second for 4.0, a frame at 5.1 delivers B before A.
        std::stable_sort(due.begin(), due.end(), [](const Pending& a, const Pending& b) {
            return a.due != b.due ? a.due < b.due : a.order < b.order;
        });
        // Locking keeps the ad object alive for the length of its call, even if the handler
        // destroys the facade that owns it. Answers for an ad already dropped are discarded here.
        for (Pending& p : due)
            if (auto ad = p.ad.lock()) p.what(*ad);
        run_full_screen(t);
        // Enter (a gamepad's A) closes a full-screen advert once its close button shows, like a tap on it.
        // The advert has the keyboard to itself while it is up (its panels are modal), so it reads the raw
        // keys.
        const engine::Input& in = runtime().input();
        if (in.raw_key_down(engine::Key::Enter) || in.raw_key_down(engine::Key::PadA)) {
            for (const Ref<GameObject>& close : {interstitial_close_, rewarded_close_})
                if (GameObject* g = close.get(); g && g->active_in_hierarchy()) {
                    close_full_screen(close == rewarded_close_);
                    break;
                }
        }
        update_panels();
    }

    // A runtime that ends with an advert up gives the clocks and the ears back.
    void on_destroy() override {
        if (full_screen()) unfreeze();
    }

    void build_ui();
    void mark_full_screen(GameObject& panel, GameObject& close, bool rewarded);
    void close_full_screen(bool rewarded_close);
    void leave_application();
    void press_banner();

  private:
    struct Pending {
        double due;
        std::uint64_t order;
        std::weak_ptr<AdObject> ad;
        std::function<void(AdObject&)> what;
    };

    static void dispatch_load(AdObject& a, const std::string& failure) {
        auto loaded = [&](auto* facade) {
            if (!facade) return;
            if (failure.empty())
                fire("ad loaded", facade->OnAdLoaded);
            else
                fire("ad failed to load", facade->OnAdFailedToLoad, failure);
        };
        if (a.interstitial) loaded(a.interstitial);
        if (a.banner) loaded(a.banner);
        if (a.rewarded) loaded(a.rewarded);
    }

    double now() const { return runtime().time().realtime_since_startup; }

    static void set(const Ref<GameObject>& g, bool on) {
        if (GameObject* o = g.get(); o && o->active_self() != on) o->set_active(on);
    }

    void freeze() {
        saved_scale_ = runtime().time().time_scale;
        saved_pause_ = engine::AudioListener::pause();
        runtime().set_time_scale(0.0f);
        engine::AudioListener::set_pause(true);
    }
    void unfreeze() {
        runtime().set_time_scale(saved_scale_);
        engine::AudioListener::set_pause(saved_pause_);
    }

    void run_full_screen(double t) {
        auto ad = showing_.lock();
        if (!ad) return;
        const double shown = t - shown_at_;
        if (ad->kind == Kind::Interstitial) {
            set(interstitial_close_, shown >= kCloseDelay);
            return;
        }
        const double left = std::max(0.0, kRewardedLength - shown);
        if (auto* text = countdown_text()) {
            // Rounding up keeps the count at 1 until the time is over: 3.2 seconds left reads 4,
            // and 0.1 reads 1.
            std::string want = left > 0.0 ? "Reward in " + std::to_string(static_cast<int>(std::ceil(left)))
                                          : "Reward earned: 1 diamond";
            if (text->text != want) text->text = want;
        }
        // The flag lets the payout through once per showing, although this runs each frame. The
        // same step swaps skip for close, so the payout is queued before a close through that
        // button; if both fall due at the same moment, order still puts the payout first.
        if (left <= 0.0 && !reward_queued_) {
            reward_queued_ = true;
            set(rewarded_skip_, false);
            set(rewarded_close_, true);
            queue(ad, 0.0, [](AdObject& a) {
                if (a.rewarded)
                    fire("rewarded payout", a.rewarded->OnUserEarnedReward, Reward{"Diamonds", 1.0});
            });
        }
    }

    engine::Text* countdown_text() const {
        GameObject* g = rewarded_countdown_.get();
        return g ? g->get_component<engine::Text>() : nullptr;
    }

    // The banner needs a loaded ad, a standing Show and no full-screen advert. Loading a visible
    // banner again therefore hides it until a successful answer arrives.
    void update_panels() {
        auto b = banner_.lock();
        const bool banner_on = b && b->state == State::Loaded && b->banner_wanted && !full_screen();
        set(banner_panel_, banner_on);
        if (!full_screen()) {
            set(interstitial_panel_, false);
            set(rewarded_panel_, false);
        }
    }

    std::vector<Pending> pending_;
    std::uint64_t order_ = 0;
    std::weak_ptr<AdObject> showing_;
    std::weak_ptr<AdObject> banner_;
    double shown_at_ = 0.0;
    bool reward_queued_ = false;
    float saved_scale_ = 1.0f;
    bool saved_pause_ = false;

  public:
    Ref<GameObject> banner_panel_, banner_label_, interstitial_panel_, interstitial_close_, rewarded_panel_,
        rewarded_countdown_, rewarded_skip_, rewarded_close_;
};

GameObject& ui_object(engine::Scene& s, const std::string& name, engine::Transform* parent, float x, float y,
                      float w, float h) {
    GameObject& g = s.create(name, parent);
    g.add_component<engine::UiRect>(x, y, w, h);
    return g;
}

GameObject& ui_text(engine::Scene& s, const std::string& name, const std::string& text,
                    engine::Transform* parent, float x, float y, float w, float h, float size,
                    Color colour = Color::white()) {
    GameObject& g = ui_object(s, name, parent, x, y, w, h);
    auto& t = g.add_component<engine::Text>(text);
    t.font_size = size;
    t.color = colour;
    return g;
}

GameObject& ui_button(engine::Scene& s, const std::string& name, const std::string& label,
                      engine::Transform* parent, float x, float y, float w, float h, Color colour,
                      std::function<void()> on_click) {
    GameObject& g = ui_object(s, name, parent, x, y, w, h);
    g.add_component<engine::Image>(colour);
    g.add_component<engine::Button>().add_listener(std::move(on_click));
    ui_text(s, name + "_Label", label, &g.transform(), x, y, w, h, 24.0f);
    return g;
}

void AdNetworkHost::build_ui() {
    engine::Scene& s = scene();
    engine::Transform* root = &transform();
    const float W = engine::UiRect::kReferenceWidth, H = engine::UiRect::kReferenceHeight;
    // The listeners hold a Ref and ask it again at each click, so one that outlives the host does
    // nothing.
    Ref<AdNetworkHost> self(this);
    // Adverts draw over everything the game shows.
    game_object().add_component<engine::UiLayer>(engine::UiLayer::Band::Veil);

    // The banner strip: placed where the banner view asks when it is created.
    GameObject& banner = ui_object(s, kBannerPanel, root, 0, 0, 320, 50);
    banner.add_component<engine::Image>(Color(0.75f, 0.10f, 0.08f, 0.95f));
    banner.add_component<engine::Button>().add_listener([self] {
        if (auto* h = self.get()) h->press_banner();
    });
    banner_label_ = &ui_text(s, "AdBannerText", "SIREN CITY  -  new fire engines in the garage!",
                             &banner.transform(), 0, 0, 320, 50, 15.0f);
    banner.set_active(false);
    banner_panel_ = &banner;

    // The interstitial: a full-screen house advert with a close button that appears after two seconds.
    GameObject& inter = ui_object(s, kInterstitialPanel, root, 0, 0, W, H);
    inter.get_component<engine::UiRect>()->anchor = engine::UiAnchor::stretch();
    // Opaque: nothing of the game shows through a full-screen advert.
    inter.add_component<engine::Image>(Color(0.05f, 0.06f, 0.10f, 1.0f));
    ui_text(s, "AdInterstitialTitle", "SIREN CITY", &inter.transform(), 0, 160, W, 100, 72.0f,
            Color(1.0f, 0.35f, 0.2f, 1));
    ui_text(s, "AdInterstitialBody",
            "Every call counts. Unlock the ambulance and the police car with diamonds!", &inter.transform(),
            140, 290, W - 280, 80, 28.0f);
    ui_text(s, "AdInterstitialTag", "Advertisement", &inter.transform(), 20, 20, 240, 30, 18.0f,
            Color(0.7f, 0.7f, 0.7f, 1))
        .get_component<engine::UiRect>()
        ->anchor = engine::UiAnchor::top_left();
    ui_button(s, kInterstitialOpen, "Learn more", &inter.transform(), W / 2 - 130, 420, 260, 64,
              Color(0.15f, 0.55f, 0.25f, 1), [self] {
                  if (auto* h = self.get()) h->leave_application();
              });
    GameObject& close = ui_button(s, kInterstitialClose, "X  Close", &inter.transform(), W - 200, 24, 176, 56,
                                  Color(0.35f, 0.35f, 0.38f, 1), [self] {
                                      if (auto* h = self.get()) h->close_full_screen(false);
                                  });
    close.get_component<engine::UiRect>()->anchor = engine::UiAnchor::top_right();
    close.set_active(false);
    interstitial_close_ = &close;
    mark_full_screen(inter, close, false);
    inter.set_active(false);
    interstitial_panel_ = &inter;

    // The rewarded video: a five-second countdown; skipping forfeits the reward.
    GameObject& rew = ui_object(s, kRewardedPanel, root, 0, 0, W, H);
    rew.get_component<engine::UiRect>()->anchor = engine::UiAnchor::stretch();
    rew.add_component<engine::Image>(Color(0.04f, 0.08f, 0.14f, 0.98f));
    ui_text(s, "AdRewardedTitle", "SIREN CITY  -  watch and earn", &rew.transform(), 0, 180, W, 90, 54.0f,
            Color(0.55f, 0.90f, 1.0f, 1));
    rewarded_countdown_ =
        &ui_text(s, kRewardedCountdown, "Reward in 5", &rew.transform(), 0, 300, W, 70, 40.0f);
    // Shares its corner with the close button, and run_full_screen swaps the two when the
    // countdown ends. A click here closes the advert before a payout has been queued, which is how
    // the reward is lost.
    GameObject& skip = ui_button(s, kRewardedSkip, "Skip (no reward)", &rew.transform(), W - 280, 24, 256, 56,
                                 Color(0.35f, 0.35f, 0.38f, 1), [self] {
                                     if (auto* h = self.get()) h->close_full_screen(false);
                                 });
    skip.get_component<engine::UiRect>()->anchor = engine::UiAnchor::top_right();
    rewarded_skip_ = &skip;
    GameObject& rclose = ui_button(s, kRewardedClose, "X  Close", &rew.transform(), W - 200, 24, 176, 56,
                                   Color(0.15f, 0.55f, 0.25f, 1), [self] {
                                       if (auto* h = self.get()) h->close_full_screen(true);
                                   });
    rclose.set_active(false);
    rewarded_close_ = &rclose;
    mark_full_screen(rew, rclose, true);
    rew.set_active(false);
    rewarded_panel_ = &rew;
}

void AdNetworkHost::mark_full_screen(GameObject& panel, GameObject& close, bool rewarded) {
    // Keys reach only the advert while it is up; Back closes it once its close button shows, as Enter does,
    // and does nothing before that.
    engine::Modal& m = engine::ui::mark_modal(panel);
    m.navigate = false;
    Ref<AdNetworkHost> self(this);
    Ref<GameObject> button(&close);
    m.on_back = [self, button, rewarded] {
        GameObject* g = button.get();
        if (auto* h = self.get(); h && g && g->active_in_hierarchy()) h->close_full_screen(rewarded);
    };
}

// Ends the showing however it was asked for: close button, skip, Enter or Back. The argument is
// ignored, as the reward depends on the payout queued by run_full_screen.
void AdNetworkHost::close_full_screen(bool /*after_reward*/) {
    auto ad = showing_.lock();
    if (!ad) return;
    // Cleared first, so a second close request finds nothing to lock and returns. The saved time
    // scale and audio pause are thus restored once per showing.
    showing_.reset();
    ad->state = State::Used;
    set(interstitial_panel_, false);
    set(rewarded_panel_, false);
    unfreeze();
    // Queued once the clocks are restored, so the closed handler finds the game's own time scale
    // back in place. The state is Used by then, which lets the handler load the same ad again.
    queue(ad, 0.0, [](AdObject& a) {
        if (a.interstitial) fire("interstitial closed", a.interstitial->OnAdClosed);
        if (a.rewarded) fire("rewarded closed", a.rewarded->OnAdClosed);
    });
    update_panels();
}

void AdNetworkHost::leave_application() {
    auto ad = showing_.lock();
    if (!ad) return;
    queue(ad, 0.0, [](AdObject& a) {
        if (a.interstitial) fire("interstitial leaving", a.interstitial->OnAdLeavingApplication);
    });
}

void AdNetworkHost::press_banner() {
    auto b = banner_.lock();
    if (!b) return;
    queue(b, 0.0, [](AdObject& a) {
        if (a.banner) fire("banner opening", a.banner->OnAdOpening);
        // Tested a second time because the opening handler may destroy the view, and detach then
        // clears the pointer.
        if (a.banner) fire("banner leaving", a.banner->OnAdLeavingApplication);
    });
}

// The host of this runtime, made on first need (loads before initialisation still answer, with a failure).
AdNetworkHost* host() {
    engine::Runtime* rt = engine::Runtime::current_ptr();
    if (!rt) return nullptr;
    if (AdNetworkHost* h = host_ref().get()) return h;
    GameObject& g = rt->persistent_scene().create("AdNetwork");
    auto& h = g.add_component<AdNetworkHost>();
    h.build_ui();
    // Published last, so the panels exist by the time other code can reach the host through
    // host_ref.
    host_ref() = &h;
    return &h;
}

// Accepts the text only when the whole of it is one finite number: "1.5" passes, while "1.5s",
// "+1", "inf" and an empty value do not.
std::optional<float> parse_float(std::string_view s) {
    float v = 0.0f;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

} // namespace

// Reads "off", "on", nothing, or a comma-separated list such as "fill=0.5,delay=2". Keys left out
// keep their defaults, and a key given twice takes the later value. A bad item returns nothing and
// is explained in error. The current settings do not change until configure is called.
std::optional<NetworkSettings> parse_settings(std::string_view text, std::string& error) {
    NetworkSettings s;
    if (text == "off") {
        s.enabled = false;
        return s;
    }
    if (text == "on" || text.empty()) return s;
    while (!text.empty()) {
        const auto comma = text.find(',');
        std::string_view item = text.substr(0, comma);
        // A trailing comma leaves empty text and ends the loop, so "fill=1," is accepted, whereas
        // ",fill=1" begins with an empty item and fails for lack of an equals sign.
        text = comma == std::string_view::npos ? std::string_view{} : text.substr(comma + 1);
        const auto eq = item.find('=');
        if (eq == std::string_view::npos) {
            error = "ad settings: expected key=value, got \"" + std::string(item) + "\"";
            return std::nullopt;
        }
        const std::string_view key = item.substr(0, eq), value = item.substr(eq + 1);
        // Handled before the number is parsed, since its value is free text. The comma split has
        // already happened, so a message cannot contain a comma, but it may contain further equals
        // signs.
        if (key == "message") {
            s.failure_message = std::string(value);
            continue;
        }
        auto v = parse_float(value);
        if (key == "fill" && v && *v >= 0.0f && *v <= 1.0f) {
            s.fill_rate = *v;
        } else if (key == "delay" && v && *v >= 0.0f && *v <= 3600.0f) {
            s.load_delay = *v;
        } else if (key == "cap" && v && *v >= 0.0f && *v <= 86400.0f) {
            s.interstitial_cap = *v;
        } else if (key == "grace" && v && *v >= 0.0f && *v <= 86400.0f) {
            s.first_game_grace = *v;
        } else {
            error = "ad settings: bad \"" + std::string(item) +
                    "\" (fill=0..1, delay=0..3600 seconds, cap=SECONDS, grace=SECONDS, message=TEXT)";
            return std::nullopt;
        }
    }
    return s;
}

void configure(const NetworkSettings& s) {
    current_settings() = s;
}
const NetworkSettings& settings() {
    return current_settings();
}

// With a foreign id the host exists but stays uninitialised, so later loads are answered with a
// failure. After the first success, further calls change nothing: the application id and the
// random seed stay.
void initialize(const std::string& app_id) {
    AdNetworkHost* h = host();
    if (!h) {
        engine::log("Ad network: no runtime to start in");
        return;
    }
    if (app_id.empty() || !starts_with(app_id, kAppIdPrefix)) {
        engine::log("Ad network: application id \"" + app_id + "\" is not one of this network's; no adverts");
        return;
    }
    if (h->initialized) return;
    h->initialized = true;
    h->app_id = app_id;
    // The network's source is seeded from the game's, drawn from a copy so the game's own draws (which job
    // rings, which traffic spawns) stay the same with or without adverts.
    engine::Random copy = engine::Runtime::current().random();
    h->random.seed(static_cast<std::uint64_t>(copy.range_int(0, std::numeric_limits<int>::max())));
}

// Reads host_ref, not host, so asking does not create a host.
bool initialized() {
    AdNetworkHost* h = host_ref().get();
    return h && h->initialized;
}

// The grace is fixed from the clock at this call: at 30 with a grace of 120 it ends at 150, and a
// later configure does not move it. Passing false sets the end to zero, which blocks nothing.
void set_first_game(bool first) {
    if (AdNetworkHost* h = host())
        h->grace_until = first ? h->game_clock + current_settings().first_game_grace : 0.0;
}

double game_clock() {
    AdNetworkHost* h = host_ref().get();
    return h ? h->game_clock : 0.0;
}

bool interstitial_allowed() {
    AdNetworkHost* h = host_ref().get();
    return h && h->interstitial_allowed();
}

bool full_screen_showing() {
    AdNetworkHost* h = host_ref().get();
    return h && h->full_screen();
}

// ---- Ad objects ----

namespace {
// A dropped ad object hears no more events; a full-screen advert still up closes on its own button.
void detach(const std::shared_ptr<AdObject>& ad) {
    ad->interstitial = nullptr;
    ad->banner = nullptr;
    ad->rewarded = nullptr;
}

// Without a runtime there is no queue to answer from, so the request ends in the log and no
// handler is called.
void load_ad(const std::shared_ptr<AdObject>& ad) {
    if (AdNetworkHost* h = host())
        h->load(ad);
    else
        engine::log("Ad network: no runtime; the " + std::string(kind_word(ad->kind)) + " load is dropped");
}
} // namespace

// The ad object gets a raw pointer back to this facade, the route by which events find their
// handlers. It holds until the destructor calls detach.
InterstitialAd::InterstitialAd(std::string ad_unit_id)
    : ad_(std::make_shared<AdObject>(Kind::Interstitial, std::move(ad_unit_id))) {
    ad_->interstitial = this;
}
InterstitialAd::~InterstitialAd() {
    detach(ad_);
}
void InterstitialAd::LoadAd(const AdRequest&) {
    load_ad(ad_);
}
bool InterstitialAd::IsLoaded() const {
    // Held back by the frequency cap, a loaded interstitial reports not loaded until the cap has passed.
    return ad_->state == State::Loaded && interstitial_allowed();
}
// IsLoaded includes the cap, so a loaded advert may still be turned away here. The refusal is just
// logged and the state stays as it was, so a later Show can succeed; RewardedAd reports a refusal
// through a handler instead.
void InterstitialAd::Show() {
    AdNetworkHost* h = host();
    if (!h || !IsLoaded() || h->full_screen()) {
        engine::log("Ad network: the interstitial is not ready to show");
        return;
    }
    h->show_full_screen(ad_);
}
const std::string& InterstitialAd::ad_unit_id() const {
    return ad_->unit_id;
}

// Banner views share one panel, so the newest view's size and position replace those of an earlier
// one. Panel and label get the same rectangle, because both are placed in reference-screen units.
BannerView::BannerView(std::string ad_unit_id, AdSize size, AdPosition position)
    : ad_(std::make_shared<AdObject>(Kind::Banner, std::move(ad_unit_id))) {
    ad_->banner = this;
    ad_->position = position;
    if (AdNetworkHost* h = host()) {
        if (GameObject* panel = h->banner_panel_.get()) {
            const engine::Vec2 o = banner_origin(position, size);
            for (GameObject* g : {panel, h->banner_label_.get()})
                if (auto* rect = g ? g->get_component<engine::UiRect>() : nullptr) {
                    rect->x = o.x;
                    rect->y = o.y;
                    rect->w = static_cast<float>(size.width);
                    rect->h = static_cast<float>(size.height);
                }
            if (auto* rect = panel->get_component<engine::UiRect>()) rect->anchor = banner_anchor(position);
        }
        h->start_banner(ad_);
    }
}
BannerView::~BannerView() {
    detach(ad_);
}
void BannerView::LoadAd(const AdRequest&) {
    load_ad(ad_);
}
// Records the wish; the panel follows in a later host update, once the ad is loaded. Show may
// therefore be called before LoadAd.
void BannerView::Show() {
    ad_->banner_wanted = true;
}
void BannerView::Hide() {
    ad_->banner_wanted = false;
}
bool BannerView::IsLoaded() const {
    return ad_->state == State::Loaded;
}
const std::string& BannerView::ad_unit_id() const {
    return ad_->unit_id;
}

RewardedAd::RewardedAd(std::string ad_unit_id)
    : ad_(std::make_shared<AdObject>(Kind::Rewarded, std::move(ad_unit_id))) {
    ad_->rewarded = this;
}
RewardedAd::~RewardedAd() {
    detach(ad_);
}
void RewardedAd::LoadAd(const AdRequest&) {
    load_ad(ad_);
}
bool RewardedAd::IsLoaded() const {
    return ad_->state == State::Loaded;
}
// A refusal leaves the advert's state alone, so one that was loaded can be shown after the other
// closes. Without a runtime nothing is reported.
void RewardedAd::Show() {
    AdNetworkHost* h = host();
    if (!h) return;
    if (ad_->state == State::Loaded && !h->full_screen()) {
        h->show_full_screen(ad_);
        return;
    }
    const std::string why =
        ad_->state == State::Loaded ? "Another advert is showing" : "The ad is not loaded";
    h->queue(ad_, 0.0, [why](AdObject& a) {
        if (a.rewarded) fire("rewarded failed to show", a.rewarded->OnAdFailedToShow, why);
    });
}
const std::string& RewardedAd::ad_unit_id() const {
    return ad_->unit_id;
}

} // namespace kit::ads
