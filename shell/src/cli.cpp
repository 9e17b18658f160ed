#include "cli.h"

#include <charconv>

#include "config.h"

namespace zelvor::cli {
namespace {

Command parseServe(std::string_view address) {
  Serve serve;
  std::string_view portText = address;
  if (const auto colon = address.rfind(':'); colon != std::string_view::npos) {
    std::string_view host = address.substr(0, colon);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    if (host.empty()) return UsageError{"--serve: empty host in '" + std::string(address) + "'"};
    serve.host = std::string(host);
    portText = address.substr(colon + 1);
  }
  int port = -1;
  const auto [end, ec] = std::from_chars(portText.data(), portText.data() + portText.size(), port);
  if (portText.empty() || ec != std::errc{} || end != portText.data() + portText.size() || port < 0 ||
      port > 65535) {
    return UsageError{"--serve: not a port: '" + std::string(portText) + "'"};
  }
  serve.port = port;
  return serve;
}

}  // namespace

Command parse(const std::vector<std::string_view>& args) {
  if (args.empty()) return OpenWindow{};
  const std::string_view first = args[0];
  if (first == "--version" || first == "-V") {
    if (args.size() != 1) return UsageError{"--version takes no arguments"};
    return ShowVersion{};
  }
  if (first == "--help" || first == "-h") {
    if (args.size() != 1) return UsageError{"--help takes no arguments"};
    return ShowHelp{};
  }
  if (first == "--check-update") {
    if (args.size() != 1) return UsageError{"--check-update takes no arguments"};
    return CheckUpdate{};
  }
  if (first == "--serve") {
    if (args.size() != 2) return UsageError{"--serve needs one [HOST:]PORT"};
    return parseServe(args[1]);
  }
  if (first.starts_with("--serve=")) {
    if (args.size() != 1) return UsageError{"unexpected argument after --serve"};
    return parseServe(first.substr(8));
  }
  return UsageError{"unknown option '" + std::string(first) + "'"};
}

std::string usage() {
  return "usage: zelvor                      open the window\n"
         "       zelvor --serve [HOST:]PORT  serve the pages over HTTP (127.0.0.1 unless HOST is given;\n"
         "                                   port 0 picks a free port)\n"
         "       zelvor --check-update       check the update endpoints once and print the outcome\n"
         "       zelvor --version            print the version\n"
         "       zelvor --help               print this help\n";
}

std::optional<int> answerPrinted(const Command& command, std::ostream& out, std::ostream& err) {
  if (const auto* error = std::get_if<UsageError>(&command)) {
    err << "zelvor: " << error->message << "\n" << usage();
    return 2;
  }
  if (std::holds_alternative<ShowHelp>(command)) {
    out << usage();
    return 0;
  }
  if (std::holds_alternative<ShowVersion>(command)) {
    out << config::kProductName << " " << config::kVersion << "\n";
    return 0;
  }
  return std::nullopt;
}

}  // namespace zelvor::cli
