// Entry point of the siren-city executable.
#include <cstdio>

int main() {
    std::fprintf(stderr, "siren-city: the runner is being assembled\n");
    return 0;
}
