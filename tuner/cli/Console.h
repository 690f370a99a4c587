#pragma once
// The terminal the command-line tool writes to.

namespace cli {

// Readies standard output and error for the tool's UTF-8 text with "\n" line
// ends. On Windows the console shows UTF-8 only when told, and the C library
// would turn "\n" into "\r\n" in what is piped or saved; elsewhere nothing
// needs doing.
void PrepareConsole();

}  // namespace cli
