// The rows of a layer's dBASE table (.dbf) read back one at a time, by
// record number, as the window's map shows the row of the feature under
// the pointer. The header and the field descriptors are read once, when
// the reader opens the file; each row is then one positioned read of its
// record, never the whole file. The reader holds the file open for as long
// as it lives; the Env must outlive it.
//
// Each field comes with its name (code page 932 bytes, as the table stores
// it) and its value as stored, trimmed as a GIS shows it: a text without
// the blanks on its right, a number without those on either side.
//
// A file that cannot be opened or read raises EInOutError naming it; a
// file whose header does not hold together, or that is shorter than its
// header says, raises Failure (kTableDamaged) when it is opened, so that no
// read goes past its end.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/files/env.h"

namespace vastrel {

struct TableField {
  std::string name;   // code page 932
  std::string value;  // as stored, trimmed
};

class TableReader {
 public:
  TableReader(Env& env, const std::string& path);

  [[nodiscard]] int64_t RecordCount() const { return record_count_; }

  // The fields of the record `index`, counting from 0 in the order of the
  // layer's shapes. Raises Failure (kNoTableRecord) for an index outside
  // the table, EInOutError when the read fails or comes short.
  [[nodiscard]] std::vector<TableField> Record(int64_t index);

 private:
  struct Field {
    std::string name;
    bool number;
    int offset;  // in the record, after its deletion flag
    int width;
  };

  std::string path_;
  std::unique_ptr<File> file_;
  std::vector<Field> fields_;
  int64_t record_count_ = 0;
  uint32_t header_size_ = 0;
  uint32_t record_size_ = 0;
  std::string record_;  // the buffer of one record
};

}  // namespace vastrel
