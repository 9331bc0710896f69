#pragma once

#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "core/result.h"

namespace strandly::cli {

// Exit codes of strandly-cli.
enum ExitCode : int { kSuccess = 0, kNothingFound = 1, kUsageError = 2, kInputError = 3 };

// A refusal that ends the run with one line on standard error and nothing on standard output.
class CliError : public std::runtime_error {
 public:
  CliError(int code, const std::string& message) : std::runtime_error(message), m_code(code) {}
  int code() const { return m_code; }

 private:
  int m_code;
};

// The one place where the core's refusals meet the command line: the value, or the run ends
// with the refusal's message and `code` (an input error unless said otherwise).
template <typename T>
T ValueOrExit(Result<T> result, int code = kInputError) {
  if (!result)
    throw CliError(code, result.refusal().message);
  return std::move(result).value();
}

// A message line for the terminal: line ends become blanks, other control characters and
// DEL are written as \xNN, so that a name read from a file cannot drive the terminal.
std::string PrintableLine(std::string_view text);

// A warning on standard error: "strandly-cli: warning: " and the printable message.
void PrintWarning(std::string_view message);

// "standard input" for "" or "-", else the path in quotes, for messages.
std::string DescribeSource(const std::string& path);

// Reads a whole file ("" or "-" means standard input) as bytes; CliError (3) on failure.
std::string ReadInput(const std::string& path);

// A sequence given on the command line: "@PATH" reads it from a file (without the file's
// final line end), anything else is the text itself.
std::string ReadArgument(const std::string& argument);

// Writes program text straight to standard output (no stdio), turning the program's CR LF line ends
// into LF unless CR LF output was asked for. Output is buffered; finish() reports a failed write.
class Output {
 public:
  explicit Output(bool crlf);
  ~Output();
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  void write(std::string_view text);
  void lineEnd();
  // A one-line result: the text and one line end.
  void line(std::string_view text);
  // A report as the box holds it, with a line end added when it does not end with one.
  void report(std::string_view text);
  // After streaming a report with write(): adds the line end if the last byte was not one.
  void endReport();
  void finish();

 private:
  void put(const char* data, std::size_t n);
  void writeAll(const char* data, std::size_t n);
  void flushBuffer();

  bool m_crlf;
  bool m_pendingCr = false;  // a CR held back until we know whether LF follows
  bool m_endsWithLineEnd = false;
  bool m_failed = false;
  int m_error = 0;
  std::string m_buffer;
};

}  // namespace strandly::cli
