// The files this process holds open, counted in the system's table of every
// process's handles (SystemExtendedHandleInformation, which Windows and wine
// both give): the handles of the type of a file's, which pipes, devices and
// folders opened as files share. Handles of other types (threads, events,
// registry keys) are left out: the system's libraries make some of them
// once, at their first use, and none stands for a file.
#include <windows.h>
// After windows.h, which it needs.
#include <winternl.h>

#include <stdexcept>
#include <vector>

#include "testing/scratch_files.h"

namespace vastrel::testing {
namespace {

constexpr auto kSystemExtendedHandleInformation = static_cast<SYSTEM_INFORMATION_CLASS>(64);
constexpr NTSTATUS kInfoLengthMismatch = static_cast<NTSTATUS>(0xC0000004);

struct HandleEntry {
  void* object;
  ULONG_PTR process_id;
  ULONG_PTR handle_value;
  ULONG granted_access;
  USHORT creator_back_trace_index;
  USHORT object_type_index;
  ULONG handle_attributes;
  ULONG reserved;
};

struct HandleTable {
  ULONG_PTR count;
  ULONG_PTR reserved;
  HandleEntry handles[1];
};

}  // namespace

int OpenDescriptorCount() {
  // A file of our own, whose entry tells the type of a file's handles.
  const HANDLE probe = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                   nullptr, OPEN_EXISTING, 0, nullptr);
  if (probe == INVALID_HANDLE_VALUE) throw std::runtime_error("NUL cannot be opened");
  std::vector<char> buffer(1 << 16);
  NTSTATUS status;
  ULONG needed = 0;
  while ((status = NtQuerySystemInformation(kSystemExtendedHandleInformation, buffer.data(),
                                            static_cast<ULONG>(buffer.size()), &needed)) ==
         kInfoLengthMismatch) {
    buffer.resize(buffer.size() * 2);
  }
  CloseHandle(probe);
  if (status != 0) throw std::runtime_error("the system's table of handles cannot be read");
  const auto* table = reinterpret_cast<const HandleTable*>(buffer.data());
  const ULONG_PTR self = GetCurrentProcessId();
  const HandleEntry* probe_entry = nullptr;
  for (ULONG_PTR i = 0; i < table->count && probe_entry == nullptr; ++i) {
    const HandleEntry& entry = table->handles[i];
    if (entry.process_id == self && entry.handle_value == reinterpret_cast<ULONG_PTR>(probe)) {
      probe_entry = &entry;
    }
  }
  if (probe_entry == nullptr) throw std::runtime_error("the table of handles lacks our own");
  int count = 0;
  for (ULONG_PTR i = 0; i < table->count; ++i) {
    const HandleEntry& entry = table->handles[i];
    count += entry.process_id == self && entry.object_type_index == probe_entry->object_type_index;
  }
  return count - 1;
}

}  // namespace vastrel::testing
