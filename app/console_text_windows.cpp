#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <streambuf>
#include <string_view>

#include "app/console_text.h"
#include "engine/text/text_encoding.h"

namespace vastrel {
namespace {

std::wstring Utf16Of(std::string_view text) {
  const int size = static_cast<int>(text.size());
  std::wstring wide(
      static_cast<size_t>(MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0)), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), static_cast<int>(wide.size()));
  return wide;
}

std::string BytesOf(std::wstring_view wide, UINT code_page) {
  const int size = static_cast<int>(wide.size());
  std::string bytes(static_cast<size_t>(WideCharToMultiByte(code_page, 0, wide.data(), size,
                                                            nullptr, 0, nullptr, nullptr)),
                    '\0');
  WideCharToMultiByte(code_page, 0, wide.data(), size, bytes.data(), static_cast<int>(bytes.size()),
                      nullptr, nullptr);
  return bytes;
}

// The errno of a write's failure.
int ErrnoOfWriteError(DWORD error) {
  switch (error) {
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
      return EPIPE;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_INVALID_HANDLE:
      return EBADF;
    default:
      return EIO;
  }
}

// The length of `text` without the incomplete UTF-8 sequence at its end, if
// one is there: its bytes wait for the rest.
size_t CompleteLength(std::string_view text) {
  const size_t size = text.size();
  for (size_t back = 1; back <= std::min<size_t>(3, size); ++back) {
    const auto byte = static_cast<unsigned char>(text[size - back]);
    if (byte < 0x80) return size;
    if (byte >= 0xC0) {
      const size_t needed = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
      return needed > back ? size - back : size;
    }
  }
  return size;
}

// A standard handle as the stream buffer of UTF-8 text. What it writes is
// whole characters, in a console's UTF-16 or in the code page of a pipe or
// a file. After a failed write it writes nothing more.
class HandleText final : public std::streambuf {
 public:
  explicit HandleText(DWORD which) : handle_(GetStdHandle(which)) {
    DWORD mode;
    console_ = GetConsoleMode(handle_, &mode) != 0;
    code_page_ = GetConsoleOutputCP();
    if (code_page_ == 0) code_page_ = GetACP();
  }
  ~HandleText() override { WriteOut(pending_.size()); }

  bool IsConsole() const { return console_; }
  // The errno of the write that failed, or 0.
  int Error() const { return error_; }

 protected:
  int_type overflow(int_type byte) override {
    if (traits_type::eq_int_type(byte, traits_type::eof())) return traits_type::not_eof(byte);
    pending_ += traits_type::to_char_type(byte);
    return WrittenWhenFull() ? byte : traits_type::eof();
  }
  std::streamsize xsputn(const char* data, std::streamsize size) override {
    pending_.append(data, static_cast<size_t>(size));
    return WrittenWhenFull() ? size : 0;
  }
  int sync() override { return WriteOut(CompleteLength(pending_)) ? 0 : -1; }

 private:
  static constexpr size_t kBufferSize = 64 * 1024;

  bool WrittenWhenFull() {
    return pending_.size() < kBufferSize || WriteOut(CompleteLength(pending_));
  }

  // Writes the first `length` bytes that wait.
  bool WriteOut(size_t length) {
    if (error_ == 0) {
      const std::string_view text(pending_.data(), length);
      if (!(console_ ? WriteToConsole(Utf16Of(text)) : WriteBytes(Encoded(text)))) {
        error_ = ErrnoOfWriteError(GetLastError());
      }
    }
    pending_.erase(0, error_ == 0 ? length : pending_.size());
    return error_ == 0;
  }

  bool WriteToConsole(std::wstring_view wide) {
    // A console takes a bounded piece at a time; a piece never ends
    // between the two halves of a surrogate pair.
    constexpr size_t kPiece = 16 * 1024;
    while (!wide.empty()) {
      size_t piece = std::min(wide.size(), kPiece);
      if (piece < wide.size() && IS_HIGH_SURROGATE(wide[piece - 1])) --piece;
      DWORD written = 0;
      if (!WriteConsoleW(handle_, wide.data(), static_cast<DWORD>(piece), &written, nullptr)) {
        return false;
      }
      wide.remove_prefix(written);
    }
    return true;
  }

  bool WriteBytes(std::string_view bytes) {
    while (!bytes.empty()) {
      DWORD written = 0;
      if (!WriteFile(handle_, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr)) {
        return false;
      }
      bytes.remove_prefix(written);
    }
    return true;
  }

  std::string Encoded(std::string_view text) {
    if (code_page_ == CP_UTF8) return std::string(text);
    if (code_page_ == 932) {
      std::string replaced;
      return std::string(recoder_.Recode(text, replaced));
    }
    return BytesOf(Utf16Of(text), code_page_);
  }

  HANDLE handle_;
  bool console_ = false;
  UINT code_page_ = CP_UTF8;
  LineRecoder recoder_{TextEncoding::kUtf8};
  std::string pending_;
  int error_ = 0;
};

// A standard handle's buffer and the stream over it; a console's, and the
// standard error, write at once.
struct TextStream {
  TextStream(DWORD which, bool at_once) : buffer(which), stream(&buffer) {
    if (at_once || buffer.IsConsole()) stream.setf(std::ios::unitbuf);
  }
  HandleText buffer;
  std::ostream stream;
};

TextStream& Output() {
  static TextStream output(STD_OUTPUT_HANDLE, false);
  return output;
}

TextStream& Error() {
  static TextStream error(STD_ERROR_HANDLE, true);
  return error;
}

struct LocalFreeDeleter {
  void operator()(wchar_t** block) const { LocalFree(block); }
};

}  // namespace

std::vector<std::string> StartCommandLine(int argc, char** argv) {
  int count = 0;
  const std::unique_ptr<wchar_t*[], LocalFreeDeleter> wide(
      CommandLineToArgvW(GetCommandLineW(), &count));
  // Without memory to split the line, the arguments the system gave in the
  // ANSI code page.
  if (wide == nullptr) return std::vector<std::string>(argv + 1, argv + argc);
  std::vector<std::string> arguments;
  for (int i = 1; i < count; ++i) arguments.push_back(BytesOf(wide[i], CP_UTF8));
  return arguments;
}

std::ostream& StandardOutput() { return Output().stream; }

std::ostream& StandardError() { return Error().stream; }

// A write to a pipe whose reader is gone fails; no signal ends the program.
void SurviveBrokenOutput() {}

bool StandardErrorIsTerminal() { return Error().buffer.IsConsole(); }

int FlushStandardOutput() {
  TextStream& output = Output();
  output.stream.flush();
  if (output.buffer.Error() != 0) return output.buffer.Error();
  return output.stream ? 0 : EIO;
}

}  // namespace vastrel
