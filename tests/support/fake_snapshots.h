#pragma once
// Scripted snapshot callbacks: handles are numbers 1, 2, 3 ... in order of capture; every call is
// recorded, and freeing a handle that is not live (twice, or never captured) is counted as a fault.
#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <vector>

#include "core/snapshot_history.h"

namespace kqtest {

struct FakeSnapshots {
    uintptr_t next_id = 1;
    std::set<uintptr_t> live;
    std::vector<uintptr_t> restored;  // ids passed to restore, in order
    std::vector<uintptr_t> freed;     // ids freed, in order
    int bad_frees = 0;
    std::deque<bool> capture_script;  // front: next capture succeeds? empty = succeed
    std::deque<bool> restore_script;  // front: next restore succeeds? empty = succeed
    std::map<uintptr_t, uint64_t> sizes;  // per id; default size_for(id)
    uint64_t base_size = 1000;
    int captures = 0;

    uint64_t size_for(uintptr_t id) const {
        const auto it = sizes.find(id);
        return it != sizes.end() ? it->second : base_size + id;
    }

    static uintptr_t id(void* handle) { return reinterpret_cast<uintptr_t>(handle); }
    static FakeSnapshots& self(void* ctx) { return *static_cast<FakeSnapshots*>(ctx); }

    SnapshotCallbacks callbacks() {
        SnapshotCallbacks cb;
        cb.capture = [](void* ctx) -> void* {
            FakeSnapshots& f = self(ctx);
            ++f.captures;
            bool ok = true;
            if (!f.capture_script.empty()) {
                ok = f.capture_script.front();
                f.capture_script.pop_front();
            }
            if (!ok) return nullptr;
            const uintptr_t n = f.next_id++;
            f.live.insert(n);
            return reinterpret_cast<void*>(n);
        };
        cb.restore = [](void* ctx, void* handle) {
            FakeSnapshots& f = self(ctx);
            f.restored.push_back(id(handle));
            if (f.live.count(id(handle)) == 0) ++f.bad_frees;  // restoring a freed handle is as bad
            bool ok = true;
            if (!f.restore_script.empty()) {
                ok = f.restore_script.front();
                f.restore_script.pop_front();
            }
            return ok;
        };
        cb.free = [](void* ctx, void* handle) {
            FakeSnapshots& f = self(ctx);
            if (f.live.erase(id(handle)) == 0) ++f.bad_frees;
            f.freed.push_back(id(handle));
        };
        cb.size = [](void* ctx, void* handle) { return self(ctx).size_for(id(handle)); };
        cb.ctx = this;
        return cb;
    }
};

}  // namespace kqtest
