#pragma once
// Include before any mGBA header. The library's struct layouts depend on its build flags (the
// debugger members of mCore, for one), which the installed headers only see through flags.h.
#if defined(__has_include)
#if __has_include(<mgba/flags.h>)
#include <mgba/flags.h>
#endif
#endif

// Which audio interface the installed mGBA offers. The 0.11 line hands out an mAudioBuffer and its
// own rate; 0.10 exposes the two blip_buf channels, which the layer resamples itself.
#if defined(__has_include)
#if __has_include(<mgba-util/audio-buffer.h>)
#define KQ_MGBA_AUDIO_BUFFER 1
#endif
#endif
#ifndef KQ_MGBA_AUDIO_BUFFER
#define KQ_MGBA_AUDIO_BUFFER 0
#endif
