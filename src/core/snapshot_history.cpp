/*
 * Keeps emulator snapshots as opaque handles that are captured, restored, sized and freed through
 * the public callbacks member. A missing capture or restore callback makes that operation return
 * false. UndoStack is a bounded stack that discards its oldest entry when full. RewindHistory is a
 * ring filled by tick at a fixed frame interval, whose entries expire once they are older than a
 * window of frames. Both turn themselves off after repeated capture failures or one failed
 * restore, log that once, and are turned back on only by clear.
 */
#include "core/snapshot_history.h"

#include <algorithm>

#include "core/console.h"

namespace {

// Counts consecutive failures only: a successful capture resets the count.
constexpr int32_t kFailuresBeforeDisabling = 3;

// Clamps sizes to at least 1, so the vectors are never empty and the ring's modulo never divides
// by zero.
int32_t at_least_one(int32_t value) { return value < 1 ? 1 : value; }

}  // namespace

// ---- UndoStack ----

UndoStack::UndoStack(int32_t capacity) : capacity_(at_least_one(capacity)) {
    slots_.assign(static_cast<size_t>(capacity_), nullptr);
}

UndoStack::~UndoStack() {
    for (int32_t i = 0; i < count_; ++i) release(slots_[static_cast<size_t>(i)]);
}

void UndoStack::release(void* handle) {
    if (handle != nullptr && callbacks.free != nullptr) callbacks.free(callbacks.ctx, handle);
}

bool UndoStack::capture() {
    if (disabled_ || callbacks.capture == nullptr) return false;
    void* handle = callbacks.capture(callbacks.ctx);
    if (handle == nullptr) {
        if (++capture_failures_ >= kFailuresBeforeDisabling) {
            disabled_ = true;
            kq::err_linef("Undo: snapshot capture failed %d times; undo disabled for this session", capture_failures_);
        }
        return false;
    }
    capture_failures_ = 0;
    // On a full stack, the oldest handle at slot 0 is freed and the rest shift down: with capacity
    // 3 holding A, B, C, capturing D leaves B, C, D.
    if (count_ == capacity_) {
        release(slots_[0]);
        std::move(slots_.begin() + 1, slots_.end(), slots_.begin());
        slots_.back() = nullptr;
        --count_;
    }
    slots_[static_cast<size_t>(count_)] = handle;
    ++count_;
    return true;
}

bool UndoStack::restore() {
    if (disabled_ || count_ == 0 || callbacks.restore == nullptr) return false;
    // The newest snapshot is consumed whether or not the restore worked, so a failed restore
    // cannot be retried.
    void*& slot = slots_[static_cast<size_t>(count_ - 1)];
    const bool restored = callbacks.restore(callbacks.ctx, slot);
    release(slot);
    slot = nullptr;
    --count_;
    if (restored) return true;
    disabled_ = true;
    kq::err_line("Undo: snapshot restore failed; undo disabled for this session");
    return false;
}

void UndoStack::clear() {
    // Handles are freed whenever a free callback exists, so none is ever dropped unfreed.
    for (int32_t i = 0; i < count_; ++i) {
        release(slots_[static_cast<size_t>(i)]);
        slots_[static_cast<size_t>(i)] = nullptr;
    }
    count_ = 0;
    capture_failures_ = 0;
    disabled_ = false;
}

// ---- RewindHistory ----

RewindHistory::RewindHistory(int32_t capacity, int32_t interval, int32_t window)
    : capacity_(at_least_one(capacity)), interval_(at_least_one(interval)), window_(at_least_one(window)) {
    slots_.assign(static_cast<size_t>(capacity_), nullptr);
    stamps_.assign(static_cast<size_t>(capacity_), 0);
}

RewindHistory::~RewindHistory() {
    for (int32_t k = 1; k <= count_; ++k) {
        void* handle = slots_[static_cast<size_t>(slot_before_head(k))];
        if (handle != nullptr && callbacks.free != nullptr) callbacks.free(callbacks.ctx, handle);
    }
}

// Returns the k-th slot behind head, with 1 the newest: capacity 4, head 0 and k 1 give (0 + 8 -
// 1) % 4 = 3. Adding 2 × capacity keeps the sum non-negative for any k up to count_.
int32_t RewindHistory::slot_before_head(int32_t k) const {
    const int64_t cap = capacity_;
    return static_cast<int32_t>((head_ + 2 * cap - k) % cap);
}

uint64_t RewindHistory::size_of(void* handle) const {
    return callbacks.size != nullptr ? callbacks.size(callbacks.ctx, handle) : 0;
}

void RewindHistory::drop_slot(int32_t slot) {
    void*& handle = slots_[static_cast<size_t>(slot)];
    if (handle != nullptr) {
        // The subtraction is clamped, so a size callback that reports more than was added cannot
        // wrap bytes_held_ below zero.
        bytes_held_ -= std::min(bytes_held_, size_of(handle));
        if (callbacks.free != nullptr) callbacks.free(callbacks.ctx, handle);
    }
    handle = nullptr;
}

void RewindHistory::tick() {
    if (disabled_) return;
    ++frame_counter_;
    // With interval 3, captures happen on the 3rd, 6th and 9th tick.
    if (++since_capture_ >= interval_) {
        since_capture_ = 0;
        capture();
    }
}

void RewindHistory::evict_expired() {
    while (count_ > 0) {
        const int32_t oldest = slot_before_head(count_);
        const uint64_t stamp = stamps_[static_cast<size_t>(oldest)];
        // Works oldest first and stops at the first snapshot still inside the window. With window
        // 60 at frame 100, a stamp of 30 is dropped (100 - 30 = 70), but a stamp of 40 is kept
        // (exactly 60).
        if (frame_counter_ <= stamp || frame_counter_ - stamp <= static_cast<uint64_t>(window_)) break;
        drop_slot(oldest);
        --count_;
    }
}

bool RewindHistory::capture() {
    if (disabled_ || callbacks.capture == nullptr) return false;
    evict_expired();
    void* handle = callbacks.capture(callbacks.ctx);
    if (handle == nullptr) {
        if (++capture_failures_ >= kFailuresBeforeDisabling) {
            disabled_ = true;
            kq::err_linef("Rewind: snapshot capture failed %d times; time travel disabled for this session",
                          capture_failures_);
        }
        return false;
    }
    capture_failures_ = 0;
    if (slots_[static_cast<size_t>(head_)] != nullptr) drop_slot(head_);  // full ring: the oldest goes
    else ++count_;
    slots_[static_cast<size_t>(head_)] = handle;
    stamps_[static_cast<size_t>(head_)] = frame_counter_;
    head_ = (head_ + 1) % capacity_;
    if (callbacks.size != nullptr) {
        const uint64_t size = callbacks.size(callbacks.ctx, handle);
        bytes_held_ += size;
        // The armed line prints once per clear and uses the first snapshot's size as the
        // per-snapshot figure: 30720 bytes show as 30.0 KB.
        if (!armed_reported_) {
            armed_reported_ = true;
            kq::out_linef("Rewind: history armed (%d snapshots x %.1f KB max, interval %d frames, window %d frames)",
                          capacity_, static_cast<double>(size) / 1024.0, interval_, window_);
        }
    }
    return true;
}

bool RewindHistory::step_back() {
    if (disabled_ || count_ == 0 || callbacks.restore == nullptr) return false;
    // Head moves back onto the newest slot, so the next capture reuses that slot.
    head_ = slot_before_head(1);
    const bool restored = callbacks.restore(callbacks.ctx, slots_[static_cast<size_t>(head_)]);
    drop_slot(head_);
    --count_;
    // The next tick captures again at once. frame_counter_ is not rewound, so the stamps of older
    // snapshots keep ageing.
    since_capture_ = interval_ - 1;
    if (restored) return true;
    disabled_ = true;
    kq::err_line("Rewind: snapshot restore failed; time travel disabled for this session");
    return false;
}

void RewindHistory::clear() {
    // Newest first; handles are freed whenever a free callback exists.
    for (int32_t k = 1; k <= count_; ++k) drop_slot(slot_before_head(k));
    head_ = 0;
    count_ = 0;
    bytes_held_ = 0;
    frame_counter_ = 0;
    since_capture_ = 0;
    capture_failures_ = 0;
    disabled_ = false;
    armed_reported_ = false;
}
