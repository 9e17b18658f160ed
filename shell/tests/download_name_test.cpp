#include "download_name.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(DownloadName, SuggestedNamesAreMadeSafe) {
  struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"namsari.doc", "namsari.doc"},
      {"टिप्पणी आदेश.doc", "टिप्पणी आदेश.doc"},
      {"../../.bashrc", "bashrc"},
      {"C:\\temp\\a.json", "a.json"},
      {"a\nb.txt", "ab.txt"},
      {"", "download"},
      {"..", "download"},
      {"   ", "download"},
      {"folder/", "download"},
  };
  for (const auto& c : cases) EXPECT_EQ(zelvor::safeFileName(c.in), c.out) << c.in;
}

TEST(DownloadName, NeverOverwritesAnExistingFile) {
  std::set<std::string> existing = {"/d/config.json", "/d/config (1).json", "/d/README"};
  const auto taken = [&existing](const std::string& p) { return existing.count(p) > 0; };
  EXPECT_EQ(zelvor::freeDownloadPath("/d", "new.json", taken), "/d/new.json");
  EXPECT_EQ(zelvor::freeDownloadPath("/d", "config.json", taken), "/d/config (2).json");
  EXPECT_EQ(zelvor::freeDownloadPath("/d", "README", taken), "/d/README (1)");
  EXPECT_EQ(zelvor::freeDownloadPath("/d", "archive.tar.gz", taken), "/d/archive.tar.gz");
}

}  // namespace
