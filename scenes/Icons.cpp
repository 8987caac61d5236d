// Reading the icons once per run: every scene that asks for one gets the same decoded picture.
#include "scenes/Icons.h"

#include "engine/core/Log.h"
#include "engine/data/DataRoot.h"
#include "engine/image/Image.h"
#include "engine/ui/Texture.h"
#include "engine/ui/Ui.h"

#include <fstream>
#include <iterator>
#include <map>
#include <vector>

namespace scenes::icons {

std::filesystem::path folder() {
    try {
        return engine::data::data_root() / "icons";
    } catch (const std::exception&) {
        return {}; // no data folder: every icon draws as its plain colour, and the scenes say why
    }
}

std::shared_ptr<engine::Texture> get(const std::string& name) {
    // Read again when the data folder changes (a test's own, --data-root).
    static std::map<std::string, std::shared_ptr<engine::Texture>> cache;
    static unsigned version = engine::data::data_root_version();
    if (version != engine::data::data_root_version()) {
        cache.clear();
        version = engine::data::data_root_version();
    }
    if (auto it = cache.find(name); it != cache.end()) return it->second;
    const std::filesystem::path file = folder() / (name + ".png");
    std::ifstream in(file, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string why;
    std::optional<engine::Picture> pic;
    if (!in.bad() && !bytes.empty()) pic = engine::decode_image(bytes, &why);
    std::shared_ptr<engine::Texture> tex;
    if (pic && pic->valid()) {
        tex = std::make_shared<engine::Texture>();
        tex->width = pic->width;
        tex->height = pic->height;
        tex->rgba = std::move(pic->rgba);
        tex->name = name;
    } else {
        engine::log("icons: cannot read " + file.string() + (why.empty() ? "" : " (" + why + ")"));
    }
    cache[name] = tex; // a missing icon is reported once
    return tex;
}

} // namespace scenes::icons

namespace scenes {

engine::GameObject& with_icon(engine::Scene& s, engine::GameObject& button, const std::string& icon) {
    auto* rect = button.get_component<engine::UiRect>();
    if (!rect) return button;
    const float side = std::min(rect->h - 16.0f, 56.0f);
    engine::GameObject& g = s.create(button.name() + "_Icon");
    g.transform().set_parent(&button.transform());
    g.add_component<engine::UiRect>(rect->x + 12.0f, rect->y + (rect->h - side) * 0.5f, side, side);
    auto& img = g.add_component<engine::Image>(engine::Color::white());
    img.texture = icons::get(icon);
    img.raycast_target = false;
    if (engine::Transform* l = button.transform().find(button.name() + "_Label"))
        if (auto* lr = l->game_object().get_component<engine::UiRect>()) {
            lr->x = rect->x + side + 12.0f;
            lr->w = rect->w - side - 16.0f;
        }
    return button;
}

} // namespace scenes
