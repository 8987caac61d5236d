// Frame time of the real city as a player sees it: the fire engine driving in full traffic, then parked at a
// burning site with the water jet on, drawn offscreen at 1280 × 720 on Mesa's software renderer with two
// threads. Prints p50 and p99 of the drawing (GL work finished) and of the whole frame (game step + drawing)
// at the default quality level and at the highest, over steady frames: the renderer first readies its
// programs one a frame (drawing each once so the driver compiles it), and those frames, like any later one
// that readies or first draws a program, are reported apart.
//
//   bench_render [--frames N] [--png DIR] [--size WxH] [--level L] [--dump FILE]
//
// --dump appends a line a frame to FILE: phase, game step, submission, drawing, processor time, what was
// drawn.
#include "app/render/OffscreenContext.h"
#include "app/render/Renderer.h"
#include "engine/core/MemoryStore.h"
#include "engine/core/Runtime.h"
#include "engine/looks/Camera.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Ui.h"
#include "game/gameplay/GameManager.h"
#include "game/gameplay/VehicleManager.h"
#include "game/missions/CALLSYSTEM.h"
#include "kit/FollowCamera.h"
#include "kit/RoadTraffic.h"
#include "kit/VehicleController.h"
#include "kit/WaterCannon.h"
#include "scenes/CityLayout.h"
#include "scenes/Scenes.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

using namespace engine;

namespace {

constexpr float kDt = 1.0f / 60.0f;

struct Figures {
    double p50 = 0, p99 = 0;
};

Figures percentiles(std::vector<double> ms) {
    Figures f;
    if (ms.empty()) return f;
    std::sort(ms.begin(), ms.end());
    f.p50 = ms[ms.size() / 2];
    f.p99 = ms[std::min(ms.size() - 1, static_cast<std::size_t>(static_cast<double>(ms.size()) * 0.99))];
    return f;
}

// Processor time of the whole process (the game thread and the rasteriser's threads), which a busy machine
// inflates far less than the wall clock.
double cpu_ms() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

double now_ms() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// The city after the garage: the fire engine picked, traffic filled, driving.
struct City {
    Runtime rt{7};
    City() {
        rt.set_store(std::make_shared<MemoryStore>());
        scenes::register_all(rt);
        rt.load_scene(1);
        rt.frame(kDt);
        if (Selectable* car = ui::find_control("Car1")) car->press();
        rt.frame(kDt);
        for (int i = 0; i < 600 && !gm().Current_Player; ++i)
            rt.frame(kDt);
    }
    game::GameManager& gm() { return *game::GameManager::Instance; }
    GameObject& truck() { return gm().Current_Player->game_object(); }
    void drive(float throttle, float steer) {
        if (auto* c = truck().get_component<kit::VehicleController>()) c->set_input(throttle, steer, 0.0f);
    }
    // Lights the site's fires, parks the truck at its approach facing the first fire, turns the jet on.
    void burn_and_spray(int site_index) {
        const scenes::JobSite& site = scenes::city_layout().sites.at(static_cast<std::size_t>(site_index));
        game::CALLSYSTEM* calls = game::CALLSYSTEM::Instance_CallingSystem.get();
        if (calls && site_index < static_cast<int>(calls->FireMission.size()))
            if (GameObject* root = calls->FireMission[static_cast<std::size_t>(site_index)].get())
                root->set_active(true);
        if (auto* c = truck().get_component<kit::VehicleController>()) c->set_input(0.0f, 0.0f, 1.0f, true);
        Transform& t = truck().transform();
        const Vec3 to = site.fires.front().position - site.approach;
        t.set_position(site.approach + Vec3(0, 1.5f, 0));
        t.set_rotation(quat_from_euler({0, yaw_of(to), 0}));
        if (auto* body = truck().get_component<Rigidbody>()) body->set_velocity(Vec3(0));
        if (gm().Vehicle_instance) gm().Vehicle_instance->WaterSpray_ON();
        target = site.fires.front().position;
        // A bystander's view over the truck onto the site, so the fires and the jet fill the picture.
        if (Camera* cam = Camera::main()) {
            if (auto* follow = cam->game_object().get_component<kit::FollowCamera>())
                follow->set_enabled(false);
            const Vec3 back = glm::normalize(Vec3(-to.x, 0.0f, -to.z));
            cam->transform().set_position(site.approach + back * 10.0f + Vec3(0, 7, 0));
            cam->transform().look_at(target + Vec3(0, 1.5f, 0));
        }
    }
    void aim() {
        if (auto* cannon = truck().get_component_in_children<kit::WaterCannon>()) cannon->aim_at(target);
    }
    Vec3 target{0.0f};
};

struct Options {
    int frames = 240;
    int width = 1280, height = 720;
    int only_level = -1;
    std::string png_dir;
    std::string dump_path; // one line a frame: phase, times and what was drawn
};

bool save(app::render::OffscreenContext& ctx, const std::string& dir, const std::string& name) {
    if (dir.empty()) return true;
    std::string error;
    const std::string path = dir + "/" + name + ".png";
    if (!app::render::write_png(path, ctx.read_pixels(), &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return false;
    }
    std::printf("wrote %s\n", path.c_str());
    return true;
}

void run_level(app::render::OffscreenContext& ctx, int level, const Options& opt) {
    app::render::Renderer renderer;
    std::string error;
    if (!renderer.init(error)) {
        std::fprintf(stderr, "renderer: %s\n", error.c_str());
        std::exit(2);
    }
    renderer.set_quality(level);
    City city;
    double submit_ms = 0;
    auto draw = [&] {
        ctx.bind();
        const double s0 = now_ms();
        renderer.draw_world(city.rt, opt.width, opt.height);
        submit_ms = now_ms() - s0;
        glFinish();
    };
    FILE* dump = opt.dump_path.empty() ? nullptr : std::fopen(opt.dump_path.c_str(), "a");
    auto record = [&](const char* phase, double step, double drawing, double cpu) {
        if (!dump) return;
        const app::render::RenderStats& s = renderer.stats();
        std::fprintf(
            dump,
            "%d %s step %.2f submit %.2f draw %.2f cpu %.2f sprites %d shapes %d calls %d lamps %d shadow "
            "texels %d\n",
            level, phase, step, submit_ms, drawing, cpu, s.particles, s.instances, s.draw_calls, s.lamps,
            s.shadow_redrawn);
    };

    // Driving in traffic: the fill happens in the first two seconds.
    city.drive(1.0f, 0.0f);
    city.rt.run_frames(150, kDt);
    // The same game frame drawn again until every program this level draws is ready, so that the frames
    // measured below are the same ones whatever the readying took.
    std::vector<double> ready_ms;
    int first_used = 0; // programs the first frame drew unreadied
    do {
        const double t0 = now_ms();
        draw();
        if (ready_ms.empty()) first_used = renderer.stats().programs_first_used;
        ready_ms.push_back(now_ms() - t0);
        record("readying", 0, ready_ms.back(), 0);
    } while (renderer.stats().programs_unready > 0 && ready_ms.size() < 200);
    const Figures readying = percentiles(ready_ms);
    const double ready_worst = *std::max_element(ready_ms.begin(), ready_ms.end());
    std::vector<double> draw_ms, frame_ms, draw_cpu, unsteady_ms;
    // A frame that readied or first drew a program counts apart.
    auto steady = [&] {
        const app::render::RenderStats& s = renderer.stats();
        return s.programs_readied == 0 && s.programs_first_used == 0;
    };
    const std::string tag = "level" + std::to_string(level);
    draw();
    save(ctx, opt.png_dir, tag + "_driving");
    for (int i = 0; i < opt.frames / 2; ++i) {
        const double t0 = now_ms();
        city.rt.frame(kDt);
        const double t1 = now_ms(), c1 = cpu_ms();
        draw();
        const double t2 = now_ms();
        record("driving", t1 - t0, t2 - t1, cpu_ms() - c1);
        if (!steady()) {
            unsteady_ms.push_back(t2 - t0);
            continue;
        }
        draw_cpu.push_back(cpu_ms() - c1);
        draw_ms.push_back(t2 - t1);
        frame_ms.push_back(t2 - t0);
    }
    const Figures driving = percentiles(draw_ms);
    const auto* traffic = city.rt.find_object_of_type<kit::RoadTraffic>();
    const int cars = traffic ? traffic->ai_vehicle_count() : 0;

    // A burning site with the jet on.
    city.burn_and_spray(1);
    for (int i = 0; i < 90; ++i) {
        city.aim();
        city.rt.frame(kDt);
    }
    draw();
    save(ctx, opt.png_dir, tag + "_fire");
    int particles = 0;
    for (int i = 0; i < opt.frames / 2; ++i) {
        city.aim();
        const double t0 = now_ms();
        city.rt.frame(kDt);
        const double t1 = now_ms(), c1 = cpu_ms();
        draw();
        const double t2 = now_ms();
        record("fire", t1 - t0, t2 - t1, cpu_ms() - c1);
        particles = std::max(particles, renderer.stats().particles);
        if (!steady()) {
            unsteady_ms.push_back(t2 - t0);
            continue;
        }
        draw_cpu.push_back(cpu_ms() - c1);
        draw_ms.push_back(t2 - t1);
        frame_ms.push_back(t2 - t0);
    }
    const app::render::RenderStats& st = renderer.stats();
    const Figures d = percentiles(draw_ms), f = percentiles(frame_ms), c = percentiles(draw_cpu);
    std::printf(
        "level %d %-8s scale %.2f shadow %4d particles %.2f | %d traffic, %d shapes drawn, %d culled, "
        "%d sprites, %d draw calls\n",
        level, app::render::quality_level(level).name, app::render::quality_level(level).render_scale,
        app::render::quality_level(level).shadow_size, app::render::quality_level(level).particle_share, cars,
        st.instances, st.culled, particles, st.draw_calls);
    std::printf("  readying:      %zu frames until every program was ready (the first drew %d), p50 %.2f ms, "
                "worst %.2f ms\n",
                ready_ms.size(), first_used, readying.p50, ready_worst);
    std::printf("  drawing:       p50 %.2f ms  p99 %.2f ms  (%zu steady frames", d.p50, d.p99,
                draw_ms.size());
    if (!unsteady_ms.empty())
        std::printf("; %zu more readied or first drew a program, worst %.2f ms", unsteady_ms.size(),
                    *std::max_element(unsteady_ms.begin(), unsteady_ms.end()));
    std::printf(")\n");
    std::printf("  (driving alone p50 %.2f ms  p99 %.2f ms)\n", driving.p50, driving.p99);
    std::printf("  whole frame:   p50 %.2f ms  p99 %.2f ms\n", f.p50, f.p99);
    std::printf("  drawing, processor time of all threads: p50 %.2f ms  p99 %.2f ms\n", c.p50, c.p99);
    if (dump) std::fclose(dump);
}

} // namespace

int main(int argc, char** argv) {
    Options opt;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--frames" && i + 1 < argc) {
            opt.frames = std::max(2, std::atoi(argv[++i]));
        } else if (a == "--png" && i + 1 < argc) {
            opt.png_dir = argv[++i];
        } else if (a == "--dump" && i + 1 < argc) {
            opt.dump_path = argv[++i];
        } else if (a == "--level" && i + 1 < argc) {
            opt.only_level = std::atoi(argv[++i]);
        } else if (a == "--size" && i + 1 < argc) {
            if (std::sscanf(argv[++i], "%dx%d", &opt.width, &opt.height) != 2) return 2;
        } else {
            std::fprintf(
                stderr,
                "usage: bench_render [--frames N] [--png DIR] [--size WxH] [--level L] [--dump FILE]\n");
            return 2;
        }
    }
    // Software rendering with two threads, as most players without a GPU driver run it.
    setenv("LP_NUM_THREADS", "2", 0);
    std::string error;
    auto ctx = app::render::OffscreenContext::create(opt.width, opt.height, error);
    if (!ctx) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    std::printf("%s, %s, %dx%d, LP_NUM_THREADS=%s\n", ctx->backend().c_str(),
                reinterpret_cast<const char*>(glGetString(GL_RENDERER)), opt.width, opt.height,
                std::getenv("LP_NUM_THREADS"));
    std::vector<int> levels = {app::render::kDefaultQuality, app::render::kQualityLevels - 1};
    if (opt.only_level >= 0) levels = {opt.only_level};
    for (int level : levels)
        run_level(*ctx, level, opt);
    return 0;
}
