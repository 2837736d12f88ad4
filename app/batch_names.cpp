/*
 * Expands the inputs of a batch into pairs of input and output path, then refuses the batch if two
 * pairs would write the same file. BatchNames replaces a folder by what SimaFilesOf finds in it
 * and keeps any other input as given. The clash check needs the finished list, because it keeps
 * pointers into it.
 */
#include "app/batch_names.h"

#include <algorithm>
#include <cerrno>
#include <map>
#include <string_view>

#include "app/convert_options.h"
#include "engine/failures.h"
#include "engine/files/change_extension.h"
#include "engine/files/path_names.h"
#include "engine/messages.h"
#include "engine/shapefile_output.h"
#include "engine/text/readable_name.h"

namespace vastrel {
namespace {

bool IsSimaName(std::string_view name) { return name.ends_with(".sim") || name.ends_with(".SIM"); }

// `folder` and `name` as one path.
std::string InFolder(const std::string& folder, const std::string& name) {
  if (folder.empty() || IsFolderSeparator(folder.back())) return folder + name;
  return folder + "/" + name;
}

// The SIMA files of `folder`, in name order.
std::vector<std::string> SimaFilesOf(Env& env, const std::string& folder) {
  std::vector<std::string> names;
  if (env.ListFolder(folder, &names) != 0) {
    throw Failure(MessageText(Message::kBatchInputFolderUnread,
                              {ReadableName(folder), EInOutError::DescribeErrno(errno)}));
  }
  std::ranges::sort(names);
  std::vector<std::string> files;
  for (const std::string& name : names) {
    const std::string path = InFolder(folder, name);
    FileStatus status;
    // Drops only what is known to be a folder, such as one called old.sim; a name whose status
    // cannot be read stays in the list.
    if (IsSimaName(name) && !(env.Status(path, &status) == 0 && status.IsFolder())) {
      files.push_back(path);
    }
  }
  return files;
}

std::string AsciiLowerCase(std::string text) {
  for (char& byte : text) {
    if (byte >= 'A' && byte <= 'Z') byte = static_cast<char>(byte - 'A' + 'a');
  }
  return text;
}

}  // namespace

std::vector<BatchName> BatchNames(Env& env, const std::vector<std::string>& inputs,
                                  const std::string& output_folder) {
  std::vector<BatchName> batch;
  for (const std::string& input : inputs) {
    FileStatus status;
    // An input whose status cannot be read counts as a file and goes into the batch unchanged.
    const bool folder = env.Status(input, &status) == 0 && status.IsFolder();
    for (const std::string& file : folder ? SimaFilesOf(env, input) : std::vector{input}) {
      batch.push_back({file, InFolder(output_folder, ChangeExtension(FileNameOf(file), ".shp"))});
    }
  }
  // Every file each output writes, by its name in any case, and whose.
  std::map<std::string, const BatchName*> writers;
  // The list must not grow from here on, or the pointers in `writers` would dangle.
  for (const BatchName& name : batch) {
    for (const OutputFile& file : ShapefileOutput(name.output).files) {
      const auto [at, added] = writers.emplace(AsciiLowerCase(FileNameOf(file.name)), &name);
      // A name that one output lists twice is no clash; only another owner is. For a/site.sim and
      // b/SITE.sim both outputs come down to site.shp, so the second raises.
      if (!added && at->second != &name) {
        throw UsageError(MessageText(Message::kBatchOutputClash,
                                     {ReadableName(at->second->input), ReadableName(name.input)}));
      }
    }
  }
  return batch;
}

}  // namespace vastrel
