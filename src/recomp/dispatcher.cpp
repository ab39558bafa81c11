/*
 * Maps a guest branch target to the generated block that runs it. kBlocks pairs each target with
 * its block function and is kept in ascending target order, so dispatch_generated_block can
 * binary-search it with std::lower_bound. Each dispatch runs exactly one block, and that block
 * leaves next_target set for the following dispatch. A target that has no entry raises
 * std::runtime_error. A new block must therefore be inserted in sorted position, or the search can
 * miss it or others.
 */
#include "recomp/dispatcher.h"

#include <algorithm>
#include <array>
#include <stdexcept>

#include "recomp/generated_blocks.h"

namespace {

// Targets are odd because they carry the Thumb bit. The block named for address X is listed under
// X + 1, as with 0x0800F171 and block_0800F170.
struct Entry {
    uint32_t target;  // block address with the Thumb bit
    void (*block)(NativeMachine&);
};

// Every Thumb block, sorted by target.
constexpr std::array<Entry, 100> kBlocks = {{
    {0x0800F171, block_0800F170},
    {0x0800F1B1, block_0800F1B0},
    {0x0800F1B7, block_0800F1B6},
    {0x0800F1CB, block_0800F1CA},
    {0x08010445, block_08010444},
    {0x080104B1, block_080104B0},
    {0x080104D5, block_080104D4},
    {0x08010545, block_08010544},
    {0x0801055B, block_0801055A},
    {0x0801055F, block_0801055E},
    {0x08010563, block_08010562},
    {0x08010575, block_08010574},
    {0x080106A5, block_080106A4},
    {0x08010969, block_08010968},
    {0x0801096F, block_0801096E},
    {0x08010975, block_08010974},
    {0x0801097B, block_0801097A},
    {0x0801097F, block_0801097E},
    {0x08010A79, block_08010A78},
    {0x08012CF1, block_08012CF0},
    {0x080149E1, block_080149E0},
    {0x080149ED, block_080149EC},
    {0x08014BF9, block_08014BF8},
    {0x08014C15, block_08014C14},
    {0x08014C21, block_08014C20},
    {0x08014C99, block_08014C98},
    {0x08015D1D, block_08015D1C},
    {0x08015FB5, block_08015FB4},
    {0x08015FC1, block_08015FC0},
    {0x08015FCB, block_08015FCA},
    {0x08018AAD, block_08018AAC},
    {0x0801A69D, block_0801A69C},
    {0x0801A769, block_0801A768},
    {0x0801A785, block_0801A784},
    {0x0801A78B, block_0801A78A},
    {0x0801AC1D, block_0801AC1C},
    {0x0801AD39, block_0801AD38},
    {0x0801AFC9, block_0801AFC8},
    {0x0801B2B9, block_0801B2B8},
    {0x0801B821, block_0801B820},
    {0x0801B841, block_0801B840},
    {0x0801F115, block_0801F114},
    {0x08024EC5, block_08024EC4},
    {0x08034BA9, block_08034BA8},
    {0x08034BFB, block_08034BFA},
    {0x08034C65, block_08034C64},
    {0x08034C75, block_08034C74},
    {0x08034C87, block_08034C86},
    {0x08034C8B, block_08034C8A},
    {0x08034C99, block_08034C98},
    {0x08034CAD, block_08034CAC},
    {0x08034CB1, block_08034CB0},
    {0x08038261, block_08038260},
    {0x0803826D, block_0803826C},
    {0x080385BD, block_080385BC},
    {0x080385CD, block_080385CC},
    {0x080385D9, block_080385D8},
    {0x080385DF, block_080385DE},
    {0x080385E5, block_080385E4},
    {0x08038601, block_08038600},
    {0x08038605, block_08038604},
    {0x08038609, block_08038608},
    {0x0803860D, block_0803860C},
    {0x080386B5, block_080386B4},
    {0x080386E5, block_080386E4},
    {0x0803872B, block_0803872A},
    {0x08038735, block_08038734},
    {0x08038751, block_08038750},
    {0x08038755, block_08038754},
    {0x08038759, block_08038758},
    {0x0803875F, block_0803875E},
    {0x08038763, block_08038762},
    {0x08038767, block_08038766},
    {0x0803876F, block_0803876E},
    {0x080387FD, block_080387FC},
    {0x0803F87D, block_0803F87C},
    {0x0803F887, block_0803F886},
    {0x0803F891, block_0803F890},
    {0x0803F899, block_0803F898},
    {0x0803F8B1, block_0803F8B0},
    {0x080796C5, block_080796C4},
    {0x0807ACE9, block_0807ACE8},
    {0x0807ACF5, block_0807ACF4},
    {0x0807AD01, block_0807AD00},
    {0x0807AD0B, block_0807AD0A},
    {0x0807AD0F, block_0807AD0E},
    {0x0807AD11, block_0807AD10},
    {0x0807AD17, block_0807AD16},
    {0x0807AE15, block_0807AE14},
    {0x0807AE1F, block_0807AE1E},
    {0x0807AE29, block_0807AE28},
    {0x0807AE37, block_0807AE36},
    {0x0807AE51, block_0807AE50},
    {0x0807AE61, block_0807AE60},
    {0x0807AED5, block_0807AED4},
    {0x0807AF31, block_0807AF30},
    {0x0807AF39, block_0807AF38},
    {0x0807AFF5, block_0807AFF4},
    {0x0807B2DD, block_0807B2DC},
    {0x0807B489, block_0807B488},
}};

}  // namespace

// lower_bound returns the first entry whose target is not less than next_target. For example,
// 0x0807AD00 (no Thumb bit) lands on 0x0807AD01, and the equality check then rejects it.
void dispatch_generated_block(NativeMachine& machine) {
    const uint32_t target = machine.next_target;
    const auto it = std::lower_bound(kBlocks.begin(), kBlocks.end(), target,
                                     [](const Entry& e, uint32_t t) { return e.target < t; });
    // The equality test is needed because lower_bound returns an insertion point, not a match. The
    // end() test covers targets above the last entry, 0x0807B489.
    if (it == kBlocks.end() || it->target != target) throw std::runtime_error("no generated block for stop target");
    // The block itself updates registers, memory, the trace and next_target. Nothing here checks
    // what it leaves behind.
    it->block(machine);
}
