// How vastrel-convert meets whoever runs it: the command line's arguments
// and the standard output and error, as UTF-8 text.
//
// On Linux the arguments and the text are bytes, passed on as they are. On
// Windows the arguments come from the command line's UTF-16; a console is
// given the text as UTF-16 and shows each write at once, and a pipe or a
// file gets it in the console's output code page, or in the ANSI code page
// of a program without a console: code page 932 as the engine's tables
// make it (the bytes that `iconv -t CP932` makes of the Linux program's
// output, 〓 for a character it lacks), UTF-8 as it is, any other through
// the system. Elsewhere than on a console the standard output waits in a
// buffer until FlushStandardOutput(); the standard error writes at once.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace vastrel {

// Readies the standard output and error and gives the arguments that follow
// the program's name; call it first. On Linux a closed standard output or
// error gets /dev/null opened for reading, so that no file of the run takes
// its number and receives the log; writing the log then fails, as it
// should.
std::vector<std::string> StartCommandLine(int argc, char** argv);

std::ostream& StandardOutput();
std::ostream& StandardError();

// From here on an output that cannot be written fails its writes rather
// than end the program (Linux's SIGPIPE), so that the failure is reported.
void SurviveBrokenOutput();

// True when the standard error is a terminal (a console on Windows), which
// shows a line rewritten in place.
bool StandardErrorIsTerminal();

// Writes out what waits for the standard output: 0, or the errno of the
// write that failed (EIO when nothing tells).
[[nodiscard]] int FlushStandardOutput();

}  // namespace vastrel
