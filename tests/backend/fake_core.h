#pragma once
// A hand-made core function table for tests of the layer's rules: every member starts null, tests
// fill in the ones they need, and each filled member records its call in `calls`.
#include <cstdint>
#include <string>
#include <vector>

#include "backend/mgba_compat.h"

#include <mgba/core/core.h>
#include <mgba-util/vfs.h>

namespace kqtest {

struct FakeCore {
    mCore core{};
    std::vector<std::string> calls;
    std::vector<mCoreMemoryBlock> blocks;
    bool null_block_list = false;
    std::vector<std::vector<uint8_t>> memory;  // by block id
    bool null_memory = false;                  // getMemoryBlock returns null

    FakeCore();
    ~FakeCore();
    FakeCore(const FakeCore&) = delete;
    FakeCore& operator=(const FakeCore&) = delete;

    // Fills the members of the function table used by these tests.
    void fill_all();
    void add_block(size_t id, const char* name, size_t size);
    static FakeCore* current();
};

}  // namespace kqtest
