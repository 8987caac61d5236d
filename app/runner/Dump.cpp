// Building the dump lines. Floats go through their shortest text so the same state always prints the same.
#include "app/runner/Dump.h"

#include "engine/core/GameObject.h"
#include "engine/core/Store.h"
#include "engine/store/SqliteStore.h"
#include "engine/ui/Ui.h"

#include <sqlite3.h>

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace app {

using json = nlohmann::ordered_json;

json json_number(float v) {
    if (!std::isfinite(v)) return nullptr;
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf - 1, v);
    if (ec != std::errc()) return static_cast<double>(v);
    *end = '\0';
    return std::strtod(buf, nullptr);
}

std::string json_line(const json& j) {
    return j.dump(-1, ' ', false, json::error_handler_t::replace);
}

json dump_store_file(const std::filesystem::path& file) {
    json rows = json::array();
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return rows;
    }
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT key, kind, value FROM prefs ORDER BY key", -1, &st, nullptr) ==
        SQLITE_OK) {
        while (sqlite3_step(st) == SQLITE_ROW) {
            auto text = [&](int col) {
                const unsigned char* t = sqlite3_column_text(st, col);
                return t ? std::string(reinterpret_cast<const char*>(t), sqlite3_column_bytes(st, col))
                         : std::string();
            };
            json row;
            row["key"] = text(0);
            std::string kind = text(1);
            row["kind"] = kind;
            if (kind == "int")
                row["value"] = sqlite3_column_int64(st, 2);
            else if (kind == "float")
                row["value"] = json_number(static_cast<float>(sqlite3_column_double(st, 2)));
            else
                row["value"] = text(2);
            rows.push_back(std::move(row));
        }
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return rows;
}

json dump_store(engine::Store& store) {
    json rows = json::array();
    if (auto* file_store = dynamic_cast<engine::SqliteStore*>(&store))
        rows = dump_store_file(file_store->path());
    return json{{"store", rows}};
}

namespace {
json color_json(const engine::Color& c) {
    return json::array({json_number(c.r), json_number(c.g), json_number(c.b), json_number(c.a)});
}
} // namespace

json dump_object(const engine::GameObject& object) {
    json j;
    j["object"] = object.name();
    j["active"] = object.active_in_hierarchy();
    j["active_self"] = object.active_self();
    engine::Vec3 p = object.transform().position();
    j["position"] = json::array({json_number(p.x), json_number(p.y), json_number(p.z)});
    const auto* text = object.get_component<engine::Text>();
    j["text"] = text ? json(text->text) : json(nullptr);
    if (const auto* image = object.get_component<engine::Image>())
        j["color"] = color_json(image->color);
    else if (text)
        j["color"] = color_json(text->color);
    else
        j["color"] = nullptr;
    json children = json::array();
    for (engine::Transform* c : object.transform().children())
        children.push_back(c->game_object().name());
    j["children"] = std::move(children);
    return j;
}

json dump_panels() {
    json list = json::array();
    for (engine::GameObject* g : engine::ui::live_elements()) {
        const auto* text = g->get_component<engine::Text>();
        list.push_back(json{{"name", g->name()}, {"text", text ? json(text->text) : json(nullptr)}});
    }
    return json{{"panels", list}};
}

} // namespace app
