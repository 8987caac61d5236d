// Reading the icons once per run: every scene that asks for one gets the same decoded picture.
#include "scenes/Icons.h"

#include "engine/core/Log.h"
#include "engine/net/Image.h"
#include "engine/ui/Texture.h"
#include "engine/ui/Ui.h"

#include <fstream>
#include <iterator>
#include <map>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace scenes::icons {

namespace {

std::filesystem::path executable_dir() {
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : exe.parent_path();
}

} // namespace

std::filesystem::path folder() {
    const std::filesystem::path exe = executable_dir();
    for (const std::filesystem::path& root : {exe / "data", exe.parent_path() / "data"}) {
        std::error_code ec;
        if (std::filesystem::is_directory(root / "icons", ec)) return root / "icons";
    }
    return exe / "data" / "icons";
}

std::shared_ptr<engine::Texture> get(const std::string& name) {
    static std::map<std::string, std::shared_ptr<engine::Texture>> cache;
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
