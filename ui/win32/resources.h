// The resources of vastrel.exe (vastrel.rc), as the program and the
// resource script name them.
#pragma once

#define VASTREL_ICON 1
