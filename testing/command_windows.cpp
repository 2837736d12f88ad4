/*
 * Runs a program with CreateProcessW and collects what it printed. The names and arguments go from
 * UTF-8 to UTF-16 and are quoted into one command line; the child inherits NUL as its input and
 * two scratch files as its outputs. Once it has ended and the handles are closed, the files are
 * read and decoded to UTF-8.
 */
#include <windows.h>

#include <stdexcept>
#include <utility>

#include "testing/command.h"
#include "testing/scratch_files.h"

namespace vastrel::testing {
namespace {

std::wstring Utf16Of(const std::string& text) {
  const int size = static_cast<int>(text.size());
  // The first call, without a buffer, gives the length in UTF-16 units and the second fills the
  // string. An empty text gives 0 and so an empty string.
  std::wstring wide(
      static_cast<size_t>(MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0)), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), static_cast<int>(wide.size()));
  return wide;
}

// `bytes` of the code page `code_page` as UTF-8.
std::string Utf8Of(const std::string& bytes, UINT code_page) {
  const int size = static_cast<int>(bytes.size());
  // The bytes pass through UTF-16, since the system's calls convert only to or from it; each of
  // the two steps asks for the length first.
  std::wstring wide(
      static_cast<size_t>(MultiByteToWideChar(code_page, 0, bytes.data(), size, nullptr, 0)),
      L'\0');
  MultiByteToWideChar(code_page, 0, bytes.data(), size, wide.data(), static_cast<int>(wide.size()));
  const int wide_size = static_cast<int>(wide.size());
  std::string text(static_cast<size_t>(WideCharToMultiByte(CP_UTF8, 0, wide.data(), wide_size,
                                                           nullptr, 0, nullptr, nullptr)),
                   '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), wide_size, text.data(),
                      static_cast<int>(text.size()), nullptr, nullptr);
  return text;
}

// `argument` as CommandLineToArgvW, and the C runtime, split it again.
std::wstring Quoted(const std::wstring& argument) {
  // An empty argument needs its quotes, or it would vanish from the command line.
  if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos) {
    return argument;
  }
  std::wstring quoted = L"\"";
  // Backslashes are held back until the next character is known, as they are special only before a
  // quote. One backslash and a quote come out as 2 * 1 + 1 = 3 backslashes and the quote.
  size_t backslashes = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes before a quote are doubled, and the quote escaped.
    quoted.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    quoted += c;
    backslashes = 0;
  }
  // The closing quote comes next, so the backslashes at the end are doubled, or the last one would
  // escape it.
  quoted.append(2 * backslashes, L'\\');
  return quoted + L"\"";
}

// Owns a kernel handle.
class Handle {
 public:
  explicit Handle(HANDLE handle) : handle_(handle) {}
  ~Handle() {
    // CreateFileW fails with INVALID_HANDLE_VALUE, and a moved-from Handle holds null; neither is
    // to be closed.
    if (handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr) CloseHandle(handle_);
  }
  Handle(Handle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  Handle& operator=(Handle&&) = delete;
  HANDLE Get() const { return handle_; }
  bool IsOpen() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }

 private:
  HANDLE handle_;
};

// A file that a child inherits as a standard handle.
Handle InheritedFile(const std::wstring& name, DWORD access, DWORD disposition) {
  // TRUE makes the handle inheritable; without it the child could not use the handle it is told
  // of.
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  Handle file(CreateFileW(name.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                          disposition, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.IsOpen()) throw std::runtime_error("cannot open a standard file for a program");
  return file;
}

}  // namespace

CommandResult RunProgram(const std::string& folder, const std::string& program,
                         const std::vector<std::string>& arguments) {
  const TempFolder streams;
  const std::string out_path = streams.Path("stdout"), err_path = streams.Path("stderr");
  CommandResult result{-1, "", ""};
  {
    // The handles live in this block only, so that they are closed before the outputs are read.
    const Handle input = InheritedFile(L"NUL", GENERIC_READ, OPEN_EXISTING);
    const Handle out = InheritedFile(Utf16Of(out_path), GENERIC_WRITE, CREATE_ALWAYS);
    const Handle err = InheritedFile(Utf16Of(err_path), GENERIC_WRITE, CREATE_ALWAYS);
    const std::wstring program_name = Utf16Of(program);
    // The command line's first word is the program, which the child takes as argv[0].
    std::wstring command_line = Quoted(program_name);
    for (const std::string& argument : arguments) command_line += L" " + Quoted(Utf16Of(argument));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input.Get();
    startup.hStdOutput = out.Get();
    startup.hStdError = err.Get();
    PROCESS_INFORMATION started{};
    // CreateProcessW may write to the command line, hence the mutable buffer. The TRUE lets the
    // child inherit the three handles. When the program cannot be started, the exit code stays -1
    // and both outputs are empty.
    if (!CreateProcessW(program_name.c_str(), command_line.data(), nullptr, nullptr, TRUE, 0,
                        nullptr, Utf16Of(folder).c_str(), &startup, &started)) {
      return result;
    }
    const Handle process(started.hProcess);
    const Handle thread(started.hThread);
    WaitForSingleObject(process.Get(), INFINITE);
    DWORD exit_code = 0;
    if (GetExitCodeProcess(process.Get(), &exit_code))
      result.exit_code = static_cast<int>(exit_code);
  }
  // The code page a program without a console of its own writes text in.
  UINT code_page = GetConsoleOutputCP();
  // Without a console of this process's own the call above gives 0, and the system's ANSI code
  // page is taken.
  if (code_page == 0) code_page = GetACP();
  result.out = Utf8Of(ReadBytes(out_path), code_page);
  result.err = Utf8Of(ReadBytes(err_path), code_page);
  return result;
}

}  // namespace vastrel::testing
