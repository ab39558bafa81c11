// The bus: construction image, decode and mirrors, write rules, interrupt registers, flash ID, ROM view.
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <vector>

#include "recomp/native_memory.h"

namespace {

// Each test gets its own heap-allocated image, since the arrays are too large for the stack.
std::unique_ptr<NativeMemory> fresh() { return std::make_unique<NativeMemory>(); }

// Width 1 and 2 pick the byte and halfword readers; any other width reads a 32-bit word.
uint32_t read(NativeMemory& m, uint32_t address, int width) {
    switch (width) {
    case 1: return native_read8(m, address);
    case 2: return native_read16(m, address);
    default: return native_read32(m, address);
    }
}

// The value is cut down to the write width by static_cast, so 0xA1B2C3D4 written as a byte stores
// 0xD4.
void write(NativeMemory& m, uint32_t address, int width, uint32_t value) {
    switch (width) {
    case 1: native_write8(m, address, static_cast<uint8_t>(value)); break;
    case 2: native_write16(m, address, static_cast<uint16_t>(value)); break;
    default: native_write32(m, address, value); break;
    }
}

struct ReadCase {
    uint32_t address;
    int width;
    uint32_t value;
};

TEST(NativeMemory, ConstructedImage) {
    auto m = fresh();
    // The expected values are BIOS bytes the constructor places, the reset values 0x03FF at
    // 0x04000130 and 0x0080 at 0x04000084, and 0 from the ROM area with no cartridge attached and
    // from unmapped addresses.
    const ReadCase cases[] = {
        {0x00000000, 1, 0x70},       {0x00003FFE, 2, 0x4770},     {0x00000018, 4, 0xEA000042},
        {0x00000128, 4, 0xE92D500F}, {0x00000154, 4, 0xE59200FC}, {0x00000168, 4, 0xE25EF004},
        {0x0000016C, 4, 0x47704770}, {0x04000130, 2, 0x03FF},     {0x04000084, 2, 0x0080},
        {0x08000000, 4, 0},          {0x0DFFFFFC, 4, 0},          {0x10000000, 4, 0},
        {0xFFFFFFFC, 4, 0},
    };
    for (const ReadCase& c : cases) EXPECT_EQ(read(*m, c.address, c.width), c.value) << std::hex << c.address;
    EXPECT_FALSE(m->flash_id_mode);
    EXPECT_EQ(m->rom, nullptr);
    EXPECT_EQ(m->rom_size, 0u);
    // Everything else reads 0.
    size_t nonzero = 0;
    // Nonzero bytes are counted over every region except the BIOS, whose contents are checked by
    // the cases above.
    for (uint8_t b : m->ewram) nonzero += b != 0;
    for (uint8_t b : m->iwram) nonzero += b != 0;
    for (uint8_t b : m->palette) nonzero += b != 0;
    for (uint8_t b : m->vram) nonzero += b != 0;
    for (uint8_t b : m->oam) nonzero += b != 0;
    for (uint8_t b : m->backup) nonzero += b != 0;
    for (uint8_t b : m->io) nonzero += b != 0;
    EXPECT_EQ(nonzero, 3u);  // 0x80 of SOUNDCNT_X, 0xFF and 0x03 of KEYINPUT
}

TEST(NativeMemory, RegionsRepeatThroughTheirRanges) {
    struct Case {
        uint32_t address, mirror;
        int width;
    };
    // Each pair is an address and one of its repeats. EWRAM repeats every 0x40000, so 0x02FC0010
    // maps to offset 0xFC0010 mod 0x40000 = 0x10. IWRAM repeats every 0x8000, and IO, palette and
    // OAM every 0x400. VRAM's upper 32 KiB folds onto 0x06010000 and the whole region repeats
    // every 0x20000. Backup repeats every 0x10000 and through 0x0F.
    const Case cases[] = {
        {0x02000000, 0x02040000, 2}, {0x02000010, 0x02FC0010, 4}, {0x03000004, 0x03008004, 4},
        {0x03007FFC, 0x03FFFFFC, 4}, {0x04000010, 0x04000410, 2}, {0x05000020, 0x05000420, 4},
        {0x06010000, 0x06018000, 4}, {0x06017FFC, 0x0601FFFC, 4}, {0x06000100, 0x06020100, 4},
        {0x07000008, 0x07000408, 4}, {0x0E000005, 0x0E010005, 1}, {0x0E000005, 0x0F000005, 1},
    };
    for (const Case& c : cases) {
        // A fresh image per case keeps one case's write from reaching another case's read.
        auto m = fresh();
        write(*m, c.address, c.width, 0xA1B2C3D4);
        EXPECT_EQ(read(*m, c.mirror, c.width), read(*m, c.address, c.width)) << std::hex << c.mirror;
        // The nonzero check means a region that drops the write cannot pass with 0 on both sides.
        EXPECT_NE(read(*m, c.mirror, c.width), 0u) << std::hex << c.mirror;
    }
    auto m = fresh();
    // The BIOS repeats every 0x4000, and 0x01FFC000 mod 0x4000 = 0.
    EXPECT_EQ(native_read32(*m, 0x01FFC000), native_read32(*m, 0x00000000));
    EXPECT_EQ(native_read32(*m, 0x01FFC018), 0xEA000042u);
}

TEST(NativeMemory, WriteRulesByRegion) {
    struct Case {
        const char* what;
        uint32_t address;
        int width;
        uint32_t value;
        uint32_t read_at;
        int read_width;
        uint32_t expect;
    };
    // Little-endian reads show where bytes land. The unaligned word stores 0x44, 0x33, 0x22 and
    // 0x11 at 0x03000101-0x03000104, so the word at 0x03000100 reads 0x22334400. A word at
    // 0x03007FFE would cross the 32 KiB IWRAM end, so it is neither written nor read.
    const Case cases[] = {
        {"ewram byte", 0x02000001, 1, 0x12, 0x02000000, 2, 0x1200},
        {"iwram word", 0x03000100, 4, 0xCAFEBABE, 0x03000100, 4, 0xCAFEBABE},
        {"io halfword", 0x04000010, 2, 0x1234, 0x04000010, 2, 0x1234},
        {"io byte", 0x04000011, 1, 0x56, 0x04000010, 2, 0x5600},
        {"palette byte doubles", 0x05000001, 1, 0x12, 0x05000000, 2, 0x1212},
        {"palette halfword", 0x05000002, 2, 0x1234, 0x05000002, 2, 0x1234},
        {"vram byte doubles", 0x06000003, 1, 0x12, 0x06000002, 2, 0x1212},
        {"vram byte after fold", 0x06018001, 1, 0x34, 0x06010000, 2, 0x3434},
        {"oam byte dropped", 0x07000001, 1, 0x12, 0x07000000, 2, 0},
        {"oam halfword", 0x07000002, 2, 0x1234, 0x07000002, 2, 0x1234},
        {"oam word", 0x07000004, 4, 0x12345678, 0x07000004, 4, 0x12345678},
        {"backup halfword", 0x0E000010, 2, 0x1234, 0x0E000010, 2, 0x1234},
        {"bios dropped", 0x00000000, 4, 0, 0x00000000, 4, 0x47704770},
        {"rom dropped", 0x08000000, 4, 0x12345678, 0x08000000, 4, 0},
        {"unmapped dropped", 0x10000000, 4, 0x12345678, 0x10000000, 4, 0},
        {"unaligned word", 0x03000101, 4, 0x11223344, 0x03000100, 4, 0x22334400},
        {"past the end reads 0", 0x03007FFE, 4, 0x11223344, 0x03007FFE, 4, 0},
        {"past the end writes nothing", 0x03007FFE, 4, 0x11223344, 0x03007FFC, 4, 0},
    };
    for (const Case& c : cases) {
        auto m = fresh();
        write(*m, c.address, c.width, c.value);
        EXPECT_EQ(read(*m, c.read_at, c.read_width), c.expect) << c.what;
    }
}

TEST(NativeMemory, InterruptRegisterRules) {
    auto m = fresh();
    m->io[0x202] = 0x05;  // IF
    // IF clears the bits written as 1: 0x05 with bit 0 written becomes 0x04.
    native_write16(*m, 0x04000202, 0x0001);
    EXPECT_EQ(native_read16(*m, 0x04000202), 0x0004);
    // A word written at 0x04000200 sets IE to 3, and its upper half clears IF bit 2, leaving 0.
    native_write32(*m, 0x04000200, 0x00040003);
    EXPECT_EQ(native_read16(*m, 0x04000200), 0x0003);
    EXPECT_EQ(native_read16(*m, 0x04000202), 0x0000);
    m->io[0x202] = 0x07;
    // A halfword written to IE leaves IF as it was.
    native_write16(*m, 0x04000200, 0x0003);
    EXPECT_EQ(native_read16(*m, 0x04000200), 0x0003);
    EXPECT_EQ(native_read16(*m, 0x04000202), 0x0007);
    // Only the exact addresses: other widths and the repeats store plainly.
    native_write32(*m, 0x04000202, 0x00000001);
    EXPECT_EQ(native_read16(*m, 0x04000202), 0x0001);
    m->io[0x202] = 0x07;
    // 0x04000602 is IF's repeat in the 0x400-byte IO range, but it stores plainly into io[0x202].
    native_write16(*m, 0x04000602, 0x0001);
    EXPECT_EQ(native_read16(*m, 0x04000202), 0x0001);
    native_write32(*m, 0x04000600, 0xFFFF0005);
    EXPECT_EQ(native_read32(*m, 0x04000200), 0xFFFF0005u);
}

TEST(NativeMemory, FlashIdentificationMode) {
    auto m = fresh();
    m->backup[2] = 0x77;
    // A 0x90 byte at 0x0E005555 turns ID mode on and is also stored in the backup array.
    native_write8(*m, 0x0E005555, 0x90);
    EXPECT_TRUE(m->flash_id_mode);
    EXPECT_EQ(m->backup[0x5555], 0x90);
    EXPECT_EQ(native_read8(*m, 0x0E000000), 0xC2);
    EXPECT_EQ(native_read8(*m, 0x0E000001), 0x09);
    // While the mode is on, offsets 0 and 1 (and their 0x10000 repeats) read the two ID bytes;
    // other offsets read the backup array, and word reads show zeros above them.
    EXPECT_EQ(native_read16(*m, 0x0E000000), 0x09C2);
    EXPECT_EQ(native_read32(*m, 0x0E000000), 0x000009C2u);
    EXPECT_EQ(native_read8(*m, 0x0E000002), 0x77);
    EXPECT_EQ(native_read8(*m, 0x0E010000), 0xC2);  // a repeat of offset 0
    // 0xF0 written at any backup address leaves ID mode and is stored as a plain byte.
    native_write8(*m, 0x0E001234, 0xF0);
    EXPECT_FALSE(m->flash_id_mode);
    EXPECT_EQ(m->backup[0x1234], 0xF0);
    EXPECT_EQ(native_read8(*m, 0x0E000000), 0x00);

    // Only a byte write of 0x90 at exactly 0x5555 enters ID mode; halfword writes that cover that
    // byte do not.
    native_write8(*m, 0x0E005556, 0x90);
    EXPECT_FALSE(m->flash_id_mode);
    native_write16(*m, 0x0E005554, 0x9000);
    native_write16(*m, 0x0E005555, 0x0090);
    EXPECT_FALSE(m->flash_id_mode);
}

TEST(NativeMemory, RomViewRepeatsAndStopsAtItsEnd) {
    auto m = fresh();
    const std::vector<uint8_t> rom = {0x10, 0x11, 0x12, 0x13, 0x14, 0x15};
    m->rom = rom.data();
    m->rom_size = rom.size();
    const ReadCase cases[] = {
        {0x08000000, 4, 0x13121110}, {0x08000002, 4, 0x15141312}, {0x08000003, 4, 0},
        {0x08000004, 2, 0x1514},     {0x08000005, 2, 0},          {0x08000005, 1, 0x15},
        {0x08000006, 1, 0x10},       {0x08000008, 2, 0x1312},     {0x0DFFFFFF, 1, rom[0x05FFFFFF % 6]},
    };
    for (const ReadCase& c : cases) EXPECT_EQ(read(*m, c.address, c.width), c.value) << std::hex << c.address;
    // The write is dropped, and the caller's buffer keeps its first byte.
    native_write32(*m, 0x08000000, 0);
    EXPECT_EQ(rom[0], 0x10);
}

// Random accesses never fault and only ever touch the image: the cartridge stays as it was,
// and a byte stored in work RAM reads back until something else lands on it.
TEST(NativeMemory, RandomAccessesStayInsideTheImage) {
    auto m = fresh();
    std::vector<uint8_t> rom(4096);
    for (size_t i = 0; i < rom.size(); ++i) rom[i] = static_cast<uint8_t>(i * 7);
    const std::vector<uint8_t> rom_before = rom;
    m->rom = rom.data();
    m->rom_size = rom.size();
    // The fixed seed makes the run and any failure repeatable.
    std::mt19937 rng(1234);
    for (int i = 0; i < 200000; ++i) {
        const uint32_t address = rng();
        // The shift gives widths 1, 2 or 4.
        const int width = 1 << (rng() % 3);
        if (rng() % 2) {
            write(*m, address, width, rng());
        } else {
            (void)read(*m, address, width);
        }
        // Every 100 steps, one EWRAM byte is written and read back at once, so no random write
        // lands in between.
        if (i % 100 == 0) {
            const uint32_t ram = 0x02000000u + rng() % static_cast<uint32_t>(m->ewram.size());
            const auto value = static_cast<uint8_t>(rng());
            native_write8(*m, ram, value);
            EXPECT_EQ(native_read8(*m, ram), value) << std::hex << ram;
        }
    }
    // The whole ROM buffer must be byte-for-byte the same after 200000 random accesses.
    EXPECT_TRUE(rom == rom_before);
}

}  // namespace
