// Console lines made on the audio thread, posted from the main thread.
#pragma once

#include "AudioThreadPosts.h"
