#include "backend/mgba_layer.h"

#include "backend/mgba_compat.h"
#include "backend/state_extdata.h"
#include "backend/state_png.h"
#include "backend/state_save_type.h"
#include "core/console.h"
#include "core/log_repeat_limiter.h"
#include "platform/file_io.h"
#include "platform/process.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

#include <mgba/core/config.h>
#include <mgba/core/core.h>
#include <mgba/core/log.h>
#include <mgba/core/serialize.h>
#include <mgba/internal/defines.h>
#include <mgba/internal/gba/serialize.h>
#include <mgba-util/memory.h>
#include <mgba-util/vfs.h>
#if KQ_MGBA_AUDIO_BUFFER
#include <mgba-util/audio-buffer.h>
#else
#include <mgba/core/blip_buf.h>
#endif

namespace {

constexpr int kStateFlags = SAVESTATE_SAVEDATA;
constexpr size_t kAudioBuffers = 2048;

void log_callback(mLogger* logger, int category, enum mLogLevel level, const char* format, va_list args) {
    kq_mgba_log(logger, category, static_cast<int>(level), format, args);
}

// The one logger record, installed as the library's default at every core creation.
mLogger g_logger = {log_callback, nullptr};

bool exactly_one(const char* value) { return value != nullptr && std::strcmp(value, "1") == 0; }

#if !KQ_MGBA_AUDIO_BUFFER
// 0.10 cores hand out two blip_buf channels; resample both to the program's output rate.
void set_output_rate(mCore* core) {
    if (!core->getAudioChannel || !core->frequency) return;
    const double clock = static_cast<double>(core->frequency(core));
    for (int ch = 0; ch < 2; ++ch) {
        if (blip_t* blip = core->getAudioChannel(core, ch)) blip_set_rates(blip, clock, kMgbaOutputSampleRate);
    }
}
#endif

// The members the library calls to write or read a state that carries save data.
bool can_save_state(const mCore* core) {
    return core != nullptr && core->stateSize && core->saveState && core->savedataClone
#if KQ_MGBA_AUDIO_BUFFER
           && core->saveExtraState
#endif
        ;
}

bool can_load_state(const mCore* core) {
    return core != nullptr && core->stateSize && core->loadState && core->savedataRestore
#if KQ_MGBA_AUDIO_BUFFER
           && core->loadExtraState
#endif
        ;
}

bool is_gba(mCore* core) { return core->platform && core->platform(core) == mPLATFORM_GBA; }

// A GBA core's save memory as the library keeps it; null for another core.
const GBASavedata* gba_savedata(mCore* core) {
    if (core == nullptr || core->board == nullptr || !is_gba(core)) return nullptr;
    return &static_cast<const GBA*>(core->board)->memory.savedata;
}

// The save chip a GBA core's state records; not known for another core's.
int save_type_of(mCore* core, const void* state, size_t state_size) {
    if (!is_gba(core) || state_size != sizeof(GBASerializedState)) return kSaveTypeUnknown;
    return static_cast<int8_t>(static_cast<const GBASerializedState*>(state)->savedata.type);
}

bool is_png(VFile* file) {
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    uint8_t start[8];
    const bool png = file->seek(file, 0, SEEK_SET) == 0 && file->read(file, start, sizeof start) == sizeof start &&
                     std::memcmp(start, signature, sizeof start) == 0;
    file->seek(file, 0, SEEK_SET);
    return png;
}

// The library's own state loader puts a state file's save memory into the cartridge even when the
// core refuses the state (another game's, a newer version, a bad program counter), trusts the
// sizes in the file's extra-data table, and puts in a save memory shorter than the cartridge's
// over the start of it. Here a file loads whole or changes nothing: it is checked against itself
// first (a plain state's extra-data table, a PNG state's chunks and streams), a state of another
// save chip than `cartridge_chip` is refused, and the save memory follows only a state the core
// accepted and only when it fills the cartridge's save memory exactly. `why` says what was wrong
// with the file.
bool load_state_file(mCore* core, VFile* file, int cartridge_chip, std::string& why) {
    const size_t state_size = core->stateSize(core);
    const ssize_t file_size = file->size(file);
    if (file_size > 0) {
        const StateFileRead read = [file](uint64_t offset, void* out, size_t size) {
            return file->seek(file, static_cast<off_t>(offset), SEEK_SET) == static_cast<off_t>(offset) &&
                   file->read(file, out, size) == static_cast<ssize_t>(size);
        };
        // A PNG state carries its parts as zlib streams in chunks, which the library's reader trusts.
        why = is_png(file) ? state_png_fault(static_cast<uint64_t>(file_size), state_size, read)
                           : state_extdata_fault(static_cast<uint64_t>(file_size), state_size, read);
        if (!why.empty()) return false;
        file->seek(file, 0, SEEK_SET);  // the checks leave the file anywhere; the library also starts at 0
    }
    mStateExtdata extdata;
    mStateExtdataInit(&extdata);
    void* state = mCoreExtractState(core, file, &extdata);  // null for a file shorter than a state
    mStateExtdataItem item{};
    const bool has_save = mStateExtdataGet(&extdata, EXTDATA_SAVEDATA, &item) && item.data != nullptr;
    // The running game and its save memory, put back when the state's save memory turns out not
    // to fit the cartridge.
    std::vector<uint8_t> running(has_save ? state_size : 0), running_save;
    if (has_save) {
        core->saveState(core, running.data());
        kq_mgba_read_save_memory(core, running_save);
    }
    // The state switches the cartridge to its save chip, and a game that saves to another chip
    // saves nothing: once the cartridge's chip is known, a state of another one is refused.
    if (state != nullptr) why = save_type_fault(cartridge_chip, save_type_of(core, state, state_size));
    const auto put_back = [&] {
        core->loadState(core, running.data());
        // Switching to the state's save type may have grown a save memory of another size.
        std::vector<uint8_t> now;
        kq_mgba_read_save_memory(core, now);
        if (now != running_save) kq_mgba_load_save_memory(core, running_save.data(), running_save.size());
    };
    bool loaded = state != nullptr && why.empty() && core->loadState(core, state);
    if (state != nullptr) mappedMemoryFree(state, state_size);
    if (loaded && has_save) {
        // The state sets the cartridge's save type, and with it the size of its save memory.
        std::vector<uint8_t> cartridge;
        kq_mgba_read_save_memory(core, cartridge);
        if (static_cast<size_t>(item.size) != cartridge.size()) {
            why = "its save memory is " + std::to_string(item.size) + " bytes, the cartridge's is " +
                  std::to_string(cartridge.size());
            put_back();
            loaded = false;
        }
    }
#if KQ_MGBA_AUDIO_BUFFER
    // The 0.11 line restores more parts of the file: once accepted, it loads the file whole.
    loaded = loaded && mCoreLoadStateNamed(core, file, kStateFlags);
#else
    if (loaded && has_save && !core->savedataRestore(core, item.data, static_cast<size_t>(item.size), true)) {
        why = "the cartridge did not take its save memory";
        put_back();
        loaded = false;
    }
#endif
    mStateExtdataDeinit(&extdata);
    return loaded;
}

bool fits_video_buffer(const mCore* core, size_t stride, const char* rom_path) {
    unsigned width = 0, height = 0;
#if KQ_MGBA_AUDIO_BUFFER
    if (core->baseVideoSize) core->baseVideoSize(core, &width, &height);
#else
    if (core->desiredVideoDimensions) core->desiredVideoDimensions(core, &width, &height);
#endif
    if (width <= stride && height <= kMgbaVideoRows) return true;
    kq::err_linef("[mgba] the ROM draws a %u x %u picture, larger than the %zu x %u screen: %s", width, height,
                  stride, kMgbaVideoRows, rom_path);
    return false;
}

// Repeats of one library message are counted by the format it was printed with.
LogRepeatLimiter& log_limiter() {
    static LogRepeatLimiter limiter;
    return limiter;
}

void print_log_lines(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) kq::err_linef("[mgba] %s", line.c_str());
}

}  // namespace

void kq_mgba_log(mLogger* /*logger*/, int /*category*/, int level, const char* format, va_list args) {
    if ((level & 7) == 0 || format == nullptr) return;
    print_log_lines(log_limiter().admit(format, kqp::monotonic_ns(), [&] {
        char message[512];
        std::vsnprintf(message, sizeof message, format, args);
        return std::string(message);
    }));
}

void kq_mgba_flush_log() { print_log_lines(log_limiter().flush()); }

mCore* kq_mgba_create(const char* rom_path, uint32_t* video_buffer, size_t stride) {
    if (!exactly_one(std::getenv("KQ_NATIVE_MGBA_LOGS"))) mLogSetDefaultLogger(&g_logger);
    if (rom_path == nullptr) return nullptr;

    mCore* core = mCoreFind(rom_path);
    if (core == nullptr) {
        kq::err_linef("[mgba] mCoreFind returned NULL for %s", rom_path);
        return nullptr;
    }
    if (!core->init || !core->init(core)) {
        kq::err_line("[mgba] core->init failed");
        std::free(core);  // the library allocates cores with malloc; init released its own parts
        return nullptr;
    }
    if (!mCoreLoadFile(core, rom_path)) {
        kq::err_line("[mgba] mCoreLoadFile failed");
        core->deinit(core);
        return nullptr;
    }

    mCoreConfigInit(&core->config, nullptr);
    mCoreConfigLoad(&core->config);
    mCoreOptions opts{};
    mCoreConfigMap(&core->config, &opts);
    opts.audioBuffers = kAudioBuffers;
    opts.sampleRate = kMgbaOutputSampleRate;
    opts.volume = 0x100;
    opts.mute = false;
    opts.videoSync = false;
    opts.audioSync = false;
    mCoreConfigLoadDefaults(&core->config, &opts);
    mCoreConfigFreeOpts(&opts);
    mCoreConfigSetDefaultValue(&core->config, "idleOptimization", "detect");
    // A Game Boy ROM made for the Super Game Boy plays without its 256 x 224 border.
    mCoreConfigSetOverrideIntValue(&core->config, "sgb.borders", 0);
    mCoreLoadConfig(core);
    // The reset already draws, so a picture that does not fit the buffer is refused before it.
    if (video_buffer != nullptr && !fits_video_buffer(core, stride, rom_path)) {
        kq_mgba_destroy(core);
        return nullptr;
    }
    if (video_buffer != nullptr && core->setVideoBuffer) core->setVideoBuffer(core, video_buffer, stride);
    if (core->setAudioBufferSize) core->setAudioBufferSize(core, kAudioBuffers);
    if (core->reset) core->reset(core);
#if !KQ_MGBA_AUDIO_BUFFER
    set_output_rate(core);
#endif
    return core;
}

void kq_mgba_destroy(mCore* core) {
    kq_mgba_flush_log();
    if (core == nullptr || !core->deinit) return;
    mCoreConfigDeinit(&core->config);  // the core's deinit leaves its configuration to its owner
    core->deinit(core);
}

void kq_mgba_reset(mCore* core) {
    if (core != nullptr && core->reset) core->reset(core);
}

void kq_mgba_run_frame(mCore* core, GbaKeys keys) {
    if (core == nullptr) return;
    if (core->setKeys) core->setKeys(core, static_cast<uint32_t>(keys));
    if (core->runFrame) core->runFrame(core);
}

size_t kq_mgba_read_audio(mCore* core, int16_t* dest, size_t frames) {
    if (core == nullptr || dest == nullptr || frames == 0) return 0;
#if KQ_MGBA_AUDIO_BUFFER
    if (!core->getAudioBuffer) return 0;
    mAudioBuffer* buffer = core->getAudioBuffer(core);
    if (buffer == nullptr) return 0;
    return mAudioBufferRead(buffer, dest, frames);
#else
    if (!core->getAudioChannel) return 0;
    blip_t* left = core->getAudioChannel(core, 0);
    blip_t* right = core->getAudioChannel(core, 1);
    if (left == nullptr || right == nullptr) return 0;
    const int available = std::min(blip_samples_avail(left), blip_samples_avail(right));
    if (available <= 0) return 0;
    const int count = static_cast<int>(std::min<size_t>(frames, static_cast<size_t>(available)));
    blip_read_samples(left, dest, count, 1);
    blip_read_samples(right, dest + 1, count, 1);
    return static_cast<size_t>(count);
#endif
}

unsigned kq_mgba_audio_sample_rate(mCore* core) {
    if (core == nullptr) return 0;
#if KQ_MGBA_AUDIO_BUFFER
    return core->audioSampleRate ? core->audioSampleRate(core) : 0;
#else
    return core->getAudioChannel ? kMgbaOutputSampleRate : 0;
#endif
}

uint32_t kq_mgba_read8(mCore* core, uint32_t address) {
    return core != nullptr && core->rawRead8 ? core->rawRead8(core, address, -1) : 0;
}

uint32_t kq_mgba_read16(mCore* core, uint32_t address) {
    return core != nullptr && core->rawRead16 ? core->rawRead16(core, address, -1) : 0;
}

void kq_mgba_write8(mCore* core, uint32_t address, uint8_t value) {
    if (core != nullptr && core->rawWrite8) core->rawWrite8(core, address, -1, value);
}

void kq_mgba_write16(mCore* core, uint32_t address, uint16_t value) {
    if (core != nullptr && core->rawWrite16) core->rawWrite16(core, address, -1, value);
}

bool kq_mgba_save_state(mCore* core, const char* path, StateSaveMemory with) {
    if (!can_save_state(core) || path == nullptr) return false;
    // The state is built in memory and then replaces the file in one step, so a failed save
    // never leaves a truncated state behind.
    VFile* memory = VFileMemChunk(nullptr, 0);
    std::vector<uint8_t> bytes;
    const int flags = with == StateSaveMemory::included ? kStateFlags : 0;
    bool saved = memory != nullptr && mCoreSaveStateNamed(core, memory, flags);
    if (saved) {
        const ssize_t size = memory->size(memory);
        saved = size >= 0;
        if (saved) {
            bytes.resize(static_cast<size_t>(size));
            memory->seek(memory, 0, SEEK_SET);
            saved = memory->read(memory, bytes.data(), bytes.size()) == size;
        }
    }
    if (memory != nullptr) memory->close(memory);
    if (!saved) {
        kq::err_linef("[mgba] kq_mgba_save_state: mCoreSaveStateNamed failed for %s", path);
        return false;
    }
    std::string error;
    if (!kqp::replace_file(path, bytes.data(), bytes.size(), error)) {
        kq::err_linef("[mgba] kq_mgba_save_state: VFileOpen failed for %s (%s)", path, error.c_str());
        return false;
    }
    return true;
}

bool kq_mgba_load_state(mCore* core, const char* path, int cartridge_chip) {
    // A file's load also keeps the running game and measures the cartridge's save memory.
    if (!can_load_state(core) || !core->saveState || !core->savedataClone || path == nullptr) return false;
    // Opened without blocking and only as a regular file: a FIFO or device is refused.
    std::string error;
    const int fd = kqp::open_regular_file(path, error);
    VFile* file = fd >= 0 ? VFileFromFD(fd) : nullptr;
    if (file == nullptr) {
        if (fd >= 0) ::close(fd);
        kq::err_linef("[mgba] kq_mgba_load_state: VFileOpen failed for %s", path);
        return false;
    }
    std::string why;
    const bool loaded = load_state_file(core, file, cartridge_chip, why);
    file->close(file);
    if (!why.empty()) kq::err_linef("[mgba] kq_mgba_load_state: %s: %s", path, why.c_str());
    if (!loaded) kq::err_linef("[mgba] kq_mgba_load_state: mCoreLoadStateNamed failed for %s", path);
    return loaded;
}

int kq_mgba_save_type(mCore* core) {
    const GBASavedata* savedata = gba_savedata(core);
    return savedata != nullptr ? savedata->type : kSaveTypeUnknown;
}

SaveWriteMark kq_mgba_save_write_mark(mCore* core) {
    const GBASavedata* savedata = gba_savedata(core);
    return savedata != nullptr ? SaveWriteMark{savedata->dirty, savedata->dirtAge} : SaveWriteMark{};
}

bool kq_mgba_save_written(const SaveWriteMark& before, const SaveWriteMark& after) {
    // A write the library takes marks the save memory new. Where the save memory has a file
    // behind it, the end of a frame turns that mark into "seen" with the frame's number (and
    // clears it some frames later), so a write during the frame shows either way.
    if ((after.dirty & mSAVEDATA_DIRT_NEW) && !(before.dirty & mSAVEDATA_DIRT_NEW)) return true;
    if (!(after.dirty & mSAVEDATA_DIRT_SEEN)) return false;
    return !(before.dirty & mSAVEDATA_DIRT_SEEN) || after.frame != before.frame;
}

VFile* kq_mgba_capture_snapshot(mCore* core) {
    if (!can_save_state(core)) return nullptr;
    VFile* file = VFileMemChunk(nullptr, 0);
    if (file == nullptr) {
        kq::err_line("[mgba] kq_mgba_capture_snapshot: VFileMemChunk failed");
        return nullptr;
    }
    if (!kq_mgba_recapture_snapshot(core, file)) {
        file->close(file);
        return nullptr;
    }
    return file;
}

bool kq_mgba_recapture_snapshot(mCore* core, VFile* snapshot) {
    if (!can_save_state(core) || snapshot == nullptr) return false;
    // The save truncates the file to one state and writes from the start; a buffer that is large
    // enough already is written in place.
    snapshot->seek(snapshot, 0, SEEK_SET);
    if (!mCoreSaveStateNamed(core, snapshot, kStateFlags)) {
        kq::err_line("[mgba] kq_mgba_capture_snapshot: mCoreSaveStateNamed failed");
        return false;
    }
    return true;
}

bool kq_mgba_restore_snapshot(mCore* core, VFile* snapshot) {
    if (!can_load_state(core) || snapshot == nullptr) return false;
    snapshot->seek(snapshot, 0, SEEK_SET);
    const bool loaded = mCoreLoadStateNamed(core, snapshot, kStateFlags);
    if (!loaded) kq::err_line("[mgba] kq_mgba_restore_snapshot: mCoreLoadStateNamed failed");
    return loaded;
}

size_t kq_mgba_snapshot_size(VFile* snapshot) {
    if (snapshot == nullptr) return 0;
    const ssize_t size = snapshot->size(snapshot);
    return size < 0 ? 0 : static_cast<size_t>(size);
}

void kq_mgba_free_snapshot(VFile* snapshot) {
    if (snapshot != nullptr) snapshot->close(snapshot);
}

bool kq_mgba_read_save_memory(mCore* core, std::vector<uint8_t>& out) {
    out.clear();
    if (core == nullptr || !core->savedataClone) return false;
    void* copy = nullptr;
    const size_t size = core->savedataClone(core, &copy);
    if (copy != nullptr) {
        const auto* bytes = static_cast<const uint8_t*>(copy);
        out.assign(bytes, bytes + size);
        std::free(copy);  // the library hands out the copy from malloc
    }
    return true;
}

bool kq_mgba_load_save_memory(mCore* core, const uint8_t* data, size_t size) {
    if (core == nullptr || !core->loadSave) return false;
    // The memory file belongs to the core from here on: it closes the previous one when given
    // the next, and the last one with the core.
    VFile* memory = VFileMemChunk(size > 0 ? data : nullptr, size);
    if (memory == nullptr) {
        kq::err_line("[mgba] kq_mgba_load_save_memory: VFileMemChunk failed");
        return false;
    }
    return core->loadSave(core, memory);
}

void* kq_mgba_memory_block(mCore* core, const char* name, size_t* size_out) {
    if (size_out != nullptr) *size_out = 0;
    if (core == nullptr || name == nullptr || !core->listMemoryBlocks || !core->getMemoryBlock) return nullptr;
    const mCoreMemoryBlock* blocks = nullptr;
    const size_t count = core->listMemoryBlocks(core, &blocks);
    if (blocks == nullptr || count == 0) return nullptr;
    for (size_t i = 0; i < count; ++i) {
        if (blocks[i].internalName == nullptr || std::strcmp(blocks[i].internalName, name) != 0) continue;
        size_t size = 0;
        void* memory = core->getMemoryBlock(core, blocks[i].id, &size);
        if (memory != nullptr && size_out != nullptr) *size_out = size;
        return memory;
    }
    return nullptr;
}

void kq_mgba_set_video_buffer(mCore* core, uint32_t* buffer, size_t stride) {
    if (core == nullptr) return;
    if (!core->setVideoBuffer) {
        kq::err_line("[mgba] setVideoBuffer is NULL");
        return;
    }
    core->setVideoBuffer(core, buffer, stride);
}
