#pragma once
#include <cstdint>

// Console keys, one bit each in KEYINPUT order: A, B, Select, Start, Right, Left, Up, Down, R, L.
using GbaKeys = uint16_t;
