#pragma once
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
