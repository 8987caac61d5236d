// Building and opening the store page addresses.
#include "game/core/StorePages.h"

#include "engine/platform/AppServices.h"

namespace game {

std::string StorePages::url_encode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (char ch : text) {
        // Going through unsigned char keeps bytes from 0x80 up positive where char is signed, so
        // both indexes into kHex stay within 0..15.
        auto c = static_cast<unsigned char>(ch);
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                     c == '.' || c == '_' || c == '~';
        if (plain) {
            out += ch;
        } else if (c == ' ') {
            out += '+'; // the store's query values take a blank as "+"
        } else {
            out += '%';
            // High half first: "/" is 0x2F, so 2 and 15 give "%2F". A literal "+" becomes "%2B"
            // and cannot be mistaken for an encoded blank.
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

// Only the id is encoded. An "&" or "=" inside it therefore stays part of the id's value instead
// of starting another query parameter.
std::string StorePages::app_page(std::string_view package_id) {
    return std::string(kStoreHost) + "/store/apps/details?id=" + url_encode(package_id);
}

std::string StorePages::developer_page(std::string_view developer_id) {
    return std::string(kStoreHost) + "/store/apps/developer?id=" + url_encode(developer_id);
}

void StorePages::open_app_page(std::string_view package_id) {
    engine::app_services().open_url(app_page(package_id));
}

void StorePages::open_developer_page(std::string_view developer_id) {
    engine::app_services().open_url(developer_page(developer_id));
}

} // namespace game
