#pragma once
// The file operations of DataFile that each system does its own way, one
// source per system (SystemFilesPosix.cpp, SystemFilesWindows.cpp), which
// also defines datafile::ReadRegular.

#include <cstdint>
#include <string>
#include <vector>

namespace datafile::os {

// A new file at path (false when one exists) holding every byte of bytes,
// flushed to the disk; false on any failure.
bool WriteNew(const std::string& path, const std::vector<uint8_t>& bytes);

// Renames from over to in one step, replacing the file at to.
bool MoveOver(const std::string& from, const std::string& to);

}  // namespace datafile::os
