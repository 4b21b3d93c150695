#pragma once
// Writes an output the user named (a report, a picture, a tidied brain).
// The bytes go to a temporary file beside the target that then replaces it,
// so a failed write leaves the previous file as it was. A symbolic link is
// written through to its target; anything else that is not a regular file
// (a folder, a FIFO, a device) is refused rather than replaced.
#include <string>
#include <string_view>

namespace Holdout {

// False with `error` naming the path and the reason ("no such folder",
// "not a regular file", the system's reason for a failed write).
bool WriteFileReplacing(const std::string& path, std::string_view bytes, std::string& error);

}  // namespace Holdout
