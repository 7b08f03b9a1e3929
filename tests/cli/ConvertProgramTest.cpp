// kestrane-convert run as a program: standard streams, files, pipes, exit status.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

const std::string kProgram = KESTRANE_CONVERT_PATH;

class ConvertProgram : public ::testing::Test {
protected:
  void SetUp() override {
    char dir[] = "/tmp/kestrane-convert-run-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    dir_ = dir;
  }
  void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }

  std::string PathOf(const std::string& name) const { return dir_ + "/" + name; }
  void WriteFile(const std::string& name, const std::string& text) const {
    std::ofstream(PathOf(name), std::ios::binary) << text;
  }
  std::string ReadFile(const std::string& name) const {
    std::ifstream file(PathOf(name), std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
  }
  // Runs a shell command line in which PROG stands for the program; its standard
  // output and error go to the files "out" and "err". Gives the exit status.
  int Shell(std::string command) const {
    for (std::size_t at; (at = command.find("PROG")) != std::string::npos;)
      command.replace(at, 4, "'" + kProgram + "'");
    const int status =
        std::system(("cd '" + dir_ + "' && { " + command + "; } >out 2>err").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::string dir_;
};

TEST_F(ConvertProgram, ConvertsStandardInput) {
  WriteFile("in", "-33.6618513917 151.319080033\n33°39'42.6650\"S 151°19'08.6881\"E\n");
  EXPECT_EQ(Shell("PROG grid --zone 56 <in"), 0);
  const std::string out = ReadFile("out");
  EXPECT_EQ(out.substr(0, out.find('\n') + 1), "344149.616 6274068.836 -0.931905575 0.9998994481\n");
  EXPECT_EQ(out.substr(out.find('\n') + 1, 23), "344149.616 6274068.836 ");
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 2);
  EXPECT_EQ(ReadFile("err"), "");
}

TEST_F(ConvertProgram, ExitStatusSaysWhatFailed) {
  WriteFile("in", "-33 151\nnonsense\n");
  EXPECT_EQ(Shell("PROG grid --zone 56 in"), 1);
  const std::string out = ReadFile("out");
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 2);
  EXPECT_EQ(out.substr(out.find('\n') + 1), "error: missing longitude\n");
  EXPECT_NE(ReadFile("err").find("in:2: missing longitude"), std::string::npos);

  EXPECT_EQ(Shell("PROG grid --zone 56 missing-file"), 1);
  EXPECT_NE(ReadFile("err").find("missing-file: cannot open"), std::string::npos);

  EXPECT_EQ(Shell("PROG grid --zone 99 <in"), 2);
  EXPECT_EQ(ReadFile("out"), "");
  EXPECT_NE(ReadFile("err").find("Usage:"), std::string::npos);

  EXPECT_EQ(Shell("PROG --help"), 0);
  EXPECT_NE(ReadFile("out").find("Exit status"), std::string::npos);
}

TEST_F(ConvertProgram, ALargePipedInputGivesTheSingleThreadedOutput) {
  // 200,000 lines, one in 500 unreadable, through a pipe (short reads).
  {
    std::ofstream in(PathOf("big"), std::ios::binary);
    char line[64];
    for (int i = 1; i <= 200000; ++i) {
      if (i % 500 == 0) {
        in << "-33.5 oops\n";
        continue;
      }
      std::snprintf(line, sizeof line, "%.9f %.9f\n", -80 + (i % 1600) * 0.1 + i * 1e-7,
                    150 + (i % 600) * 0.01);
      in << line;
    }
  }
  EXPECT_EQ(Shell("cat big | PROG grid --zone 56 --threads 1"), 1);
  const std::string single = ReadFile("out"), singleErr = ReadFile("err");
  EXPECT_EQ(Shell("cat big | PROG grid --zone 56 --threads 4"), 1);
  const std::string threaded = ReadFile("out");
  EXPECT_EQ(std::count(threaded.begin(), threaded.end(), '\n'), 200000);
  EXPECT_EQ(threaded, single);
  EXPECT_EQ(ReadFile("err"), singleErr);
  EXPECT_NE(singleErr.find("<stdin>:199500: unreadable longitude"), std::string::npos);
  // More threads than processors: the same output, and no word from the thread
  // library on standard error.
  EXPECT_EQ(Shell("cat big | PROG grid --zone 56 --threads 256"), 1);
  EXPECT_EQ(ReadFile("out"), single);
  EXPECT_EQ(ReadFile("err"), singleErr);
}

TEST_F(ConvertProgram, ALargeCsvInputKeepsItsHeaderAndRowsOnEveryThread) {
  // 100,000 rows under one header, one in 700 failing, read in many chunks.
  {
    std::ofstream in(PathOf("big.csv"), std::ios::binary);
    in << "name;Lon;Lat\r\n";
    char line[96];
    for (int i = 1; i <= 100000; ++i) {
      std::snprintf(line, sizeof line, "\"P;%d\";%.9f;%s\r\n", i, 150 + (i % 600) * 0.01,
                    i % 700 == 0 ? "x" : std::to_string(-80 + (i % 1600) * 0.1).c_str());
      in << line;
    }
  }
  EXPECT_EQ(Shell("cat big.csv | PROG grid --zone 56 --csv --delimiter ';' --threads 1"), 1);
  const std::string single = ReadFile("out");
  EXPECT_EQ(Shell("PROG grid --zone 56 --csv --delimiter ';' --threads 4 big.csv"), 1);
  const std::string threaded = ReadFile("out");
  EXPECT_EQ(threaded, single);
  EXPECT_EQ(std::count(threaded.begin(), threaded.end(), '\n'), 100001);
  EXPECT_EQ(threaded.substr(0, threaded.find('\n')), "name;Lon;Lat;easting;northing;convergence;scale;error");
  EXPECT_NE(threaded.find("\n\"P;700\";151.000000000;x;;;;;unreadable latitude\n"), std::string::npos);
  EXPECT_NE(ReadFile("err").find("big.csv:701: unreadable latitude"), std::string::npos);
}

TEST_F(ConvertProgram, AnglesFromArgumentsAndLines) {
  WriteFile("in", "151.319080033\n");
  EXPECT_EQ(Shell("PROG angle --to LongDMS -33.6618513917 && PROG angle --to LongDM --pods 8 <in"), 0);
  EXPECT_EQ(ReadFile("out"), "033°39'42.6650\"W\n151°19.14480198'E\n");
}

// grid --zone auto against GeographicLib's GeoConvert -u -p 3 on 10,000
// random points from 80° S to 84° N (UTM's reach), by Krüger's series: the
// same zone, hemisphere, easting and northing to the millimetre, but where
// GeoConvert takes the Norway and Svalbard zones (56° to 64° N, 3° to 12° E;
// 72° to 84° N, 0° to 42° E), which are no 6° zones and which grid does not
// take: there it gives another zone, and only there.
TEST_F(ConvertProgram, ZoneAutoIsGeoConvertsUtmOutsideNorwayAndSvalbard) {
  if (std::system("command -v GeoConvert >/dev/null 2>&1") != 0) GTEST_SKIP() << "no GeoConvert (geographiclib-tools)";
  EXPECT_EQ(Shell("awk 'BEGIN { srand(2027); for (i = 0; i < 10000; i++) "
                  "printf \"%.9f %.9f\\n\", -80 + 164 * rand(), -180 + 360 * rand() }' >points"),
            0);
  ASSERT_EQ(Shell("PROG grid --zone auto --method kruger <points >kestrane && GeoConvert -u -p 3 <points >geoconvert"),
            0)
      << ReadFile("err");
  // Each line: agrees, differs in a Norway or Svalbard zone, or differs.
  ASSERT_EQ(Shell("paste points geoconvert kestrane | awk '{"
                  "  z = tolower($3); sub(/^0/, \"\", z); ours = tolower($6);"
                  "  norway = $1 >= 56 && $1 < 64 && $2 >= 3 && $2 < 12;"
                  "  svalbard = $1 >= 72 && $2 >= 0 && $2 < 42;"
                  "  if (z != ours) { if (norway || svalbard) exception++; else print \"zone: \" $0; next }"
                  "  de = $4 - $7; dn = $5 - $8; if (de < 0) de = -de; if (dn < 0) dn = -dn;"
                  "  if (de > 0.0011 || dn > 0.0011) print \"position: \" $0; else same++ }"
                  "  END { print same, exception }'"),
            0);
  const std::string result = ReadFile("out");
  // All but the few in those zones agree; none disagrees.
  std::istringstream counts(result);
  long same = 0, exception = 0;
  counts >> same >> exception;
  EXPECT_EQ(same + exception, 10000) << result;
  EXPECT_GT(exception, 0);
  EXPECT_LT(exception, 100);
}

}  // namespace
