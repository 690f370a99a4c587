#pragma once
// Reading and writing the tuner's own data files (presets, equaliser files,
// simulator state, firmware images) safely: only a regular file is read,
// never a folder, a FIFO or a device, so a careless path cannot block or
// flood the program; a write goes to a file beside the target that is renamed
// over it, so a failure keeps the old file.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace datafile {

// At most `maxBytes` bytes of the regular file at `path` (symbolic links
// followed); nothing when the path is missing, unreadable or not a regular
// file. Never waits for a writer.
std::optional<std::vector<uint8_t>> ReadRegular(const std::string& path, size_t maxBytes);

// Replaces the file at `path` (or the file a symbolic link there points to)
// with `bytes`, flushed to the disk, keeping the old file's mode and owner
// where the system has them. False, with any earlier file kept, when the
// target exists but is not a regular file, a link there leads to nothing, or
// anything fails.
bool Replace(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace datafile
