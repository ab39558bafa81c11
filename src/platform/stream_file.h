#pragma once
#include <cstdio>
#include <string>

namespace kqp {

// Creates a regular file, or empties an existing one, for a streaming writer. The file is opened
// without blocking and checked before it is emptied, so a FIFO or device named by the user is
// refused and left alone. Null with `error` set on failure.
std::FILE* create_stream_file(const std::string& path, std::string& error);

}  // namespace kqp
