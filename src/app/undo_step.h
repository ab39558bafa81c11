#pragma once
#include <functional>

#include "core/gba_keys.h"

class UndoStack;
class RewindHistory;

// The undo half of the input step, for a pass that reached it. The request is taken (through
// `take_request`) only while no replay plays, so one made during playback waits in the window.
// On a restore the rewind history is cleared and "Undo: restored order point (N remaining)" is
// printed; the loop then flushes the audio output, resets the cursor-move tracker, runs one frame
// with no keys, drops its audio and counts the frame. Returns true when an order point was restored.
bool serve_undo_request(bool playing, const std::function<bool()>& take_request, UndoStack& undo,
                        RewindHistory& rewind);

// Order point of a normal frame: A newly pressed in map view, outside playback. The first capture
// of the run prints its line and sets `reported`. Returns true when one was captured.
bool capture_order_point(GbaKeys keys, GbaKeys previous_keys, bool map_view, bool playing, UndoStack& undo,
                         bool& reported);
