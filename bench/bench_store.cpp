// How much one saved-progress write costs on the SQLite store: a changed value (a synced commit) and an
// unchanged one (skipped by the cache).
#include "engine/store/SqliteStore.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// A store in a fresh folder under /tmp, removed afterwards.
struct TempStore {
    TempStore() {
        std::string pattern = (std::filesystem::temp_directory_path() / "siren-bench-XXXXXX").string();
        if (char* made = ::mkdtemp(pattern.data())) dir = made;
        store = engine::SqliteStore::open_file(dir / "progress.sqlite");
    }
    ~TempStore() {
        store.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::filesystem::path dir;
    std::shared_ptr<engine::SqliteStore> store;
};

void BM_StoreChangedIntWrite(benchmark::State& state) {
    TempStore t;
    if (!t.store) {
        state.SkipWithError("cannot open the store");
        return;
    }
    int value = 0;
    for (auto _ : state)
        t.store->set_int("total_diamond_collected", ++value);
    state.counters["commits"] = static_cast<double>(t.store->write_count());
}
BENCHMARK(BM_StoreChangedIntWrite)->Unit(benchmark::kMicrosecond);

void BM_StoreUnchangedIntWrite(benchmark::State& state) {
    TempStore t;
    if (!t.store) {
        state.SkipWithError("cannot open the store");
        return;
    }
    t.store->set_int("total_diamond_collected", 100);
    for (auto _ : state)
        t.store->set_int("total_diamond_collected", 100);
    state.counters["commits"] = static_cast<double>(t.store->write_count());
}
BENCHMARK(BM_StoreUnchangedIntWrite);

} // namespace

BENCHMARK_MAIN();
