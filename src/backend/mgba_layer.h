#pragma once
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <vector>

// Thin layer over the mGBA library. The rest of the program sees only the core handle and the
// snapshot handle; every call into the library goes through these functions. A null core, a null
// argument or a missing member of the core's function table is silent (see each function).

struct mCore;
struct mLogger;
struct VFile;

#include "core/gba_keys.h"

// Rate of the stereo frames that kq_mgba_read_audio hands out.
inline constexpr unsigned kMgbaOutputSampleRate = 32768;

// Rows of the video buffer that kq_mgba_create is given.
inline constexpr unsigned kMgbaVideoRows = 160;

// Creates and boots a core on the ROM file; null (with one "[mgba] " line on stderr) on failure.
// `video_buffer` (may be null) holds kMgbaVideoRows rows of `stride` pixels: a ROM whose picture
// is larger is refused before it draws. Installs the program's logger first unless
// KQ_NATIVE_MGBA_LOGS is exactly "1".
mCore* kq_mgba_create(const char* rom_path, uint32_t* video_buffer, size_t stride);
void kq_mgba_destroy(mCore* core);
void kq_mgba_reset(mCore* core);
void kq_mgba_run_frame(mCore* core, GbaKeys keys);

// Reads up to `frames` stereo frames (left, right interleaved) into `dest`, which holds frames x 2
// samples. Returns the frames taken out of the core's audio buffer.
size_t kq_mgba_read_audio(mCore* core, int16_t* dest, size_t frames);
// The rate of those frames: kMgbaOutputSampleRate with mGBA 0.10 (the layer resamples the core's
// two channels to it), the core's own rate with 0.11; 0 without a core or its audio member.
unsigned kq_mgba_audio_sample_rate(mCore* core);

uint32_t kq_mgba_read8(mCore* core, uint32_t address);
uint32_t kq_mgba_read16(mCore* core, uint32_t address);
void kq_mgba_write8(mCore* core, uint32_t address, uint8_t value);
void kq_mgba_write16(mCore* core, uint32_t address, uint16_t value);

// Whether a state file carries the cartridge's save memory. Loading a state that carries it puts
// that memory back; loading one without it keeps the memory the cartridge holds.
enum class StateSaveMemory { included, left_out };

// Writes the state through a temporary file beside `path` that replaces it only once complete: a
// failed save leaves an existing file untouched and its line names the reason. Both are false,
// silently, for a null path or a core without the members a save state needs.
bool kq_mgba_save_state(mCore* core, const char* path, StateSaveMemory memory = StateSaveMemory::included);
// Loads the state file whole or changes nothing. A state of another save chip than
// `cartridge_chip` (the library's numbering, see state_save_type.h; -1 when not known) is refused.
bool kq_mgba_load_state(mCore* core, const char* path, int cartridge_chip = -1);

// The save chip the library gives the cartridge now, in the numbering of state_save_type.h; -1
// while it is not known and for a core other than a GBA's.
int kq_mgba_save_type(mCore* core);

// The library's record of the game's writes to the cartridge's save memory, taken between frames.
struct SaveWriteMark {
    int dirty = 0;
    uint32_t frame = 0;
};
SaveWriteMark kq_mgba_save_write_mark(mCore* core);
// Whether the library took a write to the save memory between the two marks (one frame apart): a
// write it drops, such as one of another chip's kind, does not count.
bool kq_mgba_save_written(const SaveWriteMark& before, const SaveWriteMark& after);

// In-memory save states, restorable any number of times until freed.
VFile* kq_mgba_capture_snapshot(mCore* core);
// Captures the core's state into an existing snapshot, reusing its memory where it is large
// enough. False (the snapshot's content then undefined, the handle still valid) on failure.
bool kq_mgba_recapture_snapshot(mCore* core, VFile* snapshot);
bool kq_mgba_restore_snapshot(mCore* core, VFile* snapshot);
size_t kq_mgba_snapshot_size(VFile* snapshot);
void kq_mgba_free_snapshot(VFile* snapshot);

// The cartridge's save memory (SRAM, flash or EEPROM, whichever the library detected). A copy goes
// into `out`: empty while the game has not used it and none was put in. False without a core or
// its member.
bool kq_mgba_read_save_memory(mCore* core, std::vector<uint8_t>& out);
// Puts `size` bytes in as the cartridge's save memory, like a cartridge holding them (bytes past
// the end read as erased, 0xFF); size 0 is an empty save memory. A save type already detected is
// kept. Meant for a core between frames; false (memory unchanged) without a core or its member.
bool kq_mgba_load_save_memory(mCore* core, const uint8_t* data, size_t size);

// The core's memory block with this internal name ("oam", "wram", "iwram"), or null. `size_out`
// (may be null) receives the block's size, 0 when none is returned.
void* kq_mgba_memory_block(mCore* core, const char* name, size_t* size_out);
void kq_mgba_set_video_buffer(mCore* core, uint32_t* buffer, size_t stride);

// The library's log callback: fatal, error and warning messages go to stderr after "[mgba] ",
// cut to 511 characters; every other level is dropped. `level` is the library's level bit. A
// message printed with the same format passes at most 3 times a second; the others are counted
// ("[mgba] last message repeated N times", see LogRepeatLimiter).
void kq_mgba_log(mLogger* logger, int category, int level, const char* format, va_list args);
// Prints what the log callback still holds back; kq_mgba_destroy calls it first.
void kq_mgba_flush_log();
