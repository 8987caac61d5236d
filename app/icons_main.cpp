// siren-icons DIR: writes the game's icons as PNGs into DIR (data/icons/ of the project), each through a
// temporary file renamed into place.
#include "engine/image/Image.h"
#include "scenes/IconArt.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <system_error>

// Encodes each icon of the art list as a PNG and puts it into the folder given as the only
// argument. Bytes go to NAME.png.part first and are renamed to NAME.png only once written in full,
// so a failed write leaves an existing icon as it was. The first failure ends the run with status
// 1, keeping the icons already finished; a wrong argument count gives 2.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: siren-icons DIR\n";
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    for (const scenes::icon_art::Icon& icon : scenes::icon_art::all()) {
        const std::vector<std::uint8_t> png = engine::encode_png(icon.picture);
        const std::filesystem::path file = dir / (icon.name + ".png");
        const std::filesystem::path part = dir / (icon.name + ".png.part");
        {
            std::ofstream out(part, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
            out.close();
            // Checked after close(), which flushes, so a full disk or a folder that could not be
            // created shows up here.
            if (png.empty() || !out) {
                std::cerr << "siren-icons: cannot write " << part.string() << "\n";
                std::filesystem::remove(part, ec);
                return 1;
            }
        }
        std::filesystem::rename(part, file, ec);
        if (ec) {
            std::cerr << "siren-icons: cannot write " << file.string() << ": " << ec.message() << "\n";
            return 1;
        }
    }
    return 0;
}
