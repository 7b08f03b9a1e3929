// "Kestrane_Datum.txt": created with its exact bytes when absent, and nothing of
// that name already there (file, directory, link) is ever opened, changed or
// followed; every failure is quiet.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/DatumFile.h"

namespace fs = std::filesystem;

namespace kestrane {
namespace {

const std::string kExpected =
    "\r\nKestrane_Datum.txt {this file is not created if it exist}\r\n\r\n\r\n\r\n\r\n";

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// A fresh directory that the test works in; the old working directory comes back after.
class InScratchDirectory : public ::testing::Test {
protected:
  void SetUp() override {
    previous_ = fs::current_path();
    std::string pattern = (fs::temp_directory_path() / "kestrane-datum-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    fs::current_path(dir_);
  }
  void TearDown() override {
    fs::current_path(previous_);
    std::error_code ignored;
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(dir_, ignored);
  }
  fs::path Target() const { return dir_ / kDatumFileName; }

  fs::path previous_, dir_;
};

TEST_F(InScratchDirectory, CreatesTheSixLinesWhenAbsent) {
  const mode_t old = umask(027);
  CreateDatumFileIfAbsent();
  umask(old);

  EXPECT_EQ(kExpected.size(), 69u);
  EXPECT_EQ(ReadAll(Target()), kExpected);
  const fs::file_status status = fs::symlink_status(Target());
  EXPECT_EQ(status.type(), fs::file_type::regular);
  EXPECT_EQ(status.permissions(), fs::perms(0640)) << "0666 under the umask";
}

// Whatever already bears the name stays as it was.
struct Existing {
  const char* what;
  std::function<void(const fs::path& target, const fs::path& elsewhere)> make;
  std::function<void(const fs::path& target, const fs::path& elsewhere)> check;
};

TEST_F(InScratchDirectory, LeavesAnythingOfThatNameAlone) {
  const fs::path elsewhere = dir_ / "elsewhere";
  const Existing cases[] = {
      {"an empty file",
       [](const fs::path& t, const fs::path&) { WriteFile(t, ""); },
       [](const fs::path& t, const fs::path&) { EXPECT_EQ(ReadAll(t), ""); }},
      {"a file with other content",
       [](const fs::path& t, const fs::path&) { WriteFile(t, "mine\n"); },
       [](const fs::path& t, const fs::path&) { EXPECT_EQ(ReadAll(t), "mine\n"); }},
      {"a directory",
       [](const fs::path& t, const fs::path&) { fs::create_directory(t); },
       [](const fs::path& t, const fs::path&) {
         EXPECT_TRUE(fs::is_directory(fs::symlink_status(t)));
         EXPECT_TRUE(fs::is_empty(t));
       }},
      {"a link to a file elsewhere",
       [](const fs::path& t, const fs::path& e) {
         WriteFile(e, "target\n");
         fs::create_symlink(e, t);
       },
       [](const fs::path& t, const fs::path& e) {
         EXPECT_TRUE(fs::is_symlink(t));
         EXPECT_EQ(ReadAll(e), "target\n") << "nothing written through the link";
       }},
      {"a dangling link",
       [](const fs::path& t, const fs::path& e) { fs::create_symlink(e, t); },
       [](const fs::path& t, const fs::path& e) {
         EXPECT_TRUE(fs::is_symlink(t));
         EXPECT_FALSE(fs::exists(fs::symlink_status(e))) << "the link was followed";
       }},
  };
  for (const Existing& existing : cases) {
    SCOPED_TRACE(existing.what);
    existing.make(Target(), elsewhere);
    CreateDatumFileIfAbsent();
    existing.check(Target(), elsewhere);
    fs::remove_all(Target());
    fs::remove_all(elsewhere);
  }
}

// Where nothing can be created, the call returns quietly. These hold for root too,
// whom directory permissions do not stop.
TEST_F(InScratchDirectory, IsQuietInADirectoryThatNoLongerExists) {
  fs::remove(dir_);  // the working directory is now a deleted one
  CreateDatumFileIfAbsent();
  EXPECT_FALSE(fs::exists(fs::symlink_status(Target())));
}

TEST(DatumFile, IsQuietWhereTheSystemAllowsNoFiles) {
  const fs::path previous = fs::current_path();
  fs::current_path("/proc");
  CreateDatumFileIfAbsent();
  EXPECT_FALSE(fs::exists(fs::symlink_status(fs::path("/proc") / kDatumFileName)));
  fs::current_path(previous);
}

TEST_F(InScratchDirectory, IsQuietInADirectoryItMayNotWrite) {
  if (geteuid() == 0)
    GTEST_SKIP() << "running as root, which directory permissions do not stop; "
                    "the deleted-directory and /proc cases cover the failure";
  fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
  CreateDatumFileIfAbsent();
  EXPECT_FALSE(fs::exists(fs::symlink_status(Target())));
}

// A write that fails half-way (here the file-size limit, as a full disk would)
// ends the step quietly, leaving the part written.
TEST_F(InScratchDirectory, IsQuietWhenAWriteFails) {
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  small.rlim_cur = 10;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);

  CreateDatumFileIfAbsent();

  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &old), 0);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(ReadAll(Target()), kExpected.substr(0, 10));
}

}  // namespace
}  // namespace kestrane
