/*
 * Implements the fake core. The constructor registers the object in a file-level pointer so that
 * the captureless lambdas in the function table can reach it. Each entry that fill_all sets
 * appends one text line to `calls`, such as "rawRead16(0x4000000,0)". add_block adds a block
 * descriptor and backs it with bytes equal to the block id. Only the most recently built FakeCore
 * is current, and the lambdas use it without a check, so they must only be called while it lives.
 */
#include "fake_core.h"

#include <cstdio>

namespace kqtest {

namespace {

// The core's table holds plain function pointers, so the lambdas cannot capture `this`; they find
// their FakeCore through this pointer, which the constructor sets and the destructor clears.
FakeCore* g_current = nullptr;

// Upper-case hex with a 0x prefix and no padding: 171 gives "0xAB", and the largest value,
// "0xFFFFFFFF", fits the 16-byte buffer with its terminator.
std::string hex(uint32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%X", v);
    return buf;
}

void log_call(const std::string& text) { g_current->calls.push_back(text); }

}  // namespace

// A newer FakeCore takes over as current; destroying any FakeCore leaves no current one.
FakeCore::FakeCore() { g_current = this; }
FakeCore::~FakeCore() { g_current = nullptr; }
FakeCore* FakeCore::current() { return g_current; }

// `memory` is indexed by id, so it grows to id + 1 entries and any skipped ids keep empty vectors.
// The bytes equal the id cut to 8 bits, so block 2 of size 4 holds 02 02 02 02. The name pointer
// is stored as given, so it must outlive the block.
void FakeCore::add_block(size_t id, const char* name, size_t size) {
    mCoreMemoryBlock block{};
    block.id = id;
    block.internalName = name;
    block.size = static_cast<uint32_t>(size);
    blocks.push_back(block);
    if (memory.size() <= id) memory.resize(id + 1);
    memory[id].assign(size, static_cast<uint8_t>(id));
}

void FakeCore::fill_all() {
    core.deinit = [](mCore*) { log_call("deinit"); };
    core.reset = [](mCore*) { log_call("reset"); };
    core.setKeys = [](mCore*, uint32_t keys) { log_call("setKeys(" + hex(keys) + ")"); };
    core.runFrame = [](mCore*) { log_call("runFrame"); };
    core.rawRead8 = [](mCore*, uint32_t a, int seg) -> uint32_t {
        log_call("rawRead8(" + hex(a) + "," + std::to_string(seg) + ")");
        return 0xAB;
    };
    core.rawRead16 = [](mCore*, uint32_t a, int seg) -> uint32_t {
        log_call("rawRead16(" + hex(a) + "," + std::to_string(seg) + ")");
        return 0xABCD;
    };
    core.rawWrite8 = [](mCore*, uint32_t a, int seg, uint8_t v) {
        log_call("rawWrite8(" + hex(a) + "," + std::to_string(seg) + "," + hex(v) + ")");
    };
    core.rawWrite16 = [](mCore*, uint32_t a, int seg, uint16_t v) {
        log_call("rawWrite16(" + hex(a) + "," + std::to_string(seg) + "," + hex(v) + ")");
    };
    core.setVideoBuffer = [](mCore*, auto*, size_t stride) {
        log_call("setVideoBuffer(" + std::to_string(stride) + ")");
    };
    // With null_block_list set, this reports 3 blocks but gives no list. An empty list also gives
    // null, with a count of 0.
    core.listMemoryBlocks = [](const mCore*, const mCoreMemoryBlock** out) -> size_t {
        log_call("listMemoryBlocks");
        FakeCore* self = g_current;
        *out = self->null_block_list || self->blocks.empty() ? nullptr : self->blocks.data();
        return self->null_block_list ? 3 : self->blocks.size();
    };
    // Returns null, leaving *size untouched, when null_memory is set or no vector exists for the
    // id.
    core.getMemoryBlock = [](mCore*, size_t id, size_t* size) -> void* {
        log_call("getMemoryBlock(" + std::to_string(id) + ")");
        FakeCore* self = g_current;
        if (self->null_memory || id >= self->memory.size()) return nullptr;
        *size = self->memory[id].size();
        return self->memory[id].data();
    };
}

}  // namespace kqtest
