// Addresses of the application store's pages that the game's buttons open: an app's page and the
// developer's page, each with the id as the query key "id".
#pragma once

#include <string>
#include <string_view>

namespace game {

class StorePages {
  public:
    // The store's own host; the only place it is written.
    static constexpr std::string_view kStoreHost = "https://apps.sirencity.games";

    static std::string app_page(std::string_view package_id);
    static std::string developer_page(std::string_view developer_id);
    // Percent-encodes every byte outside A-Z a-z 0-9 - . _ ~ (upper-case hex); a blank becomes "+".
    static std::string url_encode(std::string_view text);

    // Open the page through the app's services.
    static void open_app_page(std::string_view package_id);
    static void open_developer_page(std::string_view developer_id);
};

} // namespace game
