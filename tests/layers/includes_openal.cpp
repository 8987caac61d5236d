// Must not build: OpenAL belongs to the sound back end (app/audio) alone.
#include <AL/al.h>
