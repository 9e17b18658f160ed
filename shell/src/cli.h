// Command line of the program.
#pragma once

#include <optional>
#include <ostream>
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

// Answers the commands that only print (help, version, a usage error) and
// gives the exit status; nothing for the commands that run the program.
std::optional<int> answerPrinted(const Command& command, std::ostream& out, std::ostream& err);

}  // namespace zelvor::cli
