// The parts of a dBASE III table's layout that its writer (layer_files) and
// its reader (table_reader) both go by: a 32-byte header, then a 32-byte
// descriptor per column whose name takes its first 11 bytes, ended by 0x0D.
#pragma once

#include <cstddef>

namespace vastrel {

constexpr size_t kDbaseHeaderSize = 32;
constexpr size_t kDbaseColumnSize = 32;
constexpr size_t kDbaseColumnNameSize = 11;
constexpr char kEndOfColumns = 0x0D;

}  // namespace vastrel
