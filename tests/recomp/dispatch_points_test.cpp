// Registers, stack words, memory and IO image at the points of the boot run that matter.
#include <algorithm>

#include "recomp/boot_copy_tables.h"
#include "recomp_test_support.h"

namespace {

using rt::Mem;
using rt::Runner;
using rt::expect_mem;
using rt::expect_regs;
// Register indices for expect_regs: 13, 14 and 15 are the ARM stack pointer, link register and
// program counter.
constexpr int SP = 13, LR = 14, PC = 15;

TEST(DispatchPoints, EntryBlockSetsRegistersAndTouchesNoMemory) {
    Runner run;
    NativeMachine& m = run.to(0);
    // These ten lines are the ARM entry block's own lines from expected::trace_lines, so no Thumb
    // block has been dispatched yet.
    EXPECT_EQ(m.trace_lines.size(), 10u);
    // r1 and PC hold the Thumb target with bit 0 set; LR is 0x080000E4, the value the entry
    // block's "mov lr, pc" line reports.
    expect_regs(m, {{0, 0x1F}, {1, 0x0807AD11}, {SP, 0x03007C00}, {LR, 0x080000E4}, {PC, 0x0807AD11}});
    EXPECT_EQ(m.cpsr, 0x1Fu);
    EXPECT_FALSE(m.thumb);
    EXPECT_EQ(m.next_target, 0x0807AD11u);
    EXPECT_EQ(m.bank_irq.words[1], 0x03007FA0u);
    EXPECT_EQ(m.bank_svc.words[1], 0x03007FE0u);
    // The reference image sits on the heap because its arrays are large (EWRAM alone is 256 KiB).
    const auto fresh = std::make_unique<NativeMemory>();
    const NativeMemory& mem = m.memory;
    // Comparing every region, IO included, against a freshly constructed image shows that the
    // entry block stored nothing.
    EXPECT_TRUE(mem.bios == fresh->bios && mem.ewram == fresh->ewram && mem.iwram == fresh->iwram &&
                mem.io == fresh->io && mem.palette == fresh->palette && mem.vram == fresh->vram &&
                mem.oam == fresh->oam && mem.backup == fresh->backup && !mem.flash_id_mode);
}

TEST(DispatchPoints, StartRoutineAndListSetUp) {
    Runner run;
    // After dispatch 9 (0807AD16), three return words are stacked from 0x03007BFC down, and
    // next_target is that block's bl target. The list header at 0x03006560 has the 0x10 count at
    // +1 and the 0x03006570 buffer pointer in both +8 and +C; those are the values 0807ACE8 loads
    // before calling 0807AFF4.
    NativeMachine& m = run.to(9);
    expect_regs(m, {{0, 0}, {1, 0x03006630}, {2, 0}, {3, 0x10}, {SP, 0x03007BFC}, {LR, 0x0807AD1B}});
    EXPECT_EQ(m.next_target, 0x080386E5u);
    expect_mem(m, {{0x03007BFC, 4, 0x080000E4}, {0x03007BF8, 4, 0x0807AD17}, {0x03007BF4, 4, 0x0807AD0F},
                   {0x03006560, 1, 0x00}, {0x03006561, 1, 0x10}, {0x03006562, 1, 0x00}, {0x03006564, 4, 0},
                   {0x03006568, 4, 0x03006570}, {0x0300656C, 4, 0x03006570},
                   {0x03000710, 4, 0}, {0x04000200, 2, 0}, {0x04000208, 2, 0}});
}

// Offsets at which two images differ.
template <size_t N>
std::vector<size_t> changed(const std::array<uint8_t, N>& a, const std::array<uint8_t, N>& b) {
    std::vector<size_t> out;
    // Indices are scanned in ascending order, so the result is sorted, holds each offset once, and
    // is empty for identical images.
    for (size_t i = 0; i < N; ++i) {
        if (a[i] != b[i]) out.push_back(i);
    }
    return out;
}

TEST(DispatchPoints, MainInitialisationFrameDmaAndKeys) {
    Runner run;
    run.to(9);
    // The IWRAM and EWRAM snapshots are heap copies (32 KiB and 256 KiB); the IO array is copied
    // by value.
    const auto iwram_before = std::make_unique<std::array<uint8_t, 32 * 1024>>(run.m().memory.iwram);
    const auto io_before = run.m().memory.io;
    const auto ewram_before = std::make_unique<std::array<uint8_t, 256 * 1024>>(run.m().memory.ewram);
    NativeMachine& m = run.to(10);
    expect_regs(m, {{0, 0}, {1, 0x03FF}, {2, 0x03007BE8}, {3, 0x3FF}, {SP, 0x03007BE4}});
    expect_mem(m, {{0x03007BF4, 4, 0}, {0x03007BF8, 4, 0x0807AD1B}, {0x03007BEC, 4, 0}, {0x03007BF0, 2, 0},
                   {0x03007BE8, 2, 0}, {0x040000D4, 4, 0x03007BF0}, {0x040000D8, 4, 0x02000000},
                   {0x040000DC, 4, 0x04000204}, {0x04000204, 2, 0x45B4}});
    // Only the frame and the DMA3 and WAITCNT registers change.
    for (size_t o : changed(m.memory.iwram, *iwram_before)) EXPECT_TRUE(o >= 0x7BE4 && o < 0x7BFC) << o;
    for (size_t o : changed(m.memory.io, io_before)) {
        // IO offsets 0xD4-0xDF are DMA3's source, destination and count/control words; 0x204 and
        // 0x205 are the two WAITCNT bytes.
        EXPECT_TRUE((o >= 0xD4 && o < 0xE0) || o == 0x204 || o == 0x205) << o;
    }
    EXPECT_TRUE(changed(m.memory.ewram, *ewram_before).empty());
}

TEST(DispatchPoints, InterruptTableAndDma3Requests) {
    Runner run;
    // At dispatch 17 (0807AE36), the word at 0x03007FFC holds r4 = 0x03000718. The DMA3 halfwords
    // keep the second 0807B2DC request: source 0x0801BBCC, destination 0x03000718, count 0x100 and
    // control 0x8000.
    NativeMachine& m = run.to(17);
    expect_regs(m, {{0, 0x03007FFC}, {1, 0x040000DE}, {2, 0x8000}, {3, 0x040000D6}, {4, 0}, {SP, 0x03007BE4}});
    EXPECT_EQ(m.next_target, 0x0803872Bu);
    expect_mem(m, {{0x03007FFC, 4, 0x03000718}, {0x040000D4, 2, 0xBBCC}, {0x040000D6, 2, 0x0801},
                   {0x040000D8, 2, 0x0718}, {0x040000DA, 2, 0x0300}, {0x040000DC, 2, 0x0100},
                   {0x040000DE, 2, 0x8000}, {0x03006630, 4, 0}, {0x03000718, 4, 0}});
}

TEST(DispatchPoints, AllocatorAndGlobalInitialisation) {
    Runner run;
    NativeMachine& m = run.to(23);
    // These words are filled with 0xFFFFFFFF after dispatch 23, so the stores of dispatches 24-25
    // (0801B2B8 and its return) show up. From 0x02012AF4 to 0x02012B38 there are 18 words; only
    // the top 17, starting at 0x02012AF8, are cleared.
    native_write32(m.memory, 0x03007BB4, 0xFFFFFFFF);
    for (uint32_t a = 0x02012AF4; a <= 0x02012B38; a += 4) native_write32(m.memory, a, 0xFFFFFFFF);
    run.to(25);
    // The table-state routine writes r0 (0) below the frame and clears its 17 words only.
    EXPECT_EQ(native_read32(m.memory, 0x02012AF4), 0xFFFFFFFFu);
    for (uint32_t a = 0x02012AF8; a <= 0x02012B38; a += 4) EXPECT_EQ(native_read32(m.memory, a), 0u) << rt::hex(a);
    expect_regs(m, {{0, 0x08038751}, {4, 0}, {5, 0}, {SP, 0x03007BE4}});
    // The allocator root at 0x03000050 points to the 0x02008000 arena. Its fourth word holds the
    // 0x8000 size that 0803872A passed, and its second word, 0x7FF0, equals that size minus the 16
    // bytes of the four header words.
    expect_mem(m, {{0x03000050, 4, 0x02008000}, {0x02008000, 4, 0}, {0x02008004, 4, 0x7FF0}, {0x02008008, 4, 0},
                   {0x0200800C, 4, 0x8000}, {0x02012A54, 4, 0x08015CA9}, {0x02012A58, 4, 0x08015B79},
                   {0x02012A5C, 4, 0x0202D000}, {0x02012A60, 1, 2}, {0x02012A64, 4, 0x03003314},
                   {0x02012B3C, 1, 1}, {0x03007BB4, 4, 0}});
}

TEST(DispatchPoints, ObjectStateCheckAndCopy) {
    Runner run;
    // r0 = 0x08038755 is the return address after 08038750's bl, reached through 08015FCA's "pop
    // {r0}; bx r0".
    NativeMachine& m = run.to(31);
    expect_regs(m, {{0, 0x08038755}, {1, 0x08015FCB}, {4, 0}, {SP, 0x03007BE4}});
}

TEST(DispatchPoints, SlotLoopDisablesEverySlot) {
    Runner run;
    // After dispatch 66, each of the 12 slots of 32 bytes, from the 0x0202D000 pointer stored at
    // 0x02012A5C, must look the same. This holds whether the slot took the query path (slots 0-3)
    // or the direct disable path.
    NativeMachine& m = run.to(66);
    expect_regs(m, {{0, 0x08038759}, {4, 0}, {SP, 0x03007BE4}});
    for (uint32_t offset = 0; offset < 12 * 32; ++offset) {
        // Example: offset 0x35 is slot 1, byte 0x15, and wants 0xFF; offset 0x36 wants 0.
        const uint32_t want = offset % 32 == 0x15 ? 0xFF : 0;
        // ASSERT stops at the first mismatch, so a wrong layout reports one offset rather than up
        // to 384.
        ASSERT_EQ(native_read8(m.memory, 0x0202D000 + offset), want) << "offset " << offset;
    }
}

TEST(DispatchPoints, LastLoopStepFallsThrough) {
    Runner run;
    // Dispatch 65 is the twelfth 0803F886, the "last" variant. It logs no bl back to 0803F899, so
    // the next target is 0803F890 (dispatch 66).
    NativeMachine& m = run.to(64);
    const size_t before = m.trace_lines.size();
    run.to(65);
    EXPECT_EQ(rt::lines_since(m, before),
              (std::vector<std::string>{"Executing generated Thumb block 0x0803F886", "0803F886: advance slot init loop"}));
    // PC keeps the Thumb bit, so it is the block address plus 1.
    EXPECT_EQ(m.regs[PC], 0x0803F887u);
    EXPECT_EQ(m.next_target, 0x0803F891u);
}

TEST(DispatchPoints, SeedStore) {
    Runner run;
    // Dispatch 68 (08010A78) stores the literal that 08038758 loaded at dispatch 67.
    expect_mem(run.to(68), {{0x03001D30, 4, 0x0A6B99CD}});
}

TEST(DispatchPoints, DisplayGlobalsReset) {
    Runner run;
    // Shadows start non-zero so the clears show.
    NativeMachine& m = run.to(69);
    const uint32_t shadows16[] = {0x03001EE8, 0x03001D2C, 0x03001D48, 0x03000DBC, 0x03002F40, 0x030031F0,
                                  0x03003350, 0x03000DA0, 0x03001E50, 0x03001E44, 0x03003374, 0x03002F78,
                                  0x03001D3C, 0x03003364, 0x03002F2C, 0x03003388, 0x03001E60, 0x03001E40,
                                  0x03002F30, 0x03003354, 0x03003384};
    const uint32_t shadows8[] = {0x03002F58, 0x03002F48, 0x03002314, 0x03002F74,
                                 0x03002F4C, 0x030031D0, 0x03001EEC, 0x03002F3C};
    for (uint32_t a : shadows16) native_write16(m.memory, a, 0xBEEF);
    for (uint32_t a : shadows8) native_write8(m.memory, a, 0x5A);
    // The reset chain leaves 0x0080 in this halfword instead of zero, so it is filled with 0xFFFF
    // to show that store.
    native_write16(m.memory, 0x0300337C, 0xFFFF);
    run.to(78);
    // LR 0x08010563 comes from the bl at 0801055E, the last call before 08010562 pops and returns.
    expect_regs(m, {{0, 0x08038763}, {SP, 0x03007BE4}, {LR, 0x08010563}});
    expect_mem(m, {{0x0300337C, 2, 0x0080}});
    for (uint32_t a : shadows16) EXPECT_EQ(native_read16(m.memory, a), 0) << rt::hex(a);
    for (uint32_t a : shadows8) EXPECT_EQ(native_read8(m.memory, a), 0) << rt::hex(a);
}

TEST(DispatchPoints, DisplayRegisterSynchronisation) {
    Runner run;
    NativeMachine& m = run.to(84);
    expect_regs(m, {{0, 0x08038767}, {1, 0x030032D0}, {2, 0x04000030}, {SP, 0x03007BE4}});
    EXPECT_EQ(native_read16(m.memory, 0x04000000), 0x0080);
    // The bound excludes 0x04000056, so the last halfword checked is 0x04000054.
    for (uint32_t io = 0x04000002; io < 0x04000056; io += 2) {
        EXPECT_EQ(native_read16(m.memory, io), 0) << rt::hex(io);
    }
    const uint32_t second_set[] = {
        0x03003234, 0x03001D28, 0x030022F0, 0x03002318, 0x03002F34, 0x0300336C, 0x03003340, 0x03000DB8,
        0x030031E8, 0x03002F28, 0x030031EC, 0x030032F0, 0x03001E4C, 0x030031C8, 0x03002F64, 0x03003348,
        0x0300338C, 0x03001E54, 0x03003368, 0x03001D40, 0x03001D10, 0x03000DB0, 0x03001D20, 0x030032E4,
        0x03000DC4, 0x03003238, 0x03001E58, 0x030031B0, 0x03000DAC, 0x03001D4C, 0x03002F54, 0x03003370,
        0x03002F5C, 0x03003228, 0x03001E5C, 0x03002F70};
    // Only 0x03003234 holds 0x0080, the same value DISPCNT reads above; the other 35 halfwords are
    // zero.
    for (uint32_t a : second_set) EXPECT_EQ(native_read16(m.memory, a), a == 0x03003234 ? 0x0080 : 0) << rt::hex(a);
    for (uint32_t a : {0x03001D34u, 0x03002F7Cu, 0x030031BCu, 0x03003230u, 0x0300335Cu, 0x030031C0u, 0x03001ED4u,
                       0x03003344u}) {
        EXPECT_EQ(native_read8(m.memory, a), 0) << rt::hex(a);
    }
}

TEST(DispatchPoints, BlendResetAndSecondSynchronisation) {
    Runner run;
    // Dispatch 93 (0800F1B6) sets the two blend shadows to 0x00FF and 0x001F and grows the frame
    // to 0x03007BD4 with three stacked return words.
    NativeMachine& m = run.to(93);
    expect_regs(m, {{0, 0x1F}, {1, 0x03001E40}, {2, 0x03003388}, {3, 0}, {SP, 0x03007BD4}, {LR, 0x0800F1CB}});
    expect_mem(m, {{0x03003388, 2, 0x00FF}, {0x03001E40, 2, 0x001F}, {0x03007BE0, 4, 0x08038801},
                   {0x03007BDC, 4, 0x080386BB}, {0x03007BD4, 4, 0x080385D9}});
    const size_t before = m.trace_lines.size();
    run.to(98);
    // After the second synchronisation (dispatches 94-98), the shadows reach IO as 0x00FF at
    // 0x04000050 and 0x1F00 at 0x04000052.
    expect_mem(m, {{0x04000050, 2, 0x00FF}, {0x04000052, 2, 0x1F00}});
    // The second synchronisation repeats the first one's 14 lines.
    std::vector<std::string> second = rt::lines_since(m, before);
    const auto& all = m.trace_lines;
    // The first synchronisation begins at the first 08010974 executing line (dispatch 80). It
    // spans 14 lines: 3 for 08010974, 3 for 08010574, 2 for 0801097A, 3 for 080106A4 and 3 for
    // 0801097E.
    const auto first_start = std::find(all.begin(), all.end(), "Executing generated Thumb block 0x08010974");
    // ASSERT keeps the range below from being built on the end iterator.
    ASSERT_NE(first_start, all.end());
    EXPECT_EQ(second, std::vector<std::string>(first_start, first_start + 14));
    // Dispatch 99 (0800F1CA) pops 0x080385D9 and branches to it, which raises SP by 4, from
    // 0x03007BD4 to 0x03007BD8.
    run.to(99);
    expect_regs(m, {{0, 0x080385D9}, {SP, 0x03007BD8}});
    EXPECT_EQ(m.next_target, 0x080385D9u);
}

TEST(DispatchPoints, SystemInitialisationChain) {
    Runner run;
    NativeMachine& m = run.to(99);
    // The six words, the byte and the two halfwords are set after dispatch 99, so each clear made
    // by dispatches 100-106 is visible.
    for (uint32_t a : {0x03004478u, 0x03004460u, 0x03004358u, 0x030035E0u, 0x030043D4u, 0x030047E0u})
        native_write32(m.memory, a, 0xDEADBEEF);
    native_write8(m.memory, 0x03004434, 0x77);
    native_write16(m.memory, 0x030036B0, 0x7777);
    native_write16(m.memory, 0x030047E4, 0x7777);
    run.to(106);
    expect_regs(m, {{0, 0}, {1, 0x030047E4}, {4, 0}, {SP, 0x03007BD8}, {LR, 0x08038605}});
    // The next target is the bl at 08038600 into 0801B820, which is dispatch 107.
    EXPECT_EQ(m.next_target, 0x0801B821u);
    expect_mem(m, {{0x03004478, 4, 0}, {0x03004460, 4, 0}, {0x03004358, 4, 0}, {0x030035E0, 4, 0},
                   {0x030043D4, 4, 0}, {0x030047E0, 4, 0}, {0x03004434, 1, 0}, {0x030036B0, 2, 0},
                   {0x030047E4, 2, 0}});
}

TEST(DispatchPoints, BootCopies) {
    Runner run;
    NativeMachine& m = run.to(107);
    // The copy targets are filled with 0xAA bytes first, so any word or byte the copies miss fails
    // against the tables.
    for (uint32_t i = 0; i < 530; ++i) native_write32(m.memory, 0x0300666C + 4 * i, 0xAAAAAAAA);
    for (uint32_t i = 0; i < 1024; ++i) native_write8(m.memory, 0x0201AD3C + i, 0xAA);
    native_write8(m.memory, 0x03003580, 0x55);
    run.to(115);
    expect_regs(m, {{0, 0x08038609}, {1, 0x03003580}, {2, 0}, {3, 0x0201AD3C}, {4, 0}, {5, 0}, {SP, 0x03007BD8}});
    EXPECT_EQ(m.next_target, 0x08038609u);
    expect_mem(m, {{0x030035F0, 4, 0x02015340}, {0x030041D8, 4, 0x02015340}, {0x03004280, 1, 0xFF},
                   {0x03003580, 1, 0}, {0x03007BD4, 4, 0x08038609}, {0x03007BC8, 4, 0}, {0x03007BCC, 4, 0},
                   {0x03007BD0, 4, 0x08034CB1}});
    // 530 words from 0x0300666C end at 0x0300666C + 0x848 = 0x03006EB4, the word checked next to
    // be untouched.
    for (uint32_t i = 0; i < 530; ++i) ASSERT_EQ(native_read32(m.memory, 0x0300666C + 4 * i), kCpuSetBootWords[i]);
    EXPECT_EQ(native_read32(m.memory, 0x03006EB4), 0u);  // first word past the copy
    // 1024 bytes from 0x0201AD3C end at 0x0201B13C, the byte checked next.
    for (uint32_t i = 0; i < 1024; ++i) ASSERT_EQ(native_read8(m.memory, 0x0201AD3C + i), kBootTableBytes[i]);
    EXPECT_EQ(native_read8(m.memory, 0x0201B13C), 0u);
}

TEST(DispatchPoints, ModeStateRecord) {
    Runner run;
    // Dispatch 123 (08034C8A) ends the mode initialiser. The record at 0x03004310 and the stack
    // words from 0x03007BB8 hold the record pointer and the return address 0x08034C87 of the bl at
    // 08034C82.
    NativeMachine& m = run.to(123);
    expect_regs(m, {{0, 0x0803860D}, {1, 0}, {2, 0x03004310}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {SP, 0x03007BD8}});
    EXPECT_EQ(m.next_target, 0x0803860Du);
    const uint32_t base = 0x03004310;
    std::vector<Mem> want = {{base + 0x01, 1, 3}, {base + 0x02, 1, 1}, {base + 0x04, 1, 3}, {base + 0x05, 1, 1},
                             {base + 0x06, 1, 0}, {base + 0x07, 1, 1}, {base + 0x08, 1, 1}, {base + 0x09, 1, 1},
                             {base + 0x0C, 1, 1}, {base + 0x0D, 1, 0}, {base + 0x28, 4, 1000}, {base + 0x32, 1, 0},
                             {base + 0x34, 1, 1}, {base + 0x35, 1, 2}, {base + 0x36, 1, 3}, {base + 0x37, 1, 4},
                             {base + 0x39, 1, 1}, {base + 0x3A, 1, 1}, {base + 0x3B, 1, 1}, {base + 0x3C, 1, 1},
                             {base + 0x3E, 1, 1}, {base + 0x3F, 1, 2}, {base + 0x40, 1, 4}, {base + 0x41, 1, 3},
                             {base + 0x43, 1, 0}, {base + 0x44, 1, 1}, {base + 0x45, 1, 2}, {base + 0x46, 1, 3},
                             {0x03007BB8, 4, 0x03004310}, {0x03007BBC, 4, 1}, {0x03007BC8, 4, 0x08034C87},
                             {0x03007BD4, 4, 0x0803860D}};
    // Each entry is compared on its own with rt::read at the given width, and failures name the
    // hex address.
    for (const Mem& c : want) EXPECT_EQ(rt::read(m, c.address, c.width), c.value) << rt::hex(c.address);
}

TEST(DispatchPoints, UnitTableInitialisation) {
    Runner run;
    NativeMachine& m = run.to(124);
    for (uint32_t k = 0; k < 129; ++k) native_write32(m.memory, 0x02012448 + 12 * k, 0xFFFFFFFF);
    native_write32(m.memory, 0x0201244C, 0xFFFFFFFF);
    native_write32(m.memory, 0x02012450, 0xFFFFFFFF);
    native_write32(m.memory, 0x03002F20, 0xFFFFFFFF);
    native_write32(m.memory, 0x03001EDC, 0xFFFFFFFF);
    native_write16(m.memory, 0x03001ED8, 0xFFFF);
    native_write16(m.memory, 0x03001D38, 0xFFFF);
    run.to(128);
    expect_regs(m, {{0, 0}, {1, 0x100}, {2, 0x100}, {3, 0}, {4, 0x02011D24}, {5, 0x02011D24}, {6, 0x03002F00},
                    {SP, 0x03007BBC}, {LR, 0x08014CAB}});
    EXPECT_EQ(m.next_target, 0x08014BF9u);
    expect_mem(m, {{0x02011D24, 2, 0x100}, {0x02011D26, 2, 0x100}, {0x02011D28, 2, 0}, {0x0201244C, 4, 0},
                   {0x03002F20, 4, 0}, {0x03001EDC, 4, 0}, {0x03001ED8, 2, 0}, {0x03001D38, 2, 0},
                   {0x03002F60, 2, 0x10}, {0x02012A54, 4, 0x08015CA9}});
    for (uint32_t k = 0; k < 129; ++k) EXPECT_EQ(native_read32(m.memory, 0x02012448 + 12 * k), 0u) << k;
    // Entry 0's second word, 0x0201244C, is cleared, but its third word keeps the 0xFFFFFFFF mark.
    EXPECT_EQ(native_read32(m.memory, 0x02012450), 0xFFFFFFFFu);  // third word of entry 0 untouched
}

TEST(DispatchPoints, UnitGeometryEndsAtTheUnresolvedTarget) {
    Runner run;
    // Dispatch 136 is the second 0807AED4. Its return goes to 0x08014C31, the address after the bl
    // at 08014C2C, and the stack words show the nested frames down to 0x03007B9C.
    NativeMachine& m = run.to(136);
    expect_regs(m, {{0, 0}, {1, 4}, {2, 0}, {3, 0}, {4, 0x02011D24}, {8, 0x100}, {9, 0}, {SP, 0x03007BA0},
                    {LR, 0x08014C31}});
    EXPECT_EQ(m.next_target, 0x08014C31u);
    expect_mem(m, {{0x03007BAC, 4, 0x02011D24}, {0x03007BB0, 4, 0x02011D24}, {0x03007BB4, 4, 0x03002F00},
                   {0x03007BB8, 4, 0x08014CAB}, {0x03007BA4, 4, 0}, {0x03007BA8, 4, 0},
                   {0x03007B9C, 4, 0x08014C15}});
    // No block is generated for 0x08014C31, so one more dispatch throws; expected::kStopLine names
    // the same target.
    EXPECT_THROW(dispatch_generated_block(m), std::runtime_error);
}

}  // namespace
