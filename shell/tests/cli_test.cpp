#include "cli.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>

namespace {

using namespace zelvor::cli;

TEST(CommandLine, KnownForms) {
  EXPECT_TRUE(std::holds_alternative<OpenWindow>(parse({})));
  EXPECT_TRUE(std::holds_alternative<ShowVersion>(parse({"--version"})));
  EXPECT_TRUE(std::holds_alternative<ShowHelp>(parse({"--help"})));

  struct {
    std::vector<std::string_view> args;
    const char* host;
    int port;
  } serves[] = {
      {{"--serve", "8080"}, "127.0.0.1", 8080},
      {{"--serve", "0"}, "127.0.0.1", 0},
      {{"--serve", "0.0.0.0:9000"}, "0.0.0.0", 9000},
      {{"--serve", "localhost:1"}, "localhost", 1},
      {{"--serve", "[::1]:8080"}, "::1", 8080},
      {{"--serve=127.0.0.1:0"}, "127.0.0.1", 0},
  };
  for (const auto& c : serves) {
    const Command command = parse(c.args);
    const auto* serve = std::get_if<Serve>(&command);
    ASSERT_NE(serve, nullptr) << c.args.back();
    EXPECT_EQ(serve->host, c.host);
    EXPECT_EQ(serve->port, c.port);
  }
}

TEST(CommandLine, MistakesAreUsageErrors) {
  const std::vector<std::vector<std::string_view>> wrong = {
      {"--frobnicate"}, {"index.html"},         {"--serve"},          {"--serve", "http"},
      {"--serve", "70000"}, {"--serve", "-1"},  {"--serve", ":80"},   {"--serve", "8080x"},
      {"--serve", "8080", "extra"}, {"--version", "x"}, {"--serve", ""},
  };
  for (const auto& args : wrong) {
    EXPECT_TRUE(std::holds_alternative<UsageError>(parse(args))) << args.front();
  }
}

}  // namespace

TEST(CommandLine, PrintingCommandsAreAnsweredWithTheirStatus) {
  struct Case {
    std::vector<std::string_view> args;
    std::optional<int> status;
    const char* out;
    const char* err;
  };
  const Case cases[] = {
      {{"--version"}, 0, "Zelvor 0.1.0\n", ""},
      {{"--help"}, 0, "usage: zelvor", ""},
      {{"--bogus"}, 2, "", "zelvor: "},
      {{}, std::nullopt, "", ""},
      {{"--serve", "8080"}, std::nullopt, "", ""},
  };
  for (const Case& each : cases) {
    std::ostringstream out, err;
    EXPECT_EQ(zelvor::cli::answerPrinted(zelvor::cli::parse(each.args), out, err), each.status) << testing::PrintToString(each.args);
    EXPECT_TRUE(out.str().starts_with(each.out)) << out.str();
    EXPECT_TRUE(err.str().starts_with(each.err)) << err.str();
    if (each.status == 2) {
      EXPECT_NE(err.str().find("usage: zelvor"), std::string::npos);
    }
  }
}
