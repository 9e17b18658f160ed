// Command line of the program.
#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zelvor::cli {

struct OpenWindow {};
struct Serve {
  std::string host = "127.0.0.1";
  int port = 0;
};
struct ShowVersion {};
struct ShowHelp {};
struct CheckUpdate {};
struct UsageError {
  std::string message;
};

using Command = std::variant<OpenWindow, Serve, ShowVersion, ShowHelp, CheckUpdate, UsageError>;

Command parse(const std::vector<std::string_view>& args);  // args without argv[0]
std::string usage();

}  // namespace zelvor::cli
