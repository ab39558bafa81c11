#include "app/game_loop.h"

#include <cstdio>
#include <exception>
#include <memory>
#include <stdexcept>
#include <vector>

#include "app/loop_settings.h"
#include "app/map_view.h"
#include "app/pacing.h"
#include "backend/boot_core.h"
#include "backend/mgba_layer.h"
#include "backend/mgba_probe_backend.h"
#include "core/frame_image.h"
#include "core/frame_status.h"
#include "core/ini_file.h"
#include "core/sha1.h"
#include "platform/process.h"
#include "platform/waitable_timer.h"
#include "shell/soft_clip.h"
#include "shell/wave_out_audio.h"
#include "shell/win32_window.h"

namespace {

constexpr size_t kAudioScratchFrames = 4096;
constexpr size_t kPixelCount = size_t(FrameImage::kWidth) * FrameImage::kHeight;


}  // namespace

GameLoop::GameLoop(std::string rom_path, RomImage rom, int32_t frame_limit, const std::string& ips_path,
                   const std::string& replay_path)
    : rom_path_(std::move(rom_path)), rom_(std::move(rom)), frame_limit_(frame_limit), replay_path_(replay_path) {
    boot_.explicit_ips_path = ips_path;
}

uint64_t GameLoop::now() { return kqp::monotonic_ns(); }

bool GameLoop::stopped() const { return stop_ || !window_->running; }

void GameLoop::set_up() {
    frame_ = std::make_unique<FrameImage>();
    window_ = std::make_unique<Win32Window>(960, 640, Win32Window::kDefaultTitle);
    audio_ = std::make_unique<WaveOutAudio>();

    if (config_.load("config.ini")) window_->load_settings(config_);

    video_.assign(kPixelCount, 0);
    boot_.video_buffer = &video_;
    core_ = boot_core(boot_, rom_path_);
    if (core_ == nullptr) throw std::runtime_error("kq_mgba_create failed for ROM: " + rom_path_);
    bind_core(core_);

    rewind_ = read_rewind_settings(config_);
    rom_id_ = sha1_hex(rom_.bytes.data(), rom_.bytes.size());
    randomize_ = read_randomize_settings(config_);

    soft_clip_ = {true, -1};
    std::printf("Core audio sample rate: %u Hz (audio backend %s)\n", kq_mgba_audio_sample_rate(core_),
                audio_->open ? "active" : "inactive");

    scratch_.assign(kAudioScratchFrames * 2, 0);
    refresh_rate_ = window_->monitor_refresh_rate();
    const uint64_t start = now();
    next_deadline_ = start;
    fps_window_start_ = start;

    perf_enabled_ = kqp::env_is_one("KQ_PERF");
    timer_ = kqp::WaitableTimer::create();
    rewind_window_seconds_ = rewind_.window_frames() / kConsoleFrameRate;
    speed_percent_ = 100;
}

void GameLoop::bind_core(mCore* core) {
    core_ = core;
    probe_.attach(core_);
}

void GameLoop::run() {
    while (!stopped()) pass();
}

void GameLoop::pass() {
    if (perf_enabled_) perf_.begin_pass(now());

    if (!window_->pending_rom.empty()) switch_rom();

    keys_ = 0;
    if (!window_->pump_events(keys_)) {
        stop_ = true;
        return;
    }
    perf_stamp(PerfReport::Events);

    // Without a symbol table there are no cursor addresses, so the map view never holds.
    map_view_ = compute_map_view(probe_, 0, 0);
    perf_stamp(PerfReport::Probe);

    // Replay requests are taken so they do not pile up; replays join with their files.
    window_->take_record_toggle_request();
    window_->take_stop_playback_request();
    window_->take_pending_replay();
    serve_state_requests();

    rewind_held_ = window_->rewind_held;
    fast_forward_ = window_->fast_forward_held || window_->fast_forward_latch;
    window_->take_rewind_request();

    if (fast_forward_) fast_forward_burst();
    else normal_frame();

    window_->set_speed_indicator(rewind_held_ ? -1 : (fast_forward_ ? 1 : 0));
    const uint64_t t = now();
    if (t - fps_window_start_ >= 500000000ull) {
        fps_ = static_cast<double>(frame_counter_ - fps_window_frames_) / (static_cast<double>(t - fps_window_start_) / 1e9);
        speed_percent_ = fps_ / kConsoleFrameRate * 100.0;
        fps_window_start_ = t;
        fps_window_frames_ = frame_counter_;
    }
    copy_core_pixels(video_.data(), frame_->pixels.data(), kPixelCount);
    perf_stamp(PerfReport::Copy);
    perf_stamp(PerfReport::Overlay);

    present();

    next_deadline_ = pace_to_deadline(next_deadline_, vsync_waited_ || fast_forward_,
                                      {[] { return kqp::monotonic_ns(); }, [] { kqp::cpu_relax(); }}, timer_.get());
    if (perf_enabled_) {
        const std::string report = perf_.pace_stamp(now(), static_cast<int32_t>(audio_->queued_frames()));
        if (!report.empty()) {
            std::fputs(report.c_str(), stderr);
            std::fflush(stderr);
        }
    }

    previous_rewind_held_ = rewind_held_;
    previous_fast_forward_ = fast_forward_;
    if (frame_limit_ > 0 && frame_counter_ >= static_cast<uint64_t>(frame_limit_)) stop_ = true;
}

void GameLoop::switch_rom() {
    const std::string path = window_->take_pending_rom();
    std::printf("Switching to new ROM: %s\n", path.c_str());
    kq_mgba_destroy(core_);
    core_ = nullptr;
    rom_path_ = path;
    mCore* core = boot_core(boot_, rom_path_);
    if (core == nullptr) throw std::runtime_error("kq_mgba_create failed for new ROM: " + rom_path_);
    bind_core(core);
    playing_ = false;
}

void GameLoop::serve_state_requests() {
    const std::string save = window_->take_pending_save();
    if (!save.empty()) {
        if (kq_mgba_save_state(core_, save.c_str())) std::printf("Successfully saved state to: %s\n", save.c_str());
        else std::fprintf(stderr, "Failed to save state to: %s\n", save.c_str());
    }
    const std::string load = window_->take_pending_load();
    if (load.empty()) return;
    if (playing_) {
        std::printf("Replay: load state ignored during playback (it would desync)\n");
        return;
    }
    if (kq_mgba_load_state(core_, load.c_str())) {
        std::printf("Successfully loaded state from: %s\n", load.c_str());
        audio_->flush();
    } else {
        std::fprintf(stderr, "Failed to load state from: %s\n", load.c_str());
    }
}

void GameLoop::normal_frame() {
    if (previous_fast_forward_) std::printf("Fast-forward: back to 1x\n");
    read_game_audio_level(soft_clip_, probe_);
    perf_stamp(PerfReport::Probe);

    kq_mgba_run_frame(core_, keys_);
    perf_stamp(PerfReport::Emu);
    perf_stamp(PerfReport::Rewind);

    ++frame_counter_;
    previous_keys_ = keys_;

    if (!randomize_.writes.empty() && !randomize_applied_ &&
        frame_counter_ >= static_cast<uint64_t>(randomize_.apply_frame)) {
        for (const RandomizeWrite& w : randomize_.writes) kq_mgba_write8(core_, w.address, w.value);
        std::printf("Randomize: applied %zu RAM write(s) at frame %llu\n", randomize_.writes.size(),
                    static_cast<unsigned long long>(frame_counter_));
        randomize_applied_ = true;
    }

    const uint32_t rate = audio_rate_for(kq_mgba_audio_sample_rate(core_), vsync_.mode, refresh_rate_);
    if (rate != 0 && static_cast<int32_t>(rate) != audio_->sample_rate) audio_->set_sample_rate(static_cast<int32_t>(rate));
    const size_t n = kq_mgba_read_audio(core_, scratch_.data(), kAudioScratchFrames);
    if (n > 0) {
        apply_soft_clip(soft_clip_, scratch_.data(), n);
        audio_->push_samples(scratch_.data(), static_cast<int32_t>(n));
        audio_frames_emitted_ += n;
    }
    perf_stamp(PerfReport::Audio);
}

void GameLoop::fast_forward_burst() {
    if (!previous_fast_forward_) audio_->flush();
    const uint64_t t0 = now();
    const GbaKeys k = keys_;
    for (int n = 1;; ++n) {
        kq_mgba_run_frame(core_, k);
        kq_mgba_read_audio(core_, scratch_.data(), kAudioScratchFrames);
        ++frame_counter_;
        if (n == 128) break;
        if (n >= 24 && now() - t0 >= 12000000ull) break;
    }
    previous_keys_ = k;
}

void GameLoop::present() {
    FrameStatus status;
    status.fast_forward = fast_forward_;
    status.rewinding = rewind_held_;
    status.map_view = map_view_;
    status.rewind_window_seconds = rewind_window_seconds_;
    status.fps = fps_;
    status.speed_percent = speed_percent_;
    status.frames = frame_counter_;
    status.playing = playing_;
    status.keys = keys_;
    window_->present_frame(frame_.get(), &status);
    if (perf_enabled_) perf_.render_stamp(now());
    vsync_waited_ = window_->wait_vsync();
    update_vsync_mode(vsync_, vsync_waited_, refresh_rate_);
    perf_stamp(PerfReport::Vsync);
}

GameLoop::~GameLoop() {
    if (core_ != nullptr) kq_mgba_destroy(core_);
}

void GameLoop::tear_down() {
    std::printf("Ran %llu frames; audio samples emitted: %llu\n", static_cast<unsigned long long>(frame_counter_),
                static_cast<unsigned long long>(audio_frames_emitted_));
    kq_mgba_destroy(core_);
    core_ = nullptr;
}

bool run_game_loop(std::string rom_path, RomImage rom, int32_t frame_limit, const std::string& oam_log_path,
                   bool rewind_smoke, const std::string& ips_path, const std::string& replay_path) {
    (void)oam_log_path;
    (void)rewind_smoke;
    try {
        GameLoop loop(std::move(rom_path), std::move(rom), frame_limit, ips_path, replay_path);
        loop.set_up();
        loop.run();
        loop.tear_down();
        return true;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Error in run_game_loop: %s\n", e.what());
        return false;
    }
}
