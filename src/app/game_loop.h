#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/loop_settings.h"
#include "app/pacing.h"
#include "backend/boot_core.h"
#include "backend/mgba_probe_backend.h"
#include "core/ini_file.h"
#include "core/rom_image.h"
#include "shell/input_frame.h"
#include "shell/soft_clip.h"

struct FrameImage;
struct mCore;
class Win32Window;
class WaveOutAudio;
namespace kqp { class WaitableTimer; }

// The interactive game: builds the window, sound and core, runs one pass per presented
// picture until the window closes or the frame limit is reached, and releases everything.
// Errors are reported here ("Error in run_game_loop: ..."); the result is false after one.
bool run_game_loop(std::string rom_path, RomImage rom, int32_t frame_limit, const std::string& oam_log_path,
                   bool rewind_smoke, const std::string& ips_path, const std::string& replay_path);

// The state of one run: everything it owns, created in the order of its members and released in reverse.
class GameLoop {
public:
    GameLoop(std::string rom_path, RomImage rom, int32_t frame_limit, const std::string& ips_path,
             const std::string& replay_path);

    ~GameLoop();
    GameLoop(const GameLoop&) = delete;
    GameLoop& operator=(const GameLoop&) = delete;

    void set_up();
    // Passes until the window closes or a stop condition holds.
    void run();
    // One loop pass; afterwards stopped() tells whether the loop must end.
    void pass();
    // The end-of-run line and the core's release.
    void tear_down();

    bool stopped() const;
    Win32Window& window() { return *window_; }
    mCore* core() { return core_; }
    uint64_t frame_counter() const { return frame_counter_; }
    uint64_t audio_frames_emitted() const { return audio_frames_emitted_; }

private:
    void switch_rom();
    void serve_state_requests();
    void normal_frame();
    void fast_forward_burst();
    void present();
    void bind_core(mCore* core);

    static uint64_t now();
    void perf_stamp(PerfReport::Phase phase) {
        if (perf_enabled_) perf_.stamp(phase, now());
    }

    std::string rom_path_;
    RomImage rom_;
    int32_t frame_limit_;
    std::string replay_path_;

    std::unique_ptr<FrameImage> frame_;
    std::unique_ptr<Win32Window> window_;
    std::unique_ptr<WaveOutAudio> audio_;
    IniFile config_;
    std::vector<uint32_t> video_;
    BootContext boot_;
    mCore* core_ = nullptr;
    kq::MgbaProbeBackend probe_;
    RewindSettings rewind_;
    std::string rom_id_;
    RandomizeSettings randomize_;
    SoftClipState soft_clip_;
    std::vector<int16_t> scratch_;
    double refresh_rate_ = 0;
    std::unique_ptr<kqp::WaitableTimer> timer_;

    // Loop variables.
    uint64_t frame_counter_ = 0;
    bool playing_ = false;
    GbaKeys previous_keys_ = 0;
    bool randomize_applied_ = false;
    bool previous_rewind_held_ = false;
    bool previous_fast_forward_ = false;
    uint64_t fps_window_start_ = 0;
    uint64_t fps_window_frames_ = 0;
    double fps_ = 0;
    double speed_percent_ = 100;
    uint64_t audio_frames_emitted_ = 0;
    VsyncState vsync_;
    uint64_t next_deadline_ = 0;
    bool perf_enabled_ = false;
    PerfReport perf_;
    double rewind_window_seconds_ = 0;
    bool stop_ = false;

    // This pass.
    GbaKeys keys_ = 0;
    bool map_view_ = false;
    bool rewind_held_ = false;
    bool fast_forward_ = false;
    bool vsync_waited_ = false;
};

