// The promotion manager's fetches, selections, banner cache and cache cleaner. Everything runs on the main
// loop; downloads and file reads go to the download facility's worker and come back through sequences.
#include "game/promo/IAS_Manager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/net/Await.h"
#include "engine/net/Downloader.h"
#include "engine/platform/AppServices.h"
#include "engine/ui/Texture.h"
#include "game/core/Prefs.h"
#include "game/promo/JarLoader.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <unistd.h>

namespace game {

// Set by awake(). The banner views look the manager up through this on each update, press and
// load, and do nothing while it is null.
engine::Ref<IAS_Manager> IAS_Manager::Instance;

namespace {

using json = nlohmann::json;
namespace fs = std::filesystem;

constexpr const char* kRerunText = "(This is a re-run to include apps already installed)";

// One catalogue slot, read and checked once per pass.
struct Slot {
    std::string adurl, imgurl, slotid;
    int screen = 0;
    std::string letter;
};

// The slot ids carry the screen in the character before the last, a digit 1 to 9.
bool read_slot(const json& entry, Slot& out) {
    // The three addresses and ids are copied out as strings, so a slot stays usable across
    // suspensions without pointing into the JSON document.
    if (!entry.is_object()) return false;
    const auto a = entry.find("adurl"), i = entry.find("imgurl"), s = entry.find("slotid");
    if (a == entry.end() || i == entry.end() || s == entry.end()) return false;
    if (!a->is_string() || !i->is_string() || !s->is_string()) return false;
    out.adurl = a->get<std::string>();
    out.imgurl = i->get<std::string>();
    out.slotid = s->get<std::string>();
    // The screen digit is read at size - 2, which would wrap around on a shorter id.
    if (out.slotid.size() < 2) return false;
    // Slot id "x2b" gives screen 2 and letter "b". A digit of 0 is refused, so screen - 1 is a
    // valid zero-based index wherever it is used later.
    const char digit = out.slotid[out.slotid.size() - 2];
    if (digit < '1' || digit > '9') return false;
    out.screen = digit - '0';
    out.letter = out.slotid.substr(out.slotid.size() - 1);
    return true;
}

// Every entry of the document's "slots" array as slots; false when the document or any entry is malformed.
bool read_slots(const json& doc, std::vector<Slot>& out) {
    const auto slots = doc.find("slots");
    if (slots == doc.end() || !slots->is_array()) return false;
    // On failure the list keeps the slots read before the bad entry, so a caller must drop it when
    // this returns false.
    out.clear();
    out.reserve(slots->size());
    for (const json& entry : *slots) {
        Slot s;
        if (!read_slot(entry, s)) return false;
        out.push_back(std::move(s));
    }
    return true;
}

// Checks the outer shape only: valid JSON, an object, a "slots" array. Parsing runs without
// exceptions, so broken text comes back as a discarded value and then as an empty optional. The
// entries themselves are judged later by read_slots().
std::optional<json> parse_catalogue(const std::string& text) {
    json doc = json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded() || !doc.is_object()) return std::nullopt;
    const auto slots = doc.find("slots");
    if (slots == doc.end() || !slots->is_array()) return std::nullopt;
    return doc;
}

engine::DownloadOptions catalogue_options() {
    engine::DownloadOptions o;
    o.max_bytes = IAS_Manager::kCatalogueMaxBytes;
    return o;
}

// Downloads and cache reads both use these options, so a picture from disk meets the same limits
// and decoding as one from the network.
engine::DownloadOptions image_options() {
    engine::DownloadOptions o;
    o.max_bytes = IAS_Manager::kImageMaxBytes;
    o.decode_image = true;
    o.max_image_width = IAS_Manager::kImageMaxSide;
    o.max_image_height = IAS_Manager::kImageMaxSide;
    return o;
}

const char* flag_text(bool b) {
    return b ? "True" : "False";
}

// The app id of a chosen back-screen address: after the first "=", up to the next "=" or the end.
std::optional<std::string> app_id_of(const std::string& address) {
    // "details?id=com.game" gives "com.game", and "a=b=c" gives "b". An address without "=" gives
    // no id, which makes the back-screen fetch stop.
    const std::size_t first = address.find('=');
    if (first == std::string::npos) return std::nullopt;
    const std::size_t second = address.find('=', first + 1);
    return address.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
}

// Explicit ASCII ranges keep the result independent of the locale. Path separators are not in the
// set, so an accepted name stays a single path component.
bool plain_name_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '-' || c == '_';
}

// A leading dot is refused because the temporary files of write_cache_file() start with one. Names
// over 100 characters fail too, and cache_name() then falls back to a hash.
bool plain_name(std::string_view name) {
    if (name.empty() || name == "." || name == ".." || name.front() == '.' || name.size() > 100) return false;
    return std::all_of(name.begin(), name.end(), plain_name_char);
}

// FNV-1a, 64 bits: stable across runs and machines, so a renamed file is found again next time.
std::uint64_t fnv1a(std::string_view text) {
    // The start value and multiplier are the standard 64-bit ones, and the multiplication relies
    // on unsigned wrap-around. Changing either would give hashed cache files new names and leave
    // the existing ones unused.
    std::uint64_t h = 14695981039346656037ull;
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

IAS_Manager::TexturePtr to_texture(const engine::Picture& picture, const std::string& name) {
    auto t = std::make_shared<engine::Texture>();
    t->width = picture.width;
    t->height = picture.height;
    t->rgba = picture.rgba;
    t->name = name;
    return t;
}

} // namespace

// ---- life cycle
// --------------------------------------------------------------------------------------------

void IAS_Manager::awake() {
    Instance = this;
}

// The installed list must be filled first, because both fetches filter their slots against it. The
// two fetches then run side by side, and either may finish first.
void IAS_Manager::start() {
    UpdateInstalledPackages();
    start_sequence(FetchMainBanners({}));
    start_sequence(FetchBackscreenBanners(false));
}

void IAS_Manager::update() {
    if (runtime().input().get_key_down(engine::Key::G)) ResetMainBanners();
}

void IAS_Manager::DebugLog(const std::string& Message) {
    // The manager's diagnostics go nowhere; tests may keep them to read back.
    if (keep_debug_texts) debug_texts_.push_back(Message);
}

// ---- the tests both selections use ------------------------------------------------------------------------

bool IAS_Manager::installed(const std::string& adurl) const {
    // An app counts as installed when its package id occurs anywhere in the store address. With an
    // empty list nothing counts as installed and no slot is filtered out.
    return std::any_of(_InstalledApps.begin(), _InstalledApps.end(),
                       [&](const std::string& app) { return adurl.find(app) != std::string::npos; });
}

bool IAS_Manager::own_app(const std::string& adurl) const {
    // The main selection applies this in the first run and in the re-run alike: only the installed
    // test can be lifted, so the game does not offer itself there.
    return adurl.find(BundleID) != std::string::npos;
}

bool IAS_Manager::isAd(int screen) const {
    // Decides whether a screen's rotation counter is saved. Screens 6 to 9 have no flag, so their
    // counter is never written back.
    switch (screen) {
    case 1:
        return isAd1;
    case 2:
        return isAd2;
    case 3:
        return isAd3;
    case 4:
        return isAd4;
    case 5:
        return isAd5;
    default:
        return false;
    }
}

// ---- the main selection -----------------------------------------------------------------------------------

engine::Sequence IAS_Manager::FetchMainBanners(std::vector<bool> SkipInstalledCheck) {
    // An empty list means a first run; a re-run gets one flag per screen. The list is taken by
    // value, so the sequence owns its copy while it is suspended.
    const bool rerun = !SkipInstalledCheck.empty();
    DebugLog(std::string("Fetching main banners..") + (rerun ? kRerunText : ""));

    // The catalogue is downloaded once and kept, so the re-run and later resets work from memory.
    // A failed or malformed download leaves it unset.
    if (!MainRootNode) {
        engine::DownloadHandle h = engine::downloader().get(IAS_AdURL, catalogue_options());
        co_await engine::wait_download(h);
        if (!h.ok()) {
            DebugLog("Main catalogue download failed: " + h.error());
            co_return;
        }
        std::optional<json> doc = parse_catalogue(h.text());
        if (!doc) {
            DebugLog("Main catalogue is not a slot list");
            co_return;
        }
        // Served from the highest screen down: reversed, it runs from screen 1 upwards.
        json reversed = json::array();
        // Null entries are dropped here, since read_slots() would refuse the whole catalogue for a
        // single one. Slots served as 2b, 2a, 1b, 1a are stored as 1a, 1b, 2a, 2b, the order the
        // grouping pass insists on.
        const json& served = (*doc)["slots"];
        for (auto it = served.rbegin(); it != served.rend(); ++it)
            if (!it->is_null()) reversed.push_back(*it);
        MainRootNode = json{{"slots", std::move(reversed)}};
    }

    std::vector<Slot> slots;
    if (!read_slots(*MainRootNode, slots)) {
        DebugLog("Main catalogue has a malformed slot");
        co_return;
    }
    // Looks at the list by reference, so it also sees the flags appended after the grouping pass.
    // A screen beyond the list keeps its installed check.
    auto skip_installed_check = [&](int screen) {
        const std::size_t i = static_cast<std::size_t>(screen - 1);
        return !SkipInstalledCheck.empty() && i < SkipInstalledCheck.size() && SkipInstalledCheck[i];
    };

    // Grouping pass: one grouping per screen, in order, with the slots eligible in this run.
    std::vector<IAS_Grouping> screens;
    // Screens start at 1, so 0 makes the first slot open a new screen.
    int previous = 0;
    for (const Slot& s : slots) {
        if (s.screen != previous) {
            // Screens must come in unbroken blocks counted from 1: 1, 1, 2 passes, while 1, 3 and
            // 1, 2, 1 both end the fetch. This is what makes screens[s.screen - 1] a valid index
            // below.
            if (s.screen != static_cast<int>(screens.size()) + 1) {
                DebugLog("Main catalogue screens are out of order at slot " + s.slotid);
                co_return;
            }
            screens.emplace_back();
            screens[s.screen - 1].ScreenID = s.screen;
            previous = s.screen;
        }
        // The filters come after the screen has been opened, so a screen that loses all its slots
        // still has a grouping and is noticed as empty below.
        if (own_app(s.adurl)) continue;
        if (!skip_installed_check(s.screen) && installed(s.adurl)) continue;
        screens[s.screen - 1].SlotIDs.push_back(s.letter);
    }

    // Empty screens: a first run hands over to a re-run that offers their installed apps.
    bool any_empty = false;
    for (const IAS_Grouping& g : screens) {
        // In a first run this builds the flags for the re-run. In a re-run the new flags land
        // behind the ones passed in, which keep answering for their screens. A first run that gets
        // past the check below has only false flags here, so both passes filter alike.
        SkipInstalledCheck.push_back(g.SlotIDs.empty());
        if (g.SlotIDs.empty()) {
            any_empty = true;
            engine::log("All games in slot installed (Main) Screen ID: " + std::to_string(g.ScreenID));
        }
    }
    // With only screen 2 of three empty, the re-run receives false, true, false and lifts the
    // installed check for screen 2 alone. A re-run that still finds an empty screen ends without a
    // selection, so the fetch cannot restart itself endlessly.
    if (any_empty) {
        if (!rerun) start_sequence(FetchMainBanners(std::move(SkipInstalledCheck)));
        co_return;
    }

    // Selection pass: each screen's rotation counter picks one of its eligible slots.
    std::vector<int> counters;
    previous = 0;
    int position = 0;
    // These filters must match those of the grouping pass: position counts eligible slots, and the
    // counter's range comes from the grouping's size.
    for (const Slot& s : slots) {
        if (own_app(s.adurl)) continue;
        if (!skip_installed_check(s.screen) && installed(s.adurl)) continue;
        if (s.screen == previous) {
            ++position;
        } else {
            const std::string key = Prefs::key(Prefs::kIasAdSlot, s.screen - 1);
            const int stored = Prefs::get_int(key, 0);
            // Widened before adding, so a stored counter at the largest int does not overflow.
            // With three eligible slots, a stored 1 moves on to 2, the last slot, and a stored 2
            // gives 3, which is out of range and returns to 0.
            const auto next = static_cast<long long>(stored) + 1;
            const auto count = static_cast<long long>(screens[s.screen - 1].SlotIDs.size());
            // A counter from a damaged save (negative) starts the rotation again instead of hiding the
            // screen.
            counters.push_back(next >= 0 && next < count ? static_cast<int>(next) : 0);
            // Screens without the flag keep their stored value, so they compute the same position
            // in each selection as long as their eligible slots stay the same.
            if (isAd(s.screen)) Prefs::set_int(key, counters.back());
            previous = s.screen;
            position = 0;
        }
        // The counter is below the number of eligible slots, so exactly one slot per screen
        // matches. Entry i of both lists therefore belongs to screen i + 1, which the loading pass
        // and the banner numbers depend on.
        if (position == counters.back()) {
            Main_BannerURLs.push_back(s.adurl);
            Main_BannerImageURLs.push_back(s.imgurl);
        }
    }

    // Loading pass: screens left out of includedScreenIDs keep an empty placeholder.
    for (std::size_t i = 0; i < Main_BannerURLs.size(); ++i) {
        // Added before the screen is tested, so a skipped screen still takes its place and the
        // later textures keep their index.
        Main_BannerTextures.push_back(std::make_shared<engine::Texture>());
        const int screen = static_cast<int>(i) + 1;
        if (!includedScreenIDs.empty() &&
            std::find(includedScreenIDs.begin(), includedScreenIDs.end(), screen) == includedScreenIDs.end())
            continue;
        // A sequence hands its results back through these shared holders, which stay alive however
        // long the load is suspended. LoadBanner() only ever sets ok to false, so it has to start
        // as true.
        auto texture = std::make_shared<TexturePtr>();
        auto ok = std::make_shared<bool>(true);
        co_await LoadBanner(Main_BannerImageURLs[i], false, texture, ok);
        // A cache file that cannot be deleted or written ends the whole selection here, before it
        // is marked ready.
        if (!*ok) co_return;
        // The list is a member and the load may have been suspended for many frames, so its size
        // is checked again.
        if (i < Main_BannerTextures.size()) Main_BannerTextures[i] = *texture;
    }

    co_await engine::end_of_frame();
    // Raised only after the lists are complete, because the views test this flag before asking for
    // a picture. The time stamp then tells them to take their picture over again.
    _Main_IASReady = true;
    _MainLastUpdated = static_cast<float>(runtime().time().realtime_since_startup);
    OnIASComplete();
}

// ---- the back-screen selection ----------------------------------------------------------------------------

engine::Sequence IAS_Manager::FetchBackscreenBanners(bool SkipInstalledCheck) {
    DebugLog(std::string("Fetching backscreen banners..") + (SkipInstalledCheck ? kRerunText : ""));

    if (!BackscreenRootNode) {
        engine::DownloadHandle h = engine::downloader().get(IAS_AdURL_Backscreen, catalogue_options());
        co_await engine::wait_download(h);
        if (!h.ok()) {
            DebugLog("Backscreen catalogue download failed: " + h.error());
            co_return;
        }
        // A malformed answer leaves the node empty, so a later fetch would download it again.
        BackscreenRootNode = parse_catalogue(h.text());
        if (!BackscreenRootNode) {
            DebugLog("Backscreen catalogue is not a slot list");
            co_return;
        }
    }

    std::vector<Slot> slots;
    if (!read_slots(*BackscreenRootNode, slots)) {
        DebugLog("Backscreen catalogue has a malformed slot");
        co_return;
    }
    // A huge catalogue is compared against every app chosen so far: the pass goes on in the next frame
    // whenever it has held this one for a few milliseconds.
    auto slice_start = std::chrono::steady_clock::now();
    std::size_t compared = 0;
    for (const Slot& s : slots) {
        engine::log(std::to_string(s.screen));
        // Only the installed test depends on the run. The comparison with the apps already chosen
        // below applies in both.
        bool excluded = !SkipInstalledCheck && installed(s.adurl);
        for (const std::string& chosen : Backscreen_BannerURLs) {
            // Duplicates are recognised by app id, not by whole address: of two slots that
            // advertise the same app, the first one is kept.
            const std::optional<std::string> id = app_id_of(chosen);
            if (!id) {
                DebugLog("Backscreen address without an app id: " + chosen);
                co_return;
            }
            if (s.adurl.find(*id) != std::string::npos) excluded = true;
        }
        if (!excluded) {
            Backscreen_BannerURLs.push_back(s.adurl);
            Backscreen_BannerImageURLs.push_back(s.imgurl);
        }
        // Adds roughly the comparisons this slot cost, so the clock is read only now and then.
        // With 200 apps chosen each slot adds 201, and the limit of 20000 is passed after 100
        // slots.
        compared += Backscreen_BannerURLs.size() + 1;
        if (compared > 20000) {
            compared = 0;
            if (std::chrono::steady_clock::now() - slice_start > std::chrono::milliseconds(4)) {
                co_await engine::next_frame();
                // The time spent waiting for the next frame must not count against the new slice.
                slice_start = std::chrono::steady_clock::now();
            }
        }
    }

    // A negative limit would turn into a huge unsigned number, so it is raised to 0 first.
    const auto limit = static_cast<std::size_t>(std::max(0, Backscreen_AdLimit));
    if (!SkipInstalledCheck && Backscreen_BannerURLs.size() < limit) {
        DebugLog("Less than " + std::to_string(Backscreen_AdLimit) + " games in slot installed (Backscreen)");
        // The lists are not cleared for the re-run: the apps chosen so far stay and are recognised
        // by their ids, so it adds only apps that were left out as installed.
        start_sequence(FetchBackscreenBanners(true));
        co_return;
    }

    const int count = static_cast<int>(Backscreen_BannerURLs.size());
    engine::Random& random = runtime().random();
    // Addresses and image addresses are swapped with the same indices, so entry i of one still
    // belongs to entry i of the other. Shuffling comes before loading, so the pictures fetched are
    // those of the shuffled front.
    for (int i = 0; i < count; ++i) {
        const int r = random.range_int(i, count - 1);
        std::swap(Backscreen_BannerURLs[i], Backscreen_BannerURLs[r]);
        std::swap(Backscreen_BannerImageURLs[i], Backscreen_BannerImageURLs[r]);
    }

    for (std::size_t i = 0; i < limit && i < Backscreen_BannerImageURLs.size(); ++i) {
        auto texture = std::make_shared<TexturePtr>();
        auto ok = std::make_shared<bool>(true);
        co_await LoadBanner(Backscreen_BannerImageURLs[i], true, texture, ok);
        if (!*ok) co_return;
        // Appended even when no picture came back, which keeps texture i in step with address i.
        Backscreen_BannerTextures.push_back(*texture);
        engine::log("test>>>>>>" + std::to_string(Backscreen_BannerTextures.size()));
    }
    if (Backscreen_BannerURLs.size() < limit) co_return; // too few apps even with the installed ones

    co_await engine::end_of_frame();
    _Backscreen_IASReady = true;
    _BackscreenLastUpdated = static_cast<float>(runtime().time().realtime_since_startup);
    OnIASComplete();
}

// ---- resets and the views' queries ------------------------------------------------------------------------

void IAS_Manager::ResetMainBanners() {
    // Does nothing while a selection is still being made, since clearing the lists would pull them
    // away from the running fetch. The catalogue and the cached textures stay, so the new
    // selection mostly works from memory and moves on the saved rotation counters.
    if (!_Main_IASReady) return;
    _Main_IASReady = false;
    Main_BannerURLs.clear();
    Main_BannerImageURLs.clear();
    Main_BannerTextures.clear();
    start_sequence(FetchMainBanners({}));
}

void IAS_Manager::ResetBackscreenBanners() {
    // The same guard as for the main banners. The fetch starts as a first run again, so installed
    // apps are left out at first and the order is shuffled anew.
    if (!_Backscreen_IASReady) return;
    _Backscreen_IASReady = false;
    Backscreen_BannerURLs.clear();
    Backscreen_BannerImageURLs.clear();
    Backscreen_BannerTextures.clear();
    start_sequence(FetchBackscreenBanners(false));
}

// Banner numbers start at 1. A number outside the list gives an empty string, which the banner
// view takes as nothing to open.
std::string IAS_Manager::GetAdURL(int bannerIndex, bool isBackscreen) {
    engine::log("BannerIndex>>>>>>>>>>>" + std::to_string(bannerIndex));
    DebugLog("GetAdURL requested! bannerIndex:" + std::to_string(bannerIndex) +
             ", isBackscreen:" + flag_text(isBackscreen));
    const std::vector<std::string>& urls = isBackscreen ? Backscreen_BannerURLs : Main_BannerURLs;
    std::string url;
    if (bannerIndex >= 1 && static_cast<std::size_t>(bannerIndex) <= urls.size()) url = urls[bannerIndex - 1];
    DebugLog("GetAdURL return URL: " + url);
    return url;
}

IAS_Manager::TexturePtr IAS_Manager::GetAdTexture(int bannerIndex, bool isBackscreen) {
    engine::log("GetAdTexture requested! bannerIndex:" + std::to_string(bannerIndex) +
                ", isBackscreen:" + flag_text(isBackscreen));
    engine::log("COUNT IS>>>>>>>>>>>>>>" + std::to_string(Backscreen_BannerTextures.size()));
    const std::vector<TexturePtr>& list = isBackscreen ? Backscreen_BannerTextures : Main_BannerTextures;
    // Null also stands in the list for a banner whose load gave no picture, and the view then
    // keeps waiting. A main screen left out of includedScreenIDs returns its empty placeholder
    // instead, which is not null.
    if (bannerIndex < 1 || static_cast<std::size_t>(bannerIndex) > list.size()) return nullptr;
    return list[bannerIndex - 1];
}

void IAS_Manager::ProcessRequest(const std::string& URL) {
    start_sequence(SendRequest(URL));
}

// The address is taken by value because the sequence can outlive the caller's string. The answer
// is not looked at; waiting just keeps the handle alive until the request is over.
engine::Sequence IAS_Manager::SendRequest(std::string URL) {
    // The same rule as every other request: only http and https, with the catalogue's size cap.
    engine::DownloadHandle h = engine::downloader().get(std::move(URL), catalogue_options());
    co_await engine::wait_download(h);
}

void IAS_Manager::UpdateInstalledPackages() {
    _InstalledApps.clear();
    const std::string answers[] = {JarLoader::GetPackageList("com.lumenoak."),
                                   JarLoader::GetPackageList("com.qirra.")};
    // With both answers empty the list stays cleared, and no app is treated as installed.
    if (answers[0].empty() && answers[1].empty()) return;
    for (const std::string& answer : answers)
        if (!answer.empty()) append_installed(answer, _InstalledApps);
}

// Applies the same two checks as the fetches without touching the manager's state. Returns the
// number of slots, where 0 is a valid empty catalogue and -1 means malformed.
int IAS_Manager::read_catalogue(const std::string& text) {
    const std::optional<json> doc = parse_catalogue(text);
    std::vector<Slot> slots;
    if (!doc || !read_slots(*doc, slots)) return -1;
    return static_cast<int>(slots.size());
}

// Appends to the list without clearing it, so several answers can be collected. " a,b,, c,\n" is
// trimmed, loses its last comma, and yields "a", "b" and "c".
void IAS_Manager::append_installed(std::string_view answer, std::vector<std::string>& apps) {
    auto trim = [](std::string_view s) {
        const auto blank = [](char c) {
            return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
        };
        while (!s.empty() && blank(s.front()))
            s.remove_prefix(1);
        while (!s.empty() && blank(s.back()))
            s.remove_suffix(1);
        return s;
    };
    std::string_view rest = trim(answer);
    // The last character goes whatever it is, so the answer has to end with a separator: "a,b"
    // without one would lose its "b".
    if (!rest.empty()) rest.remove_suffix(1); // the separator after the last id
    std::vector<std::string_view> pieces;
    std::size_t from = 0;
    // A start equal to the length is still allowed: it yields an empty piece, which is dropped,
    // and the loop then ends because no comma follows.
    while (from <= rest.size()) {
        const std::size_t comma = rest.find(',', from);
        const std::string_view piece =
            rest.substr(from, comma == std::string_view::npos ? std::string_view::npos : comma - from);
        if (!piece.empty()) pieces.push_back(piece);
        if (comma == std::string_view::npos) break;
        from = comma + 1;
    }
    if (pieces.empty()) {
        engine::log("Installed package array length was 0");
        return;
    }
    for (std::string_view p : pieces)
        apps.emplace_back(trim(p));
}

// ---- the banner cache -------------------------------------------------------------------------------------

std::string IAS_Manager::image_identity(std::string_view address) {
    // The part before the first "?" names the image whatever its version. "img/a.png?12" has the
    // identity "img/a.png" and the stamp 12; without a "?" the whole address is the identity.
    return std::string(address.substr(0, address.find('?')));
}

int IAS_Manager::image_stamp(std::string_view address) {
    const std::size_t first = address.find('?');
    if (first == std::string_view::npos) return 0;
    std::string_view text = address.substr(first + 1);
    text = text.substr(0, text.find('?'));
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text between the first and second "?" must be a number that fits an int.
    // "a.png?12?x" gives 12, while "a.png?12x", an empty stamp and an overflowing one all give 0.
    if (ec != std::errc() || end != text.data() + text.size()) return 0;
    return value;
}

IAS_Manager::CacheName IAS_Manager::cache_name(std::string_view identity, int stamp) {
    // "img/a.b.png" with stamp 12 becomes base "a.b", extension ".png" and name "a.b_12.png". The
    // stamp in the name gives a new version its own file, and the old one is left to the cache
    // cleaner.
    const std::size_t slash = identity.find_last_of('/');
    const std::string_view last = slash == std::string_view::npos ? identity : identity.substr(slash + 1);
    const std::size_t dot = last.find_last_of('.');
    CacheName n;
    // A dot in first place does not start an extension. Such a base begins with a dot, fails the
    // name check below and is replaced by a hash.
    if (dot == std::string_view::npos || dot == 0) {
        n.base = std::string(last);
    } else {
        n.base = std::string(last.substr(0, dot));
        n.extension = std::string(last.substr(dot));
    }
    const std::string stamp_text = "_" + std::to_string(stamp);
    n.name = n.base + stamp_text + n.extension;
    // Both are tested because a plain base can still give a bad name, through an odd extension or
    // by passing 100 characters once the stamp is added. The hash covers the full identity, not
    // just its last part.
    if (!plain_name(n.base) || !plain_name(n.name)) {
        char hash[32];
        std::snprintf(hash, sizeof hash, "banner-%016llx", static_cast<unsigned long long>(fnv1a(identity)));
        n.base = hash;
        // A short plain extension is kept so the file still says what it holds.
        const bool plain_extension =
            n.extension.size() >= 2 && n.extension.size() <= 6 &&
            std::all_of(n.extension.begin() + 1, n.extension.end(), [](char c) {
                return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
            });
        if (!plain_extension) n.extension.clear();
        n.name = n.base + stamp_text + n.extension;
    }
    return n;
}

fs::path IAS_Manager::cache_dir() const {
    // A folder set on the manager goes before the platform's data path. An empty result means
    // there is no cache folder: LoadBanner() then downloads without writing a file, and the
    // cleaner does nothing.
    fs::path dir = cache_dir_.empty() ? fs::path(engine::app_services().persistent_data_path()) : cache_dir_;
    std::error_code ec;
    if (!dir.empty() && !dir.is_absolute()) {
        fs::path absolute = fs::absolute(dir, ec);
        if (!ec) dir = absolute;
    }
    return dir;
}

// Looks only at the textures held in memory; files on disk are LoadBanner()'s business. URL is the
// identity without its stamp.
bool IAS_Manager::NeedToDownload(const std::string& URL, int TimeStamp) {
    const auto it = CachedURLs.find(URL);
    if (it == CachedURLs.end()) {
        DebugLog("We need to download " + URL + " because we haven't cached it yet!");
        return true;
    }
    // Tests for a different stamp, not a newer one, so a catalogue that goes back to an earlier
    // version is followed too.
    if (it->second != TimeStamp) {
        DebugLog("We need to re-download " + URL + " because it's out of date!");
        return true;
    }
    DebugLog("Don't need to re-download " + URL +
             " because we have it stored in a list and the timestamp is up to date!");
    return false;
}

void IAS_Manager::SetCachedTexture(const std::string& URL, int TimeStamp, TexturePtr DLTexture) {
    // Stamp and texture must be set together: once the stamp matches, LoadBanner() hands out the
    // stored texture without another look.
    CachedURLs[URL] = TimeStamp;
    CachedTextures[URL] = std::move(DLTexture);
}

engine::Sequence IAS_Manager::LoadBanner(std::string address, bool backscreen,
                                         std::shared_ptr<TexturePtr> out, std::shared_ptr<bool> ok) {
    const std::string variant = backscreen ? "Backscreen" : "Main";
    // A cache file that fails to load is deleted and the image downloaded; the bound only guards against
    // a file that keeps coming back.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const std::string identity = image_identity(address);
        const int stamp = image_stamp(address);
        // Asked again on each attempt, because the other selection may have loaded the same image
        // while this one was waiting.
        if (!NeedToDownload(identity, stamp)) {
            *out = CachedTextures[identity];
            co_return;
        }
        DebugLog((backscreen ? "Re-downloading (backscreen) " : "Re-downloading (main) ") + identity);
        const CacheName name = cache_name(identity, stamp);
        const fs::path dir = cache_dir();
        const fs::path path = dir.empty() ? fs::path() : dir / name.name;
        std::error_code ec;
        // The status is taken without following links, so only a regular file in the folder itself
        // counts as cached.
        const bool exists = !path.empty() && fs::is_regular_file(fs::symlink_status(path, ec));
        const std::string lines[] = {"Filename: " + name.base, "Filetype: " + name.extension,
                                     "FullFilename: " + name.name, "LocalName: " + path.string()};
        for (const std::string& line : lines) {
            if (backscreen)
                engine::log(line);
            else
                DebugLog(line);
        }

        // UseCaching governs reading only: with it off the image is downloaded even if the file
        // exists, and the download is still written to the cache folder.
        const bool from_network = !(exists && UseCaching);
        std::error_code version_ec;
        // Which version of the file is read: the other selection may replace a broken file meanwhile, and
        // its new file must not be deleted for this read's failure.
        const fs::file_time_type read_version =
            exists ? fs::last_write_time(path, version_ec) : fs::file_time_type{};
        engine::DownloadHandle h;
        if (!from_network) {
            ++files_read_;
            h = engine::downloader().read_file(path, image_options());
        } else {
            DebugLog((backscreen ? "Re-downloading banner from URL: "
                                 : "Re-downloading (main) banner from URL: ") +
                     address);
            ++requests_sent_;
            h = engine::downloader().get(address, image_options());
        }
        // The other selection can run during this wait and may load the same image or replace the
        // same file, so the state of the file has to be checked again afterwards.
        co_await engine::wait_download(h);

        if (!h.ok()) {
            DebugLog("IAS Image (" + variant + ") Error: " + h.error());
            if (!from_network) {
                std::error_code now_ec;
                // An error left from the earlier status query must not be taken for a failed
                // deletion.
                ec.clear();
                // Deletes only the version that was read. If the file has been replaced or has
                // vanished meanwhile, it is left alone and the next attempt looks afresh.
                if (fs::last_write_time(path, now_ec) == read_version && !now_ec) fs::remove(path, ec);
                if (ec) {
                    DebugLog("IAS Image (" + variant + ") cannot delete " + path.string() + ": " +
                             ec.message());
                    *ok = false;
                    co_return;
                }
                continue;
            }
        }
        if (from_network && h.ok() && !path.empty()) {
            std::string error;
            // A failed write returns before the memory cache is touched, so a later load of this
            // image starts over.
            if (!write_cache_file(path, h.bytes(), error)) {
                DebugLog("IAS Image (" + variant + ") cannot write " + path.string() + ": " + error);
                *ok = false;
                co_return;
            }
        }
        if (!from_network) {
            // Marks the file as used now, so the cleaner measures its age from the last read and
            // not from the download. A failure here is only logged, as the picture itself has
            // arrived.
            fs::last_write_time(path, fs::file_time_type::clock::now(), ec);
            if (ec)
                DebugLog("IAS Image (" + variant +
                         ") File IO Exception with set last write time: " + ec.message());
        }
        TexturePtr texture = h.image() ? to_texture(*h.image(), identity) : nullptr;
        SetCachedTexture(identity, stamp, texture);
        *out = std::move(texture);
        co_return;
    }
    *out = nullptr;
}

bool IAS_Manager::write_cache_file(const fs::path& path, const std::vector<std::uint8_t>& bytes,
                                   std::string& error) {
    // Together with the process id this gives each write its own temporary name. A plain counter
    // is enough because writes run on the main loop.
    static unsigned counter = 0;
    std::error_code ec;
    // The result is not tested: if the folder is missing, opening the file below fails and reports
    // it.
    fs::create_directories(path.parent_path(), ec);
    // Hidden, so it never takes a cache file's name; renamed into place only once it is whole.
    const fs::path temp = path.parent_path() / (".tmp-" + path.filename().string() + "-" +
                                                std::to_string(::getpid()) + "-" + std::to_string(++counter));
    {
        std::ofstream file(temp, std::ios::binary | std::ios::trunc);
        if (file)
            file.write(reinterpret_cast<const char*>(bytes.data()),
                       static_cast<std::streamsize>(bytes.size()));
        // Pushes the buffered bytes out, so that a full disk shows up here and not after the file
        // has taken its final name.
        if (file) file.flush();
        if (!file) {
            error = "write failed";
            file.close();
            fs::remove(temp, ec);
            return false;
        }
        file.close();
        // Closing can fail as well, and such a file must not reach the cache.
        if (!file) {
            error = "close failed";
            fs::remove(temp, ec);
            return false;
        }
    }
    // The temporary file lies in the same folder, so this is a plain rename that replaces an
    // existing file in one step. A reader finds the old file or the whole new one, never a part.
    fs::rename(temp, path, ec);
    if (ec) {
        error = ec.message();
        std::error_code ignored;
        fs::remove(temp, ignored);
        return false;
    }
    return true;
}

void IAS_Manager::OnIASComplete() {
    // Both fetches call this, and the one that finishes second starts the cleaning. By then the
    // files read for either selection carry a fresh time and are spared.
    if (_Main_IASReady && _Backscreen_IASReady && !CacheCleanedThisSession) CleanOldCacheData();
}

void IAS_Manager::CleanOldCacheData() {
    // Set before anything can return early, so the cleaning is tried once per session even without
    // a cache folder.
    CacheCleanedThisSession = true;
    const fs::path dir = cache_dir();
    if (dir.empty()) return;
    std::error_code ec;
    const auto now = fs::file_time_type::clock::now();
    // The age limit is given in seconds and has to be in the file clock's own unit before it can
    // be added to a file time.
    const auto max_age = std::chrono::duration_cast<fs::file_time_type::duration>(
        std::chrono::duration<double>(kCacheMaxAgeSeconds));
    // Only the files directly inside the cache folder; the save lives beside it, never in it.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        // Separate from the loop's error code: a problem with one file skips that file, while an
        // error in the listing itself ends the loop.
        std::error_code e;
        const fs::file_status st = it->symlink_status(e);
        if (e || fs::is_directory(st)) continue;
        const auto written = fs::last_write_time(it->path(), e);
        if (e) continue;
        // Age alone decides, not the name, so leftover temporary files go too. Nothing that has to
        // last may be kept directly in this folder.
        if (written + max_age <= now) {
            fs::remove(it->path(), e);
            if (e) DebugLog("Cannot delete old cache file " + it->path().string() + ": " + e.message());
        }
    }
}

} // namespace game
