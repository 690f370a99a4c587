#pragma once
// The file operations of DataFile that each system does its own way, one
// source per system (SystemFilesPosix.cpp, SystemFilesWindows.cpp), which
// also defines datafile::ReadRegular.

#include <cstdint>
#include <string>
#include <vector>

namespace datafile::os {

// A new file at path (false when one exists) holding every byte of bytes,
// flushed to the disk; false on any failure. Where the system has them, it
// takes the mode and owner of the file at like when that exists, so that a
// replaced file keeps who may read it.
bool WriteNew(const std::string& path, const std::vector<uint8_t>& bytes, const std::string& like);

// Renames from over to in one step, replacing the file at to, and makes the
// rename itself last.
bool MoveOver(const std::string& from, const std::string& to);

}  // namespace datafile::os
