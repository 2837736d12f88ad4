/*
 * Hands arguments and text through as bytes, over the standard streams of C++ and the descriptors
 * beneath them.
 */
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <iostream>

#include "app/console_text.h"

namespace vastrel {

std::vector<std::string> StartCommandLine(int argc, char** argv) {
  for (const int fd : {STDOUT_FILENO, STDERR_FILENO}) {
    if (fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
      const int null = open("/dev/null", O_RDONLY);
      // open takes the lowest free number, which is often `fd` itself and must then stay open.
      // With the standard input closed too it gives 0, which is copied to `fd` and closed.
      if (null >= 0 && null != fd) {
        dup2(null, fd);
        close(null);
      }
    }
  }
  return std::vector<std::string>(argv + 1, argv + argc);
}

std::ostream& StandardOutput() { return std::cout; }

std::ostream& StandardError() { return std::cerr; }

void SurviveBrokenOutput() { signal(SIGPIPE, SIG_IGN); }

bool StandardErrorIsTerminal() { return isatty(STDERR_FILENO) == 1; }

int FlushStandardOutput() {
  // The write that fails sets errno.
  errno = 0;
  std::cout.flush();
  // Kept because fflush below may change errno.
  const int flush_error = errno;
  if (std::cout && std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
  // Prefers the later error, then the one of the stream's flush, then EIO.
  return errno != 0 ? errno : flush_error != 0 ? flush_error : EIO;
}

}  // namespace vastrel
