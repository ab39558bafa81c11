// Conditional exits, the failure paths and the edge cases of single blocks.
#include <cstdio>
#include <cstdlib>
#include <climits>
#include <cstdint>
#include <stdexcept>

#include "recomp/boot_copy_tables.h"
#include "recomp_test_support.h"

namespace {

using rt::Runner;
using rt::expect_mem;
using rt::expect_regs;
using Lines = std::vector<std::string>;
constexpr int SP = 13, LR = 14, PC = 15;

// Runs one block function and returns the runtime_error message it throws, or "(no error)" if it
// returns; other exception types pass through to the test.
std::string error_of(void (*fn)(NativeMachine&), NativeMachine& m) {
    try {
        fn(m);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "(no error)";
}

// What trace mode writes for a machine; empty when it throws.
struct TraceOutput {
    // The trace-mode output written before the run ended or threw.
    std::string text;
    // The exception message, left empty when the run completes.
    std::string error;
};
TraceOutput trace_output(NativeMachine& m) {
    char* buffer = nullptr;
    size_t size = 0;
    // open_memstream lets run_native_trace write to a FILE* whose bytes end up in a malloc'd
    // buffer that is read back here.
    std::FILE* out = open_memstream(&buffer, &size);
    TraceOutput result;
    try {
        run_native_trace(m, out);
    } catch (const std::exception& e) {
        result.error = e.what();
    }
    // The buffer and size are only final once the stream is closed, so fclose has to come before
    // the assign; the buffer is then freed by the caller, as open_memstream requires.
    std::fclose(out);
    result.text.assign(buffer, size);
    std::free(buffer);
    return result;
}

TEST(BlockPaths, BootKeyTestFollowsKeyinput) {
    struct Case {
        uint16_t keyinput;
        const char* exit_line;
        uint32_t next;
        uint32_t r0;
        uint32_t r2;
    };
    // A cleared bit means held: 0x03FF is nothing held, and 0x03FF & ~0x0182 = 0x027D holds
    // exactly the 0x0182 bits. Only that exact mask takes the bl. With the low four bits held, r0
    // ends at 0x000F and the beq is taken, even in the last case where the combination bits are
    // held as well.
    const Case cases[] = {
        {0x03FF, "080387B6: beq 0x080387FD", 0x080387FD, 0x0182, 0},           // nothing held
        {0x03FF & ~0x0182, "080387B8: bl 0x08038849", 0x08038849, 0x0182, 1},  // the boot combination
        {0x03FF & ~0x0183, "080387B6: beq 0x080387FD", 0x080387FD, 0x0182, 0},  // combination plus A
        {0x03FF & ~0x000F, "080387B6: beq 0x080387FD", 0x080387FD, 0x000F, 0},  // A, B, Select, Start
        {0x03FF & ~0x018F, "080387B6: beq 0x080387FD", 0x080387FD, 0x000F, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(rt::hex(c.keyinput));
        Runner run;
        native_write16(run.m().memory, 0x04000130, c.keyinput);
        NativeMachine& m = run.to(86);
        // Only the lines added between run.to(86) and run.to(87) are compared, so the trace of the
        // earlier steps does not matter.
        const size_t before = m.trace_lines.size();
        run.to(87);
        EXPECT_EQ(rt::lines_since(m, before),
                  (Lines{"Executing generated Thumb block 0x0803876E", "0803876E: write boot state bytes", c.exit_line}));
        EXPECT_EQ(m.next_target, c.next);
        expect_regs(m, {{0, c.r0}, {2, c.r2}, {PC, c.next}});
        // The first entry is the held mask: for keyinput 0x027D, ~0x027D & 0x3FF = 0x0182.
        expect_mem(m, {{0x03007BE8, 2, static_cast<uint32_t>(~c.keyinput & 0x3FF)}, {0x0201ABB9, 1, 0},
                       {0x0201AC21, 1, 3}, {0x0201AC89, 1, 8}, {0x0201ACF1, 1, 6}});
        if (c.next == 0x08038849) {
            // 0x080387BD is the address after the four-byte bl at 0x080387B8, with the Thumb bit
            // set.
            EXPECT_EQ(m.regs[LR], 0x080387BDu);
        }
    }
}

TEST(BlockPaths, BootKeyCombinationStopsTraceModeWithoutOutput) {
    Runner run;
    native_write16(run.m().memory, 0x04000130, 0x03FF & ~0x0182);
    run.to(87);
    // The boot combination leads to 0x08038849, which has no generated block, so dispatching it
    // throws.
    EXPECT_EQ(error_of(dispatch_generated_block, run.m()), "no generated block for stop target");

    auto machine = make_trace_machine();
    native_write16(machine->memory, 0x04000130, 0x03FF & ~0x0182);
    const TraceOutput out = trace_output(*machine);
    EXPECT_EQ(out.error, "no generated block for stop target");
    // A fresh trace machine with the same key state reaches that target too, and it throws before
    // anything is written to the stream.
    EXPECT_EQ(out.text, "");
}

TEST(BlockPaths, AllocatorRefusesSmallArenas) {
    struct Case {
        uint32_t size;
        bool ok;
    };
    // The boundary is 32: a 31-byte arena fails, a 32-byte arena succeeds, and a size of 0 also
    // fails.
    for (const Case c : {Case{31, false}, Case{32, true}, Case{0, false}}) {
        SCOPED_TRACE(c.size);
        Runner run;
        NativeMachine& m = run.to(18);
        m.regs[1] = c.size;
        const size_t before = m.trace_lines.size();
        run.to(19);
        EXPECT_EQ(rt::lines_since(m, before).size(), 5u);
        // On failure, 0xFFFFFFFF is written both to 0x03000050 and to r0; on success, 0x03000050
        // holds the arena base 0x02008000 and 0x0200800C holds the size.
        EXPECT_EQ(native_read32(m.memory, 0x03000050), c.ok ? 0x02008000u : 0xFFFFFFFFu);
        EXPECT_EQ(m.regs[0], c.ok ? 0u : 0xFFFFFFFFu);
        EXPECT_EQ(native_read32(m.memory, 0x0200800C), c.ok ? 32u : 0u);
        EXPECT_EQ(m.next_target, 0x08038735u);
        const size_t before_test = m.trace_lines.size();
        run.to(20);
        const Lines test_lines = rt::lines_since(m, before_test);
        if (c.ok) {
            EXPECT_EQ(test_lines.back(), "0803874C: bl 0x0801A769");
            continue;
        }
        // The next block compares the result against -1 and, on failure, calls 0x080385C9. Since
        // that target has no block, the dispatch in the last line throws.
        EXPECT_EQ(test_lines, (Lines{"Executing generated Thumb block 0x08038734",
                                     "08038734: compare allocator result against -1", "0803873C: bl 0x080385C9"}));
        // 0x0803873C + 4 with the Thumb bit gives 0x08038741.
        EXPECT_EQ(m.regs[LR], 0x08038741u);
        EXPECT_EQ(m.next_target, 0x080385C9u);
        EXPECT_EQ(error_of(dispatch_generated_block, m), "no generated block for stop target");
    }
}

TEST(BlockPaths, ArenaStartIsAlignedUp) {
    auto m = make_trace_machine();
    m->regs[SP] = 0x03007F00;
    m->regs[0] = 0x02008003;
    m->regs[1] = 0x40;
    block_08012CF0(*m);
    // 0x02008003 is rounded up to the next multiple of 16, 0x02008010. The 0x33 stored at
    // 0x0200801C is 0x40 minus the 0xD bytes skipped: 0x02008043 - 0x02008010.
    expect_mem(*m, {{0x02008010, 4, 0}, {0x02008014, 4, 0x23}, {0x02008018, 4, 0}, {0x0200801C, 4, 0x33},
                    {0x03000050, 4, 0x02008010}});
    expect_regs(*m, {{0, 0}, {3, 0x33}, {SP, 0x03007F00}, {LR, 0x08012CF9}});
}

TEST(BlockPaths, AllocatorFailureTestWritesNoMemory) {
    auto m = make_trace_machine();
    m->regs[SP] = 0x03007F00;
    m->regs[0] = 0xFFFFFFFF;
    // A heap copy of all 32 KiB of IWRAM, compared whole afterwards, so that any stray write on
    // the -1 path would fail the test.
    const auto iwram = std::make_unique<std::array<uint8_t, 32 * 1024>>(m->memory.iwram);
    block_08038734(*m);
    EXPECT_EQ(m->trace_lines.back(), "0803873C: bl 0x080385C9");
    EXPECT_EQ(m->regs[LR], 0x08038741u);
    EXPECT_TRUE(m->memory.iwram == *iwram);
}

TEST(BlockPaths, TargetsWithoutABlockThrow) {
    // Each of these targets, 0 included, throws without adding a trace line.
    for (uint32_t target : {0u, 0x080000C0u, 0x080386E4u, 0x080385C9u, 0x08038849u, 0x0803F8CDu, 0x08014C31u,
                            0x0807AD10u}) {
        auto m = make_trace_machine();
        m->next_target = target;
        EXPECT_EQ(error_of(dispatch_generated_block, *m), "no generated block for stop target") << rt::hex(target);
        EXPECT_TRUE(m->trace_lines.empty());
    }
}

TEST(BlockPaths, ArgumentChecksThrowBeforeAnyChange) {
    struct Case {
        void (*block)(NativeMachine&);
        uint32_t r0, r1, r2;
        const char* message;
        const char* executing;
    };
    // Each case is rejected on entry. For block_080796C4, each case differs from the accepted
    // arguments 0x083F752C / 0x0300666C / 0x06000212 (see CpuSetCopyIgnoresR3) in a single
    // register: r2's top byte, r0 by one, or r1 by four.
    const Case cases[] = {
        {block_0807AE60, 0, 1, 0, "block_0807AE60 only supports initial r0=0/r1=0 path",
         "Executing generated Thumb block 0x0807AE60"},
        {block_0807AE60, 2, 0, 0, "block_0807AE60 only supports initial r0=0/r1=0 path",
         "Executing generated Thumb block 0x0807AE60"},
        {block_080796C4, 0x083F752C, 0x0300666C, 0x04000212, "unsupported CpuSet boot arguments",
         "Executing generated Thumb block 0x080796C4"},
        {block_080796C4, 0x083F752D, 0x0300666C, 0x06000212, "unsupported CpuSet boot arguments",
         "Executing generated Thumb block 0x080796C4"},
        {block_080796C4, 0x083F752C, 0x03006670, 0x06000212, "unsupported CpuSet boot arguments",
         "Executing generated Thumb block 0x080796C4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        auto m = make_trace_machine();
        // Each register gets a distinct value so that any write to r0 through r14 shows up in the
        // loop below.
        m->regs = {c.r0, c.r1, c.r2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0x03007F00, 0x08001235, 0x08001234};
        m->next_target = 0x12345;
        native_write32(m->memory, 0x0300666C, 0x77777777);
        const auto regs = m->regs;
        const auto iwram = std::make_unique<std::array<uint8_t, 32 * 1024>>(m->memory.iwram);
        EXPECT_EQ(error_of(c.block, *m), c.message);
        EXPECT_EQ(m->trace_lines, Lines{c.executing});
        EXPECT_TRUE(m->thumb);
        // After the throw, next_target is reset to 0 and PC differs from its prior value, while r0
        // through r14, the Thumb flag and IWRAM are untouched.
        EXPECT_EQ(m->next_target, 0u);
        for (int i = 0; i < 15; ++i) EXPECT_EQ(m->regs[i], regs[i]) << "r" << i;
        EXPECT_NE(m->regs[PC], regs[PC]);
        EXPECT_TRUE(m->memory.iwram == *iwram);
    }
}

TEST(BlockPaths, CpuSetCopyIgnoresR3) {
    for (uint32_t r3 : {0x083F752Cu, 0u}) {
        auto m = make_trace_machine();
        m->regs[0] = 0x083F752C;
        m->regs[1] = 0x0300666C;
        m->regs[2] = 0x06000212;
        m->regs[3] = r3;
        m->regs[LR] = 0x0801B841;
        // 531 words are filled with a marker so the test can see where the copy ends.
        for (uint32_t i = 0; i < 531; ++i) native_write32(m->memory, 0x0300666C + 4 * i, 0x55555555);
        block_080796C4(*m);
        EXPECT_EQ(native_read32(m->memory, 0x0300666C), kCpuSetBootWords[0]);
        // 0x0300666C + 4 * 529 = 0x03006EB0, the last word copied. Word 530 at 0x03006EB4 keeps
        // its marker, so 530 words are copied whatever r3 holds.
        EXPECT_EQ(native_read32(m->memory, 0x03006EB0), kCpuSetBootWords[529]);
        EXPECT_EQ(native_read32(m->memory, 0x03006EB4), 0x55555555u);
        expect_regs(*m, {{0, 0x083F752C}, {1, 0x0300666C}, {2, 0x06000212}, {3, r3}, {PC, 0x0801B841}});
        EXPECT_EQ(m->trace_lines, (Lines{"Executing generated Thumb block 0x080796C4",
                                         "080796C4: svc #0x0B CpuSet boot copy", "080796C6: bx lr"}));
    }
}

TEST(BlockPaths, SlotLoopStepAndSlotRoutineEdges) {
    {  // last slot falls through without a line or pc change
        auto m = make_trace_machine();
        // With r4 at 11, the step adds only two lines, PC becomes 0x0803F887, and next_target
        // becomes 0x0803F891.
        m->regs[4] = 11;
        block_0803F886(*m);
        EXPECT_EQ(m->trace_lines.size(), 2u);
        EXPECT_EQ(m->regs[PC], 0x0803F887u);
        EXPECT_EQ(m->next_target, 0x0803F891u);
    }
    {  // the slot byte wraps
        auto m = make_trace_machine();
        // 0xFF steps to 0 rather than 0x100, and the loop then calls the slot routine again.
        m->regs[4] = 0xFF;
        block_0803F886(*m);
        expect_regs(*m, {{0, 0}, {4, 0}, {LR, 0x0803F887}, {PC, 0x0803F899}});
        EXPECT_EQ(m->trace_lines.back(), "0803F882: bl 0x0803F899");
    }
    {  // 0x104 is slot 4
        auto m = make_trace_machine();
        m->regs[kSp] = 0x03007F00;
        // Only the low byte of r0 picks the slot, so 0x104 marks slot 4 with 0xFF at 0x0202D095
        // and returns through r1, which holds the LR value.
        m->regs[0] = 0x104;
        m->regs[4] = 0x44;
        m->regs[LR] = 0x0803F887;
        block_0803F898(*m);
        EXPECT_EQ(native_read8(m->memory, 0x0202D095), 0xFF);
        expect_regs(*m, {{0, 0}, {1, 0x0803F887}, {4, 0x44}, {SP, 0x03007F00}});
        EXPECT_EQ(m->trace_lines, (Lines{"Executing generated Thumb block 0x0803F898", "0803F8B4: mark slot disabled",
                                         "0803F920: bx r1"}));
    }
    {  // a query result of 0 falls through to a target without a block
        auto m = make_trace_machine();
        m->regs[0] = 0;
        // A heap copy of the 256 KiB of EWRAM shows that the zero path writes nothing.
        const auto ewram = std::make_unique<std::array<uint8_t, 256 * 1024>>(m->memory.ewram);
        block_0803F8B0(*m);
        EXPECT_EQ(m->trace_lines.size(), 1u);
        EXPECT_EQ(m->next_target, 0x0803F8CDu);
        EXPECT_TRUE(m->memory.ewram == *ewram);
        EXPECT_EQ(error_of(dispatch_generated_block, *m), "no generated block for stop target");
    }
}

TEST(BlockPaths, ObjectStateCheckEdges) {
    {  // a non-zero status ends the routine without the copy
        auto m = make_trace_machine();
        m->regs[kSp] = 0x03007F00;
        // The stack holds a saved r4 and a return address. The status path pops both, so SP rises
        // by 8 and r0 becomes the return address.
        native_write32(m->memory, 0x03007F00, 0x1111);
        native_write32(m->memory, 0x03007F04, 0x08038755);
        native_write8(m->memory, 0x0202D000, 0x5A);
        m->regs[0] = 1;
        block_08015FC0(*m);
        EXPECT_EQ(m->trace_lines, (Lines{"Executing generated Thumb block 0x08015FC0",
                                         "08015FCA: pop {r4}; pop {r0}; bx r0"}));
        expect_regs(*m, {{0, 0x08038755}, {4, 0x1111}, {SP, 0x03007F08}});
        // The 0x5A placed at the buffer start is not copied to the first table.
        EXPECT_EQ(native_read8(m->memory, 0x02011F4C), 0);
    }
    {  // flag bytes keep their values; state bytes are copied down
        Runner run;
        NativeMachine& m = run.to(27);
        native_write8(m.memory, 0x02012A88, 0x11);
        native_write8(m.memory, 0x02012A89, 0xEE);
        native_write8(m.memory, 0x02012A78, 0x42);
        native_write8(m.memory, 0x02012A87, 0x24);
        run.to(28);
        // The state bytes 0x02012A78 to 0x02012A87 move down 0x10 to 0x02012A68 to 0x02012A77,
        // while the two bytes from 0x02012A88 are left as they were.
        expect_mem(m, {{0x02012A88, 1, 0x11}, {0x02012A89, 1, 0xEE}, {0x02012A68, 1, 0x42}, {0x02012A77, 1, 0x24}});
    }
    {  // both tables fill from the buffer
        Runner run;
        NativeMachine& m = run.to(29);
        native_write8(m.memory, 0x0202D000, 0x5A);
        // The buffer spans 0x0202D000 to 0x0202D517, that is 0x518 bytes. Bytes 0 to 0x4F3 fill
        // the table at 0x02011F4C and bytes 0x4F4 to 0x517 fill the one at 0x0201F9A8, and the
        // byte after each table stays 0.
        native_write8(m.memory, 0x0202D4F3, 0x3C);
        native_write8(m.memory, 0x0202D4F4, 0xA5);
        native_write8(m.memory, 0x0202D517, 0xC3);
        native_write8(m.memory, 0x0202D518, 0x99);  // one past the buffer
        run.to(30);
        expect_mem(m, {{0x02011F4C, 1, 0x5A}, {0x0201243F, 1, 0x3C}, {0x02012440, 1, 0}, {0x0201F9A8, 1, 0xA5},
                       {0x0201F9CB, 1, 0xC3}, {0x0201F9CC, 1, 0}});
        EXPECT_EQ(m.regs[0], 0x518u);
    }
}

TEST(BlockPaths, DisplayBlocksEdges) {
    // Only the low five bits survive: 0xFF becomes 0x1F and 0xE0 becomes 0. The word just below SP
    // is checked to show that nothing is pushed.
    for (const auto& [in, out] : {std::pair{0xFFu, 0x1Fu}, std::pair{0xE0u, 0x00u}}) {
        auto m = make_trace_machine();
        m->regs[kSp] = 0x03007F00;
        m->regs[LR] = 0x0801ABCD;
        native_write8(m->memory, 0x0300337D, static_cast<uint8_t>(in));
        const auto iwram_stack = native_read32(m->memory, 0x03007EFC);
        block_080104D4(*m);
        EXPECT_EQ(native_read8(m->memory, 0x0300337D), out);
        EXPECT_EQ(m->next_target, 0x0801ABCDu);
        EXPECT_EQ(native_read32(m->memory, 0x03007EFC), iwram_stack);
    }
    {
        auto m = make_trace_machine();
        m->regs[LR] = 0x0801ABCD;
        native_write16(m->memory, 0x03003388, 0xFFFF);
        block_0800F170(*m);
        // 0xFFFF keeps only its low six bits, giving 0x003F.
        EXPECT_EQ(native_read16(m->memory, 0x03003388), 0x003F);
    }
    {
        auto m = make_trace_machine();
        native_write16(m->memory, 0x03001E40, 0x0010);
        native_write16(m->memory, 0x03001E60, 0x0008);
        block_08010574(*m);
        // The first halfword goes to the high byte and the second to the low byte: (0x10 << 8) |
        // 0x08 = 0x1008.
        EXPECT_EQ(native_read16(m->memory, 0x04000052), 0x1008);
    }
}

TEST(BlockPaths, ListHeaderCounts) {
    struct Case {
        uint32_t count;
        uint8_t count_byte;
        uint32_t r0, r1;
        bool entries_cleared;
    };
    // With a count of 16, the first word of sixteen 12-byte entries is cleared, and r1 ends at
    // 0x03006570 + 16 * 12 = 0x03006630. A count of 0 or 0xFFFFFFFF clears nothing and leaves r0
    // and r1 as given.
    for (const Case c : {Case{16, 0x10, 0, 0x03006630, true}, Case{0, 0, 0x03006560, 0x03006570, false},
                         Case{0xFFFFFFFF, 0xFF, 0x03006560, 0x03006570, false}}) {
        SCOPED_TRACE(c.count);
        auto m = make_trace_machine();
        native_write8(m->memory, 0x03006563, 0x5A);
        for (uint32_t i = 0; i < 17; ++i) native_write32(m->memory, 0x03006570 + 12 * i, 0x12345678);
        // The entry's second word at 0x03006574 keeps its value in every case, so only each
        // entry's first word is cleared.
        native_write32(m->memory, 0x03006574, 0x12345678);
        m->regs[0] = 0x03006560;
        m->regs[1] = 0x03006570;
        m->regs[2] = c.count;
        block_0807AFF4(*m);
        expect_regs(*m, {{0, c.r0}, {1, c.r1}, {2, 0}, {3, c.count}});
        // The header gets the count's low byte at offset 1 and zeros at offsets 0, 2 and 4, keeps
        // byte 3, and stores the list address at offsets 8 and 12.
        expect_mem(*m, {{0x03006560, 1, 0}, {0x03006561, 1, c.count_byte}, {0x03006562, 1, 0},
                        {0x03006563, 1, 0x5A}, {0x03006564, 4, 0}, {0x03006568, 4, 0x03006570},
                        {0x0300656C, 4, 0x03006570}, {0x03006574, 4, 0x12345678}});
        EXPECT_EQ(native_read32(m->memory, 0x03006570), c.entries_cleared ? 0u : 0x12345678u);
        // 0x03006570 + 12 * 15 = 0x03006624 is the sixteenth entry; the seventeenth, at
        // 0x03006630, is never touched.
        EXPECT_EQ(native_read32(m->memory, 0x03006624), c.entries_cleared ? 0u : 0x12345678u);
        EXPECT_EQ(native_read32(m->memory, 0x03006630), 0x12345678u);
    }
}

TEST(BlockPaths, Dma3RequestAndCallbackSlot) {
    {
        auto m = make_trace_machine();
        m->regs[0] = 0x80001234;
        m->regs[1] = 0x03000718;
        m->regs[2] = 0x00012345;
        block_0807B2DC(*m);
        // r0 and r1 are stored as halfword pairs. From r2 only the low half 0x2345 is kept, and
        // the top halfword is 0x8000 even though r2's upper half is 0x0001.
        expect_mem(*m, {{0x040000D4, 2, 0x1234}, {0x040000D6, 2, 0x8000}, {0x040000D8, 2, 0x0718},
                        {0x040000DA, 2, 0x0300}, {0x040000DC, 2, 0x2345}, {0x040000DE, 2, 0x8000}});
        expect_regs(*m, {{0, 0x8000}, {1, 0x040000DE}, {2, 0x8000}, {3, 0x040000D6}});
    }
    {
        auto m = make_trace_machine();
        m->regs[0] = 3;
        m->regs[1] = 0x08001235;
        block_0807AE50(*m);
        // Slot 3 lies at 0x03006630 + 3 * 4 = 0x0300663C, with the base left in r2.
        expect_mem(*m, {{0x0300663C, 4, 0x08001235}});
        expect_regs(*m, {{0, 0x0300663C}, {2, 0x03006630}});
    }
}

TEST(BlockPaths, SystemChainStoresItsArguments) {
    {
        auto m = make_trace_machine();
        m->regs[4] = 0x11223344;
        block_080385E4(*m);
        // r4 is stored at several widths: its low byte 0x44, the full word in four places, and its
        // low half 0x3344.
        expect_mem(*m, {{0x03004434, 1, 0x44}, {0x03004358, 4, 0x11223344}, {0x030035E0, 4, 0x11223344},
                        {0x030043D4, 4, 0x11223344}, {0x030047E0, 4, 0x11223344}, {0x030036B0, 2, 0x3344}});
        expect_regs(*m, {{0, 0x030036B0}, {LR, 0x08038601}});
    }
    {
        auto m = make_trace_machine();
        m->regs[0] = 7;
        m->regs[LR] = 0x08001001;
        block_08038260(*m);
        expect_mem(*m, {{0x03004478, 4, 7}});
        expect_regs(*m, {{1, 0x03004478}});
        EXPECT_EQ(m->next_target, 0x08001001u);
    }
    {
        auto m = make_trace_machine();
        m->regs[0] = 0x1FF;
        block_08018AAC(*m);
        // Only the low byte of 0x1FF is stored, at both addresses.
        expect_mem(*m, {{0x03003580, 1, 0xFF}, {0x03004280, 1, 0xFF}});
        expect_regs(*m, {{1, 0x03003580}, {2, 0x03004280}});
    }
}

TEST(BlockPaths, DefaultsFollowTheModeByte) {
    // Modes 2 and 3 set the flag byte to 1, while modes 1 and 4 set it to 0. Either way the 0x77
    // already there is overwritten.
    for (const auto& [mode, flag] : {std::pair{1, 0}, std::pair{2, 1}, std::pair{3, 1}, std::pair{4, 0}}) {
        SCOPED_TRACE(mode);
        auto m = make_trace_machine();
        m->regs[kSp] = 0x03007F00;
        native_write32(m->memory, 0x03007F10, 0x08034C87);
        m->regs[6] = 0x03004310;
        native_write8(m->memory, 0x03004311, static_cast<uint8_t>(mode));
        native_write8(m->memory, 0x03004317, 0x77);
        native_write16(m->memory, 0x02012286, 0x1234);
        block_08034BFA(*m);
        expect_mem(*m, {{0x03004317, 1, static_cast<uint32_t>(flag)}, {0x03004319, 1, 0x34}});
        // The return address comes from SP + 0x10, and SP ends 0x14 higher.
        expect_regs(*m, {{0, 0x08034C87}, {SP, 0x03007F14}});
    }
}

TEST(BlockPaths, UnitEntryAndTableReset) {
    {
        auto m = make_trace_machine();
        m->regs[kSp] = 0x03007F00;
        m->regs[0] = 2;
        m->regs[1] = 5;
        m->regs[2] = 6;
        m->regs[3] = 0xFFFF0007;
        block_08014C98(*m);
        // From r3, 0xFFFF0007, only the low half 7 is stored.
        expect_mem(*m, {{0x02011D44, 2, 5}, {0x02011D46, 2, 6}, {0x02011D48, 2, 7}});
        expect_regs(*m, {{4, 0x02011D44}, {5, 0x02011D24}});
    }
    {
        auto m = make_trace_machine();
        m->regs[kSp] = 0x03007F00;
        native_write32(m->memory, 0x02012A48, 0xFFFFFFFF);
        native_write32(m->memory, 0x02012A54, 0xFFFFFFFF);
        block_0801A69C(*m);
        // Only the word at 0x02012A48 is reset; the one at 0x02012A54 keeps its fill.
        expect_mem(*m, {{0x02012A48, 4, 0}, {0x02012A54, 4, 0xFFFFFFFF}});
    }
}

TEST(BlockPaths, SineLookup) {
    struct Case {
        int32_t angle;
        uint32_t result;
    };
    // Angles are in degrees, with 0x4000 standing for 1, so sin 30 gives 8192. Results are
    // truncated: 1 degree gives 285 and 91 degrees gives 16381. Negative angles follow the same
    // curve. For INT32_MIN, the remainder by 360 is -128, which is 232 degrees, and sin 232 ×
    // 16384 ≈ -12910 = 0xFFFFCD92.
    const Case cases[] = {
        {0, 0},           {30, 8192},          {150, 8192},         {90, 0x4000},         {450, 0x4000},
        {180, 0},         {210, 0xFFFFE000},   {270, 0xFFFFC000},   {-90, 0xFFFFC000},    {-1, 0xFFFFFEE3},
        {-360, 0},        {91, 16381},         {1, 285},            {INT32_MIN, 0xFFFFCD92},
    };
    for (const Case c : cases) {
        auto m = make_trace_machine();
        m->regs[0] = static_cast<uint32_t>(c.angle);
        m->regs[1] = 0x1111;
        m->regs[LR] = 0x08014C31;
        block_0807AED4(*m);
        EXPECT_EQ(rt::hex(m->regs[0]), rt::hex(c.result)) << c.angle;
        // r1 is preserved across the lookup.
        EXPECT_EQ(m->regs[1], 0x1111u);
        EXPECT_EQ(m->next_target, 0x08014C31u);
    }
}

TEST(BlockPaths, SignedDivide) {
    struct Case {
        uint32_t dividend, divisor, quotient;
    };
    // The quotient truncates toward zero, so -7 / 2 gives -3. 0x80000000 / -1 wraps back to
    // 0x80000000, and a divisor of 0 gives 0.
    const Case cases[] = {
        {7, 2, 3},        {static_cast<uint32_t>(-7), 2, 0xFFFFFFFD}, {7, static_cast<uint32_t>(-2), 0xFFFFFFFD},
        {65536, 256, 256}, {0x80000000, 0xFFFFFFFF, 0x80000000},     {12345, 0, 0},
    };
    for (const Case c : cases) {
        auto m = make_trace_machine();
        m->regs[0] = c.dividend;
        m->regs[1] = c.divisor;
        m->regs[LR] = 0x08014C21;
        block_0807B488(*m);
        EXPECT_EQ(rt::hex(m->regs[0]), rt::hex(c.quotient)) << c.dividend << " / " << c.divisor;
        EXPECT_EQ(m->regs[1], c.divisor);
        EXPECT_EQ(m->trace_lines.back(), "0807B50E: mov pc, lr");
    }
}

TEST(BlockPaths, ScaleSignExtendsTheLowHalf) {
    auto m = make_trace_machine();
    m->regs[0] = 0x00018000;
    m->regs[4] = 0x02011D24;
    block_08014C14(*m);
    // The low half 0x8000 is read as -32768, and the result 0xFFFE0000 is -131072. Zero extension
    // would have given a positive value.
    EXPECT_EQ(rt::hex(m->regs[0]), rt::hex(0xFFFE0000));
}

}  // namespace
