// The cross-promotion manager: fetches the catalogue of the maker's other apps, keeps the main banner
// selection (one slot per screen, rotating from fetch to fetch) and the back-screen selection (three apps in
// a random order), leaves out installed apps, and loads every chosen banner through a memory cache and a
// cache file per image version.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/core/Sequence.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
struct Texture;
}

namespace game {

// One main screen during a selection: its number and the slot letters eligible in this run.
class IAS_Grouping {
  public:
    int ScreenID = 0;
    std::vector<std::string> SlotIDs;
};

class IAS_Manager : public engine::Behaviour {
  public:
    using TexturePtr = std::shared_ptr<engine::Texture>;

    // The most recently created manager.
    static engine::Ref<IAS_Manager> Instance;

    std::string BundleID = "com.Lumenoak.Pellucid";
    std::map<std::string, int> CachedURLs;
    std::map<std::string, TexturePtr> CachedTextures;
    std::vector<int> includedScreenIDs;
    std::string IAS_AdURL = std::string(kDefaultCatalogue);
    std::string IAS_AdURL_Backscreen = std::string(kDefaultCatalogue);
    std::vector<std::string> Main_BannerURLs;
    std::vector<std::string> Main_BannerImageURLs;
    std::vector<TexturePtr> Main_BannerTextures;
    int Backscreen_AdLimit = 3;
    std::vector<std::string> Backscreen_BannerURLs;
    std::vector<std::string> Backscreen_BannerImageURLs;
    std::vector<TexturePtr> Backscreen_BannerTextures;
    bool UseCaching = true;
    bool CacheCleanedThisSession = false;
    std::optional<nlohmann::json> BackscreenRootNode;
    std::optional<nlohmann::json> MainRootNode;
    bool isAd1 = false, isAd2 = false, isAd3 = false, isAd4 = false, isAd5 = false;

    // Where the catalogue is served when the scene names no other address.
    static constexpr std::string_view kDefaultCatalogue = "http://127.0.0.1:8719/ad/1.json";
    // Limits on what a server may send: the catalogue, and each banner image (bytes and pixels).
    static constexpr std::size_t kCatalogueMaxBytes = 1u << 20;
    static constexpr std::size_t kImageMaxBytes = 4u << 20;
    static constexpr int kImageMaxSide = 2048;
    // Cache files untouched this long are deleted.
    static constexpr double kCacheMaxAgeSeconds = 2592000.0;

    bool Main_IASReady() const { return _Main_IASReady; }
    bool Backscreen_IASReady() const { return _Backscreen_IASReady; }
    float MainLastUpdated() const { return _MainLastUpdated; }
    float BackscreenLastUpdated() const { return _BackscreenLastUpdated; }
    const std::vector<std::string>& InstalledApps() const { return _InstalledApps; }
    void InstalledApps(std::vector<std::string> apps) { _InstalledApps = std::move(apps); }

    void awake() override;
    void start() override;
    void update() override;

    std::string GetAdURL(int bannerIndex, bool isBackscreen);
    TexturePtr GetAdTexture(int bannerIndex, bool isBackscreen);
    void ResetMainBanners();
    void ResetBackscreenBanners();
    // Sends a GET to an http or https address and drops the answer.
    void ProcessRequest(const std::string& URL);
    // Asks the installed-apps bridge for the maker's apps on this machine.
    void UpdateInstalledPackages();
    // One answer of the bridge ("id1, id2,") appended as ids: trimmed, the final separator dropped, split
    // at ",", empty pieces left out.
    static void append_installed(std::string_view answer, std::vector<std::string>& apps);
    // Reads a served catalogue the way both fetches do: the slot list with every slot checked. The number of
    // slots, or -1 when the text is not a catalogue or a slot is malformed.
    static int read_catalogue(const std::string& text);

    bool NeedToDownload(const std::string& URL, int TimeStamp);
    void SetCachedTexture(const std::string& URL, int TimeStamp, TexturePtr DLTexture);
    void OnIASComplete();
    void CleanOldCacheData();

    // Image address parts: the identity before the first "?" and the stamp after it (0 when absent or not
    // a 32-bit decimal number).
    static std::string image_identity(std::string_view address);
    static int image_stamp(std::string_view address);
    // The cache file name of an identity and stamp: base + "_" + stamp + extension. A base that is not a
    // plain, short name of letters, digits, ".", "-" and "_" becomes one made from a hash of the identity,
    // so no name can leave the cache folder or hide there.
    struct CacheName {
        std::string base, extension, name;
    };
    static CacheName cache_name(std::string_view identity, int stamp);
    // The cache folder (the app's files folder beside the store); tests may point it elsewhere.
    std::filesystem::path cache_dir() const;
    void set_cache_dir(std::filesystem::path dir) { cache_dir_ = std::move(dir); }

    // The texts handed to the silent diagnostic hook, kept only when asked (tests).
    bool keep_debug_texts = false;
    const std::vector<std::string>& debug_texts() const { return debug_texts_; }
    // Cache files read and banner requests sent by this manager (both selections).
    int files_read() const { return files_read_; }
    int requests_sent() const { return requests_sent_; }

  protected:
    void DebugLog(const std::string& Message);

    bool _Main_IASReady = false;
    bool _Backscreen_IASReady = false;
    std::vector<std::string> _InstalledApps;
    float _MainLastUpdated = 0.0f;
    float _BackscreenLastUpdated = 0.0f;

  private:
    engine::Sequence FetchMainBanners(std::vector<bool> SkipInstalledCheck);
    engine::Sequence FetchBackscreenBanners(bool SkipInstalledCheck);
    // The banner load step; leaves the texture in `out` and clears `ok` on a file error that ends the fetch.
    engine::Sequence LoadBanner(std::string address, bool backscreen, std::shared_ptr<TexturePtr> out,
                                std::shared_ptr<bool> ok);
    engine::Sequence SendRequest(std::string URL);

    bool installed(const std::string& adurl) const;
    bool own_app(const std::string& adurl) const;
    bool isAd(int screen) const;
    // Writes bytes to the cache file through a temporary name in the same folder; false on any error.
    bool write_cache_file(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes,
                          std::string& error);

    std::filesystem::path cache_dir_;
    std::vector<std::string> debug_texts_;
    int files_read_ = 0;
    int requests_sent_ = 0;
};

} // namespace game
