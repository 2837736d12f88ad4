#include "engine/conversion_run.h"

#include <cerrno>
#include <string_view>

#include "engine/failures.h"
#include "engine/fields.h"
#include "engine/lot_assembly.h"
#include "engine/numbers.h"
#include "engine/output_layers.h"
#include "engine/point_layer.h"
#include "engine/point_table.h"
#include "engine/sima_reader.h"

namespace vastrel {
namespace {

bool run_under_way = false;

// Marks the run under way for its lifetime.
class RunMark {
 public:
  RunMark() {
    if (run_under_way) throw Failure("変換を実行中です");
    run_under_way = true;
  }
  ~RunMark() { run_under_way = false; }
  RunMark(const RunMark&) = delete;
  RunMark& operator=(const RunMark&) = delete;
};

void OpenInput(SimaLineReader& reader, const std::string& name) {
  if (reader.Open(name)) return;
  const int errno_value = errno;
  throw EInOutError(EInOutError::NumberForErrno(errno_value),
                    name + " を開けません: " + EInOutError::DescribeErrno(errno_value));
}

// The frame of both passes: each line's record code and the rest of the
// line go to `handle`, then the window gets its turn.
template <typename Handler>
void WalkInput(SimaLineReader& reader, EventPump& pump, Handler handle) {
  while (!reader.AtEnd()) {
    std::string_view rest = reader.ReadLine();
    const std::string_view code = SplitField(rest);
    handle(code, rest);
    pump.PumpWindowEvents();
  }
}

void LoadPointTable(const std::string& input_name, PointTable& table, char separator,
                    EventPump& pump) {
  SimaLineReader reader;
  OpenInput(reader, input_name);
  WalkInput(reader, pump, [&](std::string_view code, std::string_view rest) {
    if (code == "A01") StorePoint(rest, table, separator);
  });
  reader.Close();
  pump.PumpWindowEvents();
}

void WriteShapes(const std::string& input_name, const std::string& output_name,
                 const PointTable& table, char separator, ProgressLog& log, EventPump& pump) {
  SimaLineReader reader;
  OpenInput(reader, input_name);
  OutputLayerSet layers(output_name);
  PointWriter points(layers);
  LotAssembly lots(table, layers);
  WalkInput(reader, pump, [&](std::string_view code, std::string_view rest) {
    if (code == "A01") {
      points.WritePoint(rest, separator);
    } else if (code == "D00") {
      lots.StartLot(rest);
    } else if (code == "B01") {
      lots.AddLotVertex(rest);
    } else if (code == "D99") {
      lots.EndLot();
    }
  });
  reader.Close();
  layers.Close(log);
}

}  // namespace

bool ConversionRunning() { return run_under_way; }

void RunConversion(const std::string& input_name, const std::string& output_name, ProgressLog& log,
                   EventPump& pump) {
  RunMark mark;
  // The names and the separator are fixed for the whole run.
  const std::string input = input_name;
  const std::string output = output_name;
  const char separator = CurrentDecimalSeparator();
  PointTable table;
  LoadPointTable(input, table, separator, pump);
  WriteShapes(input, output, table, separator, log, pump);
}

}  // namespace vastrel
