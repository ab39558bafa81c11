// PNG state files, as mGBA's own front ends write them, loaded in the running loop on the demo
// (needs a display: the suite runs under Xvfb).
#include <cstdio>
#include <string>
#include <vector>

#include <zlib.h>

#include "core/console.h"
#include "demo_save.h"
#include "loop_fixture.h"
#include "png_state.h"

namespace {

using looptest::kKeyA;
namespace vk = kqp::vk;

using demosave::describe;
using demosave::save_memory;

std::string inflated(const std::string& stream, size_t size) {
    std::string out(size, '\0');
    uLongf length = size;
    uncompress(reinterpret_cast<Bytef*>(out.data()), &length, reinterpret_cast<const Bytef*>(stream.data()),
               stream.size());
    return out.substr(0, length);
}

// The first bit of a zlib stream of `size` bytes whose flip still inflates to `size` bytes, other
// ones: damage that only the chunk's CRC and the stream's checksum show.
size_t corrupting_bit(const std::string& stream, size_t size) {
    const std::string whole = inflated(stream, size);
    for (size_t bit = 16; bit < (stream.size() - 4) * 8; ++bit) {
        std::string damaged = stream;
        damaged[bit / 8] = static_cast<char>(damaged[bit / 8] ^ 1 << bit % 8);
        const std::string out = inflated(damaged, size);
        if (out.size() == size && out != whole) return bit;
    }
    return std::string::npos;
}

enum class PngState {
    Loads,
    NoSaveData,
    WithTextAndClock,
    FlippedBitInExtra,
    ExtraStreamCut,
    HugeDeclaredSize,
    StateStreamCut,
    ExtraTypeFlipped,
    StateTypeFlipped,
    TextTypeFlipped,
    TextDamaged,
};
struct PngStateCase {
    PngState file;
    const char* name;
    const char* chunk = "";   // how the layer's line names the damaged chunk
    const char* reason = "";  // the start of what the layer's line says is wrong, after "byte N"
};

// Flips bit `bit` of the byte at `at`, leaving the chunk's CRC as it was.
void flip(std::string& png, size_t at, int bit) { png[at] = static_cast<char>(png[at] ^ 1 << bit); }

void PrintTo(const PngStateCase& c, std::ostream* os) { *os << c.name; }

class PngStateLoad : public looptest::DemoLoop, public ::testing::WithParamInterface<PngStateCase> {
protected:
    const std::string sav_ = dir_.file("demo.sav");
};

// A PNG state that loads restores the save memory it carries, or keeps the cartridge's when it
// carries none, whatever other well-formed chunks it holds; one damaged in any chunk, in its type
// as in its data, leaves the save memory, the save file and the game as they were, and says why
// before the failure line.
TEST_P(PngStateLoad, OnlyAWholePngStateChangesTheSave) {
    const PngState kind = GetParam().file;
    const std::string state = dir_.file("state_0.ss");
    kqtest::write_file(sav_, std::string("KQSV\x05").append(0x8000 - 5, '\xFF'));
    auto loop = start();
    const int flags = kind == PngState::NoSaveData         ? 0
                      : kind == PngState::WithTextAndClock ? SAVESTATE_SAVEDATA | SAVESTATE_RTC
                                                           : SAVESTATE_SAVEDATA;
    std::string png = kqtest::library_png_state(loop->core(), flags);
    ASSERT_EQ(png.compare(0, 8, "\x89PNG\r\n\x1a\n"), 0);
    const bool text = kind == PngState::WithTextAndClock || kind == PngState::TextTypeFlipped ||
                      kind == PngState::TextDamaged;
    // Another front end's text chunk, after the picture.
    const size_t text_at = kqtest::find_png_chunk(png, "gbAs");
    if (text)
        kqtest::insert_png_chunk(png, text_at, "tEXt", std::string("Comment\0a state from another front end", 39));
    const std::string in_state = save_memory(*loop);
    tap(*loop, kKeyA);
    ASSERT_EQ(orders(*loop), 1u);
    for (int i = 0; i < 300 && kqtest::read_file(sav_) == in_state; ++i) passes(*loop, 1);
    const std::string player = save_memory(*loop);
    const std::string player_file = kqtest::read_file(sav_);
    ASSERT_EQ(player_file, player);
    ASSERT_NE(describe(in_state), describe(player));

    const size_t gbas = kqtest::find_png_chunk(png, "gbAs"), gbax = kqtest::find_png_chunk(png, "gbAx");
    ASSERT_NE(gbas, std::string::npos);
    ASSERT_EQ(gbax == std::string::npos, kind == PngState::NoSaveData);
    size_t damaged = gbax;
    if (gbax != std::string::npos) {
        // The save memory: tag 2, its size, then its zlib stream.
        ASSERT_EQ(kqtest::png_chunk_data(png, gbax).substr(0, 8), std::string("\x02\0\0\0\0\x80\0\0", 8));
    }
    if (kind == PngState::WithTextAndClock) {
        // The clock: tag 4, then the 16 bytes of the library's clock state.
        const size_t clock = gbax + 12 + kqtest::png_be32(png, gbax);
        ASSERT_EQ(png.compare(clock + 4, 4, "gbAx"), 0);
        ASSERT_EQ(kqtest::png_chunk_data(png, clock).substr(0, 8), std::string("\x04\0\0\0\x10\0\0\0", 8));
    }
    switch (kind) {
    case PngState::Loads:
    case PngState::NoSaveData:
    case PngState::WithTextAndClock: break;
    case PngState::FlippedBitInExtra: {
        const size_t bit = corrupting_bit(kqtest::png_chunk_data(png, gbax).substr(8), 0x8000);
        ASSERT_NE(bit, std::string::npos);
        const size_t at = gbax + 8 + 8 + bit / 8;
        png[at] = static_cast<char>(png[at] ^ 1 << bit % 8);
        break;
    }
    case PngState::ExtraStreamCut: {
        const std::string data = kqtest::png_chunk_data(png, gbax);
        kqtest::replace_png_chunk_data(png, gbax, data.substr(0, data.size() - 5));
        break;
    }
    case PngState::HugeDeclaredSize: {
        std::string data = kqtest::png_chunk_data(png, gbax);
        data.replace(4, 4, std::string("\xF0\xFF\xFF\x7F", 4));
        kqtest::replace_png_chunk_data(png, gbax, data);
        break;
    }
    case PngState::StateStreamCut: {
        const std::string data = kqtest::png_chunk_data(png, gbas);
        kqtest::replace_png_chunk_data(png, gbas, data.substr(0, data.size() / 2));
        damaged = gbas;
        break;
    }
    case PngState::ExtraTypeFlipped: flip(png, gbax + 4, 0); break;  // fbAx
    case PngState::StateTypeFlipped:
        flip(png, gbas + 7, 7);  // gbA\xF3
        damaged = gbas;
        break;
    case PngState::TextTypeFlipped:
        flip(png, text_at + 4, 0);  // uEXt
        damaged = text_at;
        break;
    case PngState::TextDamaged:
        flip(png, text_at + 8 + 10, 2);
        damaged = text_at;
        break;
    }
    kqtest::write_file(state, png);

    kq::ConsoleCapture console;
    tap(*loop, vk::kF9, 1, 1);
    passes(*loop, 90);  // past the next look at the save memory
    if (kind == PngState::Loads || kind == PngState::NoSaveData || kind == PngState::WithTextAndClock) {
        const std::string& kept = kind == PngState::NoSaveData ? player : in_state;
        demosave::expect_load_taken(console, *loop, kept, 0);  // the game from before the order
        loop->tear_down();
        EXPECT_TRUE(kqtest::read_file(sav_) == kept);
        return;
    }
    // The game goes on where it was.
    demosave::expect_load_refused(console, *loop,
                                  std::string("its ") + GetParam().chunk + " at byte " + std::to_string(damaged) +
                                      GetParam().reason,
                                  sav_, player, player_file, 1);
    loop->tear_down();
    EXPECT_EQ(describe(kqtest::read_file(sav_)), describe(player_file));
    EXPECT_TRUE(kqtest::read_file(sav_) == player_file);
}

INSTANTIATE_TEST_SUITE_P(
    PngStates, PngStateLoad,
    ::testing::Values(
        PngStateCase{PngState::Loads, "Loads"}, PngStateCase{PngState::NoSaveData, "NoSaveData"},
        PngStateCase{PngState::WithTextAndClock, "WithTextAndClock"},
        PngStateCase{PngState::FlippedBitInExtra, "FlippedBitInExtra", "gbAx chunk", " fails its CRC"},
        PngStateCase{PngState::ExtraStreamCut, "ExtraStreamCut", "gbAx chunk", " (tag 2) ends inside its zlib stream"},
        PngStateCase{PngState::HugeDeclaredSize, "HugeDeclaredSize", "gbAx chunk",
                     " (tag 2) declares 2147483632 bytes, more than any part of a state"},
        PngStateCase{PngState::StateStreamCut, "StateStreamCut", "gbAs chunk", " ends inside its zlib stream"},
        PngStateCase{PngState::ExtraTypeFlipped, "ExtraTypeFlipped", "fbAx chunk", " fails its CRC"},
        PngStateCase{PngState::StateTypeFlipped, "StateTypeFlipped", "\"gbA\\xF3\" chunk", " fails its CRC"},
        PngStateCase{PngState::TextTypeFlipped, "TextTypeFlipped", "uEXt chunk", " fails its CRC"},
        PngStateCase{PngState::TextDamaged, "TextDamaged", "tEXt chunk", " fails its CRC"}),
    [](const ::testing::TestParamInfo<PngStateCase>& info) { return std::string(info.param.name); });

}  // namespace
