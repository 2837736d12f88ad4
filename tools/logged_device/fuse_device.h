// A block device's backing file that logs what reaches it: served through
// FUSE as the file "disk" in a mount point, for a loop device to stand on.
// Reads and writes of "disk" go to an image file in place, and every write
// (offset and bytes) and every fsync or fdatasync of it is appended to a
// write log (write_log.h) before it is acknowledged; the loop driver turns
// a file system's cache flushes into such an fsync. A write of any bytes to
// the file "mark" beside it appends a mark. Requests are served one at a
// time, so that the log holds the order in which the device took them.
#pragma once

#include <string>

namespace vastrel::tools {

// Serves `image` at `mountpoint`, logging into a new log at `log`, in the
// foreground until the mount point is unmounted. Gives the exit status;
// throws std::runtime_error when the image or the log cannot be opened.
int ServeLoggedDevice(const std::string& image, const std::string& log,
                      const std::string& mountpoint);

}  // namespace vastrel::tools
