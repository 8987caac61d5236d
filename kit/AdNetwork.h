// A small advertising network of our own with the shape of a phone ad SDK: initialise with an application
// id; interstitial, banner and rewarded ad objects created for an ad-unit id, loaded with a default request,
// reporting their events. The adverts are Siren City's own house adverts drawn through the UI model.
// Like a real network it answers later: every event reaches its handler on the main loop after a load delay
// (real time), never inside the call that caused it. Fill rate, delay and failure text are settings, and the
// draws come from the network's own random source, seeded from the game's, so headless runs repeat exactly.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace kit::ads {

// What the tests and the command line set ("fill=0.5,delay=1.2,cap=180,grace=120,message=No fill" or "off").
struct NetworkSettings {
    bool enabled = true;     // off: every load fails with the failure message
    float fill_rate = 1.0f;  // share of loads that get an advert
    float load_delay = 1.0f; // seconds of real time before a load answers
    std::string failure_message = "No fill";
    // Frequency cap, as networks give publishers: seconds of game time after an interstitial before the next
    // one reports loaded, and seconds of game time at the start of a player's first game with none at all.
    float interstitial_cap = 180.0f;
    float first_game_grace = 120.0f;
};
// Nullopt with a message in `error` for text it cannot read.
std::optional<NetworkSettings> parse_settings(std::string_view text, std::string& error);
void configure(const NetworkSettings& settings);
const NetworkSettings& settings();

// The network's ids. Scenes set the production ones; `Test_Ad_Ids` switches to the test ones.
inline constexpr const char* kAppIdPrefix = "sca-app-";
inline constexpr const char* kUnitIdPrefix = "sca-unit-";
inline constexpr const char* kTestAppId = "sca-app-test~0000000000";
inline constexpr const char* kTestInterstitialId = "sca-unit-test/interstitial";
inline constexpr const char* kTestBannerId = "sca-unit-test/banner";
inline constexpr const char* kTestRewardedId = "sca-unit-test/rewarded";

// Starts the network for this runtime (its adverts live in the persistent scene). Loads before it fail.
void initialize(const std::string& app_id);
bool initialized();
// Tells the network that this is the player's first game, so the grace of the settings applies from now.
void set_first_game(bool first);
// Seconds of game time the network has run (it stops while the game is frozen), and whether an interstitial
// may show now under the cap and the grace.
double game_clock();
bool interstitial_allowed();
// True while a full-screen advert covers the game (the game is frozen behind it).
bool full_screen_showing();

// A request with no options: every request is one.
struct AdRequest {};

// Where a banner sits, in the SDK's numbering.
enum class AdPosition {
    Top = 0,
    Bottom = 1,
    TopLeft = 2,
    TopRight = 3,
    BottomLeft = 4,
    BottomRight = 5,
    Center = 6
};
struct AdSize {
    int width = 320, height = 50;
    static AdSize banner() { return {}; }
};
struct Reward {
    std::string type;
    double amount = 0.0;
};

class AdObject;

class InterstitialAd {
  public:
    explicit InterstitialAd(std::string ad_unit_id);
    ~InterstitialAd();
    std::function<void()> OnAdLoaded;
    std::function<void(const std::string&)> OnAdFailedToLoad;
    std::function<void()> OnAdOpening;
    std::function<void()> OnAdClosed;
    std::function<void()> OnAdLeavingApplication;
    void LoadAd(const AdRequest& request);
    bool IsLoaded() const;
    void Show();
    const std::string& ad_unit_id() const;

  private:
    std::shared_ptr<AdObject> ad_;
};

class BannerView {
  public:
    BannerView(std::string ad_unit_id, AdSize size, AdPosition position);
    ~BannerView();
    std::function<void()> OnAdLoaded;
    std::function<void(const std::string&)> OnAdFailedToLoad;
    std::function<void()> OnAdOpening;
    std::function<void()> OnAdClosed;
    std::function<void()> OnAdLeavingApplication;
    void LoadAd(const AdRequest& request);
    void Show();
    void Hide();
    bool IsLoaded() const;
    const std::string& ad_unit_id() const;

  private:
    std::shared_ptr<AdObject> ad_;
};

class RewardedAd {
  public:
    explicit RewardedAd(std::string ad_unit_id);
    ~RewardedAd();
    std::function<void()> OnAdLoaded;
    std::function<void(const std::string&)> OnAdFailedToLoad;
    std::function<void()> OnAdOpening;
    std::function<void(const std::string&)> OnAdFailedToShow;
    std::function<void(const Reward&)> OnUserEarnedReward;
    std::function<void()> OnAdClosed;
    void LoadAd(const AdRequest& request);
    bool IsLoaded() const;
    void Show();
    const std::string& ad_unit_id() const;

  private:
    std::shared_ptr<AdObject> ad_;
};

// Names of the house adverts' objects, so the runner and tests can close them.
inline constexpr const char* kInterstitialPanel = "AdInterstitial";
inline constexpr const char* kInterstitialClose = "AdInterstitialClose";
inline constexpr const char* kInterstitialOpen = "AdInterstitialLearnMore";
inline constexpr const char* kBannerPanel = "AdBanner";
inline constexpr const char* kRewardedPanel = "AdRewarded";
inline constexpr const char* kRewardedCountdown = "AdRewardedCountdown";
inline constexpr const char* kRewardedSkip = "AdRewardedSkip";
inline constexpr const char* kRewardedClose = "AdRewardedClose";
// Seconds before the interstitial's close button appears, and the rewarded video's length.
inline constexpr float kCloseDelay = 2.0f;
inline constexpr float kRewardedLength = 5.0f;

} // namespace kit::ads
