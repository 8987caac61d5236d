// Must not build: stb belongs to engine/image alone (decode and encode through its public interface).
#include <stb_image.h>
