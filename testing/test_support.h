// What the GoogleTest suites share, on Linux and Windows: layers read back
// and the names of a run's files, the message of an expected failure, and
// what the fuzz targets share with them (scratch files, running programs,
// recording hosts).
#pragma once

#include "testing/command.h"
#include "testing/failure_message.h"
#include "testing/layer.h"
#include "testing/recording.h"
#include "testing/scratch_files.h"
