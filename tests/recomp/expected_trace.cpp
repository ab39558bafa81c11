/*
 * Builds the expected trace and dispatch route of the fixed boot run from two hand-written tables.
 * block_lines maps each block key to the lines logged after that block's "Executing" line, and
 * route_keys lists the key of each of the 136 dispatches in order. trace_lines puts the ten ARM
 * entry-block lines first, then emits, for every route key, an executing line with the key's
 * eight-digit address followed by that block's lines. dispatch_route emits only "0x" plus the same
 * eight digits. Blocks that take two paths have keys with a suffix after a space; both outputs
 * drop it by keeping the first eight characters.
 */
#include "expected_trace.h"

#include <map>
#include <stdexcept>

namespace expected {
namespace {

// Lines after each block's "Executing" line on the path the run takes. Some blocks take two paths
// in the run; those have a suffix after a blank.
const std::map<std::string, std::vector<std::string>>& block_lines() {
    // The function-local static is built once, on first call, and every later call returns a
    // reference to that same map.
    static const std::map<std::string, std::vector<std::string>> lines = {
        // Start routine and runtime set-up.
        {"0807AD10", {"0807AD10: push {lr}", "0807AD12: bl 0x0807AD01"}},
        {"0807AD00", {"0807AD00: push {lr}", "0807AD02: movs r0, #0x00000000", "0807AD04: movs r1, #0x00000000",
                      "0807AD06: bl 0x0807AE61"}},
        {"0807AE60", {"0807AE60: adds r2, r1, #0", "0807AE84: ldr/str interrupt shadow 0x03000710",
                      "0807AEA4: strh IE 0x04000200", "0807AEC8: strh IME 0x04000208", "0807AECC: bx lr"}},
        {"0807AD0A", {"0807AD0A: bl 0x0807ACE9"}},
        {"0807ACE8", {"0807ACE8: push {lr}", "0807ACEA: ldr r0, [pc] ; [0807ACF8] = 0x03006560",
                      "0807ACEC: ldr r1, [pc] ; [0807ACFC] = 0x03006570", "0807ACEE: movs r2, #0x00000010",
                      "0807ACF0: bl 0x0807AFF5"}},
        {"0807AFF4", {"0807AFF4: initialize list header", "0807B016: bx lr"}},
        {"0807ACF4", {"0807ACF4: pop {pc}"}},
        {"0807AD0E", {"0807AD0E: pop {pc}"}},
        {"0807AD16", {"0807AD16: bl 0x080386E5"}},
        // Main initialisation routine.
        {"080386E4", {"080386E4: setup DMA, IO, and keyinput locals", "08038726: bl 0x0807AE15"}},
        {"0803872A", {"0803872A: ldr r0; movs/lsls r1, #0x8000", "08038730: bl 0x08012CF1"}},
        {"08038734", {"08038734: compare allocator result against -1", "08038740: prepare init call arguments",
                      "0803874C: bl 0x0801A769"}},
        {"08038750", {"08038750: bl 0x08015FB5"}},
        {"08038754", {"08038754: bl 0x0803F87D"}},
        {"08038758", {"08038758: ldr r0, seed literal", "0803875A: bl 0x08010A79"}},
        {"0803875E", {"0803875E: bl 0x08010969"}},
        {"08038762", {"08038762: bl 0x08010975"}},
        {"08038766", {"08038766: prepare callback register", "0803876A: bl 0x0807AE51"}},
        {"0803876E", {"0803876E: write boot state bytes", "080387B6: beq 0x080387FD"}},
        {"080387FC", {"080387FC: bl 0x080386B5"}},
        {"08010A78", {"08010A78: store seed literal", "08010A7C: bx lr"}},
        // Interrupt table, DMA3 requests, callback registration.
        {"0807AE14", {"0807AE14: push {r4, lr}; movs r0/r1, #0", "0807AE1A: bl 0x0807AE61"}},
        {"0807AE1E", {"0807AE1E: ldr r0/r1; movs r2, #0x1E", "0807AE24: bl 0x0807B2DD"}},
        {"0807AE28", {"0807AE28: ldr r0/r4; movs/lsls r2, #0x100; adds r1, r4, #0", "0807AE32: bl 0x0807B2DD"}},
        {"0807AE36", {"0807AE36: ldr r0; str r4, [r0]", "0807AE3A: pop {r4, pc}"}},
        {"0807AE50", {"0807AE50: register callback", "0807AE58: bx lr"}},
        {"0807B2DC", {"0807B2DC: write DMA halfword registers", "0807B302: bx lr"}},
        // Allocator and global initialisation.
        {"08012CF0", {"08012CF4: bl 0x08012CC5", "08012CC4: initialize allocator arena",
                      "08012CF0: store allocator root and return status", "08012D12: bx r1"}},
        {"0801A768", {"0801A768: store global init parameters", "0801A780: bl 0x0801AFC9"}},
        {"0801A784", {"0801A784: movs r0, #0", "0801A786: bl 0x0801B2B9"}},
        {"0801A78A", {"0801A78A: pop {r4, r5}; pop {r0}; bx r0"}},
        {"0801AFC8", {"0801AFCC: host hardware probe for 0x080797FD", "0801AFC8: normalize save probe flag",
                      "0801AFE8: bx r0"}},
        {"0801B2B8", {"0801B2B8: initialize global table state", "0801B468: bx r0"}},
        // Object state check and copy.
        {"08015D1C", {"08015D1C: copy object tables via 0x0807A8A1", "08015D94: bx r1"}},
        {"08015FB4", {"08015FB4: push {r4, lr}; prepare object state check", "08015FBC: bl 0x0801AC1D"}},
        {"08015FC0", {"08015FC0: state check passed; call object copy", "08015FC6: bl 0x08015D1D"}},
        {"08015FCA", {"08015FCA: pop {r4}; pop {r0}; bx r0"}},
        {"0801AC1C", {"0801AC1C: refresh object state flags and return status", "0801AD1C: bx r1"}},
        // Slot loop.
        {"0801AD38", {"0801AD38: query state table via 0x0801B0F1", "0801AD90: bx r1"}},
        {"0803F87C", {"0803F87C: push {r4, lr}; start slot init loop", "0803F882: bl 0x0803F899"}},
        {"0803F886 loop", {"0803F886: advance slot init loop", "0803F882: bl 0x0803F899"}},
        {"0803F886 last", {"0803F886: advance slot init loop"}},
        {"0803F890", {"0803F890: pop {r4}; pop {r0}; bx r0"}},
        {"0803F898 query", {"0803F898: prepare slot state query", "0803F8AC: bl 0x0801AD39"}},
        {"0803F898 disable", {"0803F8B4: mark slot disabled", "0803F920: bx r1"}},
        {"0803F8B0", {"0803F8B0: mark slot disabled", "0803F920: bx r1"}},
        // Display globals reset.
        {"08010444", {"08010444: zero display globals", "0801047A: bx lr"}},
        {"080104B0", {"080104B0: zero short display globals", "080104C2: bx lr"}},
        {"080104D4", {"080104D4: reset display flag globals", "08010516: bx lr"}},
        {"08010544", {"08010544: reset display globals", "08010556: bl 0x08010445"}},
        {"0801055A", {"0801055A: bl 0x080104B1"}},
        {"0801055E", {"0801055E: bl 0x080104D5"}},
        {"08010562", {"08010562: pop {r0}; bx r0"}},
        {"08010968", {"08010968: push {lr}", "0801096A: bl 0x08010545"}},
        {"0801096E", {"0801096E: pop {r0}; bx r0"}},
        // Display register synchronisation.
        {"08010574", {"08010574: sync display registers", "08010642: bx lr"}},
        {"080106A4", {"080106A4: sync display shadow globals", "08010804: bx lr"}},
        {"08010974", {"08010974: push {lr}", "08010976: bl 0x08010575"}},
        {"0801097A", {"0801097A: bl 0x080106A5"}},
        {"0801097E", {"0801097E: sync input tail registers", "080109CE: pop {r0}; bx r0"}},
        // System initialisation entry and blend reset.
        {"0800F170", {"0800F170: reset sound/dma control registers", "0800F19E: bx lr"}},
        {"0800F1B0", {"0800F1B0: push {lr}", "0800F1B2: bl 0x0800F171"}},
        {"0800F1B6", {"0800F1B6: enable engine control shadows", "0800F1C6: bl 0x08010975"}},
        {"0800F1CA", {"0800F1CA: pop {r0}", "0800F1CC: bx r0"}},
        {"080385CC", {"080385CC: clear system init global", "080385D4: bl 0x0800F1B1"}},
        {"080386B4", {"080386B4: push {lr}", "080386B6: bl 0x080385CD"}},
        // System initialisation chain.
        {"08038260", {"08038260: store state word", "08038264: bx lr"}},
        {"0803826C", {"0803826C: store state word", "08038270: bx lr"}},
        {"080385BC", {"080385BC: reset system halfword", "080385C2: bx lr"}},
        {"080385D8", {"080385D8: movs r0, #0", "080385DA: bl 0x08038261"}},
        {"080385DE", {"080385DE: movs r0, #0", "080385E0: bl 0x0803826D"}},
        {"080385E4", {"080385E4: clear system globals", "080385FC: bl 0x080385BD"}},
        {"08038600", {"08038600: bl 0x0801B821"}},
        {"08038604", {"08038604: bl 0x08034C99"}},
        {"08038608", {"08038608: bl 0x08034C75"}},
        {"0803860C", {"0803860C: bl 0x080149E1"}},
        // Boot copies.
        {"08018AAC", {"08018AAC: reset state bytes", "08018AB6: bx lr"}},
        {"0801B820", {"0801B820: prepare CpuSet copy", "0801B83C: bl 0x080796C5"}},
        {"0801B840", {"0801B840: pop {r0}", "0801B842: bx r0"}},
        {"0801F114", {"0801F114: copy boot table bytes", "0801F12E: pop {r4, r5}; pop {r0}; bx r0"}},
        {"08034C98", {"08034C98: snapshot system pointers", "08034CA8: bl 0x08018AAD"}},
        {"08034CAC", {"08034CAC: bl 0x0801F115"}},
        {"08034CB0", {"08034CB0: pop {r0}", "08034CB2: bx r0"}},
        {"080796C4", {"080796C4: svc #0x0B CpuSet boot copy", "080796C6: bx lr"}},
        // Mode state and defaults.
        {"08024EC4", {"08024EC4: initialize order bytes", "08024EE0: bx lr"}},
        {"08034BA8", {"08034BA8: initialize defaults prefix", "08034BF6: bl 0x08024EC5"}},
        {"08034BFA", {"08034BFA: finish defaults initialization", "08034C5A: pop {r4, r5, r6, r7}; pop {r0}; bx r0"}},
        {"08034C64", {"08034C64: clear mode byte", "08034C6C: bx lr"}},
        {"08034C74", {"08034C74: initialize mode state prefix", "08034C82: bl 0x08034BA9"}},
        {"08034C86", {"08034C86: bl 0x08034C65"}},
        {"08034C8A", {"08034C8A: finish mode initializer", "08034C8C: pop {r4, r5}; pop {r0}; bx r0"}},
        // Unit table.
        {"080149E0", {"080149E0: clear unit initializer global", "080149E8: bl 0x0801A69D"}},
        {"080149EC", {"080149EC: prepare first unit entry", "08014A0C: bl 0x08014C99"}},
        {"08014C98", {"08014C98: initialize unit entry", "08014CA6: bl 0x08014BF9"}},
        {"0801A69C", {"0801A69C: reset global table", "0801A6CA: pop {r4, r5}; pop {r1}; bx r1"}},
        // Unit geometry math.
        {"08014BF8", {"08014BF8: prepare unit geometry math", "08014C10: bl 0x0807AF31"}},
        {"08014C14", {"08014C14: scale first trig component", "08014C1C: bl 0x0807B489"}},
        {"08014C20", {"08014C20: preserve first component and prepare second trig", "08014C2C: bl 0x0807AED5"}},
        {"0807AED4", {"0807AED4: trig table lookup", "0807AF2C: bx lr"}},
        {"0807AF30", {"0807AF30: add angle and call trig helper", "0807AF34: bl 0x0807AED5"}},
        {"0807AF38", {"0807AF38: sign-extend math result", "0807AF3C: pop {pc}"}},
        {"0807B488", {"0807B488: signed divide helper", "0807B50E: mov pc, lr"}},
    };
    return lines;
}

// Dispatches 1 to 136 by block (with the path suffix where a block has two).
std::vector<std::string> route_keys() {
    // The first 33 dispatches are listed as written; the trailing comments give the dispatch
    // numbers of each row.
    std::vector<std::string> keys = {
        "0807AD10", "0807AD00", "0807AE60", "0807AD0A", "0807ACE8", "0807AFF4", "0807ACF4", "0807AD0E",
        "0807AD16",                                                                          // 1-9
        "080386E4",                                                                          // 10
        "0807AE14", "0807AE60", "0807AE1E", "0807B2DC", "0807AE28", "0807B2DC", "0807AE36",  // 11-17
        "0803872A", "08012CF0", "08038734",                                                  // 18-20
        "0801A768", "0801AFC8", "0801A784", "0801B2B8", "0801A78A",                          // 21-25
        "08038750", "08015FB4", "0801AC1C", "08015FC0", "08015D1C", "08015FCA",              // 26-31
        "08038754", "0803F87C",                                                              // 32-33
    };
    // The 12 slots add 32 dispatches, 34-65. Slots 0-3 take four each (query, 0801AD38, 0803F8B0,
    // advance), which is 16. Slots 4-11 take two each (disable, advance), which is another 16.
    for (int slot = 0; slot < 12; ++slot) {  // 34-65
        if (slot < 4) {
            keys.insert(keys.end(), {"0803F898 query", "0801AD38", "0803F8B0"});
        } else {
            keys.push_back("0803F898 disable");
        }
        // Only slot 11 uses the "last" variant, which has no bl back, so the next dispatch is
        // 0803F890.
        keys.push_back(slot < 11 ? "0803F886 loop" : "0803F886 last");
    }
    // These are dispatches 66-136. The final row, 129-136, is eight keys and has no range comment.
    // The total is 33 + 32 + 71 = 136 keys.
    const std::vector<std::string> rest = {
        "0803F890",                                                                          // 66
        "08038758", "08010A78", "0803875E",                                                  // 67-69
        "08010968", "08010544", "08010444", "0801055A", "080104B0", "0801055E", "080104D4", "08010562",
        "0801096E",                                                                          // 70-78
        "08038762", "08010974", "08010574", "0801097A", "080106A4", "0801097E",              // 79-84
        "08038766", "0807AE50", "0803876E", "080387FC",                                      // 85-88
        "080386B4", "080385CC", "0800F1B0", "0800F170", "0800F1B6",                          // 89-93
        "08010974", "08010574", "0801097A", "080106A4", "0801097E", "0800F1CA",              // 94-99
        "080385D8", "08038260", "080385DE", "0803826C", "080385E4", "080385BC", "08038600",  // 100-106
        "0801B820", "080796C4", "0801B840", "08038604", "08034C98", "08018AAC", "08034CAC", "0801F114",
        "08034CB0",                                                                          // 107-115
        "08038608", "08034C74", "08034BA8", "08024EC4", "08034BFA", "08034C86", "08034C64", "08034C8A",
        "0803860C",                                                                          // 116-124
        "080149E0", "0801A69C", "080149EC", "08014C98",                                      // 125-128
        "08014BF8", "0807AF30", "0807AED4", "0807AF38", "08014C14", "0807B488", "08014C20", "0807AED4",
    };
    // The rest is appended after the loop so that list positions match dispatch numbers.
    keys.insert(keys.end(), rest.begin(), rest.end());
    return keys;
}

}  // namespace

std::vector<std::string> dispatch_route() {
    std::vector<std::string> route;
    // substr(0, 8) drops the path suffix; for example, "0803F886 loop" becomes "0x0803F886".
    for (const std::string& key : route_keys()) route.push_back("0x" + key.substr(0, 8));
    return route;
}

std::vector<std::string> trace_lines() {
    // The ARM entry block is logged as "Executing generated block", without "Thumb"; these are the
    // ten lines DispatchPoints sees at to(0).
    std::vector<std::string> out = {
        "Executing generated block 0x080000C0",
        "080000C0: mov r0, #0x00000012",
        "080000C4: msr cpsr_fc, r0",
        "080000C8: ldr sp, [pc] ; [080000E8] = 0x03007F80",
        "080000CC: mov r0, #0x0000001F",
        "080000D0: msr cpsr_fc, r0",
        "080000D4: ldr sp, [pc] ; [080000EC] = 0x03007C00",
        "080000D8: ldr r1, [pc] ; [080000F0] = 0x0807AD11",
        "080000DC: mov lr, pc ; lr = 0x080000E4",
        "080000E0: bx r1",
    };
    for (const std::string& key : route_keys()) {
        // Both calls return the same static map, so comparing against its end() is valid.
        const auto it = block_lines().find(key);
        // A route key with no table entry throws std::logic_error, so a table gap fails as soon as
        // a test builds the trace.
        if (it == block_lines().end()) throw std::logic_error("no expected lines for " + key);
        // Every routed block is logged as a Thumb block.
        out.push_back("Executing generated Thumb block 0x" + key.substr(0, 8));
        out.insert(out.end(), it->second.begin(), it->second.end());
    }
    return out;
}

}  // namespace expected
