#pragma once
#include <cstdint>
#include <vector>

// Histories of in-memory save states. They hold opaque snapshot handles and reach the emulator
// only through their callbacks, so they know nothing of the core.

// The way to the emulator. Every member may be null; a history with no `capture` holds nothing.
struct SnapshotCallbacks {
    void* (*capture)(void* ctx) = nullptr;                 // a new snapshot, or null
    bool (*restore)(void* ctx, void* handle) = nullptr;    // true when the state was loaded
    void (*free)(void* ctx, void* handle) = nullptr;
    uint64_t (*size)(void* ctx, void* handle) = nullptr;  // bytes held by the snapshot
    void* ctx = nullptr;
};

// Order points: pushed when the player confirms an order, restored newest first.
class UndoStack {
public:
    explicit UndoStack(int32_t capacity);  // below 1 reads as 1
    ~UndoStack();
    UndoStack(const UndoStack&) = delete;
    UndoStack& operator=(const UndoStack&) = delete;

    // Pushes an order point; at capacity the oldest is dropped first.
    bool capture();
    // Restores and drops the newest order point.
    bool restore();
    // Drops everything and enables the stack again.
    void clear();

    int32_t count() const { return count_; }
    int32_t capacity() const { return capacity_; }
    int32_t capture_failures() const { return capture_failures_; }
    bool disabled() const { return disabled_; }

    SnapshotCallbacks callbacks;

private:
    void release(void* handle);

    std::vector<void*> slots_;  // slot 0 the oldest
    int32_t count_ = 0;
    int32_t capacity_ = 1;
    int32_t capture_failures_ = 0;
    bool disabled_ = false;
};

// Time travel: a ring of snapshots taken every `interval` counted frames, none older than `window`.
class RewindHistory {
public:
    RewindHistory(int32_t capacity, int32_t interval, int32_t window);  // each below 1 reads as 1
    ~RewindHistory();
    RewindHistory(const RewindHistory&) = delete;
    RewindHistory& operator=(const RewindHistory&) = delete;

    // Once per emulated frame of normal play and of a fast-forward burst.
    void tick();
    // Drops snapshots older than the window, then captures into the ring.
    bool capture();
    // Restores and drops the newest snapshot; the next tick captures again.
    bool step_back();
    // The age eviction of capture() on its own.
    void evict_expired();
    // Drops everything, resets the counters and enables the history again.
    void clear();

    int32_t count() const { return count_; }
    int32_t capacity() const { return capacity_; }
    int32_t interval() const { return interval_; }
    int32_t window() const { return window_; }
    int32_t head() const { return head_; }
    uint64_t frame_counter() const { return frame_counter_; }
    int32_t since_capture() const { return since_capture_; }
    int32_t capture_failures() const { return capture_failures_; }
    bool disabled() const { return disabled_; }
    bool armed_reported() const { return armed_reported_; }
    uint64_t bytes_held() const { return bytes_held_; }

    SnapshotCallbacks callbacks;

private:
    int32_t slot_before_head(int32_t k) const;  // the k-th slot before head, k >= 1
    void drop_slot(int32_t slot);
    uint64_t size_of(void* handle) const;

    std::vector<void*> slots_;
    std::vector<uint64_t> stamps_;
    int32_t head_ = 0;
    int32_t count_ = 0;
    int32_t capacity_ = 1;
    int32_t interval_ = 1;
    int32_t window_ = 1;
    uint64_t frame_counter_ = 0;
    int32_t since_capture_ = 0;
    int32_t capture_failures_ = 0;
    bool disabled_ = false;
    bool armed_reported_ = false;
    uint64_t bytes_held_ = 0;
};
