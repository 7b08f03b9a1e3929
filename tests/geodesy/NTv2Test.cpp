#include "kestrane/NTv2.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>

#include "geodesy/Ntv2TestFile.h"
#include "geodesy/gridfile/Readers.h"
#include "kestrane/DatumChain.h"
#include "platform/FloatEnvironment.h"

namespace kestrane {
namespace {

using test::Ntv2Bytes;
using test::ParentAndChild;
using test::TTestOverview;
using test::TTestSubGrid;

// The node of a test sub-grid at (row, column): latitude and east shifts.
TLatitudeLongitude NodeShift(const TTestSubGrid& g, int row, int column) {
  const std::size_t i = 2 * (static_cast<std::size_t>(row) * g.Columns() + column);
  return {g.Shifts[i], -g.Shifts[i + 1]};
}

TLatitudeLongitude NodePoint(const TTestSubGrid& g, int row, int column) {
  return {(g.South + row * g.LatitudeStep) / 3600, -(g.East + column * g.LongitudeStep) / 3600};
}

TEST(Ntv2Grid, TakesEachNodesShiftFromTheFinestSubGrid) {
  InitFloatEnvironment();
  const std::vector<TTestSubGrid> grids = ParentAndChild();
  const TNtv2Grid grid(Ntv2Bytes(grids));
  EXPECT_EQ(grid.SubGridCount(), 2u);
  EXPECT_EQ(grid.SourceSystem(), "GDA94");
  EXPECT_EQ(grid.TargetSystem(), "GDA2020");
  const TTestSubGrid &parent = grids[0], &child = grids[1];
  // Every node of each grid (the parent's inside the child excepted) gives
  // back the shift written for it; the corners test the last cells' edges.
  for (const TTestSubGrid* g : {&parent, &child})
    for (int row = 0; row < g->Rows(); ++row)
      for (int column = 0; column < g->Columns(); ++column) {
        const TLatitudeLongitude point = NodePoint(*g, row, column);
        const bool inChild = point.Latitude >= -26 && point.Latitude <= -24 && point.Longitude >= 133 &&
                             point.Longitude <= 135;
        if (g == &parent && inChild) continue;
        const TLatitudeLongitude expected = NodeShift(*g, row, column), shift = grid.ShiftAt(point);
        ASSERT_EQ(shift.Latitude, expected.Latitude) << point.Latitude << " " << point.Longitude;
        ASSERT_EQ(shift.Longitude, expected.Longitude) << point.Latitude << " " << point.Longitude;
      }
  // Between nodes: the bilinear mean of the cell's four corners, here the
  // middle of the parent's cell whose south-east node is row 2, column 3.
  const TLatitudeLongitude corner = NodePoint(parent, 2, 3);
  const TLatitudeLongitude middle = grid.ShiftAt({corner.Latitude + 0.25L, corner.Longitude - 0.25L});
  long double latitude = 0, longitude = 0;
  for (int r : {2, 3})
    for (int c : {3, 4})
      latitude += NodeShift(parent, r, c).Latitude / 4, longitude += NodeShift(parent, r, c).Longitude / 4;
  EXPECT_NEAR(static_cast<double>(middle.Latitude), static_cast<double>(latitude), 1e-15);
  EXPECT_NEAR(static_cast<double>(middle.Longitude), static_cast<double>(longitude), 1e-15);
  // Forward adds the shift, with longitude east.
  const TLatitudeLongitude moved = grid.Forward(corner), shift = NodeShift(parent, 2, 3);
  EXPECT_EQ(moved.Latitude, corner.Latitude + shift.Latitude / 3600);
  EXPECT_EQ(moved.Longitude, corner.Longitude + shift.Longitude / 3600);
}

TEST(Ntv2Grid, ReverseUndoesForwardInsideAndAcrossTheChild) {
  InitFloatEnvironment();
  const TNtv2Grid grid(Ntv2Bytes(ParentAndChild()));
  std::mt19937_64 random(3);
  std::uniform_real_distribution<double> latitude(-29.99, -20.01), longitude(130.01, 139.99);
  long double largest = 0;
  for (int i = 0; i < 2000; ++i) {
    const TLatitudeLongitude p{latitude(random), longitude(random)};
    const TLatitudeLongitude back = grid.Reverse(grid.Forward(p));
    largest = std::fmax(
        largest, std::fmax(std::fabs(back.Latitude - p.Latitude), std::fabs(back.Longitude - p.Longitude)));
  }
  EXPECT_LE(static_cast<double>(largest), 1e-15);  // degrees: 1e-10 m
}

TEST(Ntv2Grid, ReadsBigEndianFilesAndOtherUnits) {
  InitFloatEnvironment();
  const std::vector<TTestSubGrid> grids = ParentAndChild();
  const TNtv2Grid little(Ntv2Bytes(grids));
  TTestOverview bigEndian;
  bigEndian.BigEndian = true;
  const TNtv2Grid big(Ntv2Bytes(grids, bigEndian));
  // The same grid in minutes: extents and shifts a sixtieth.
  std::vector<TTestSubGrid> minutes = grids;
  for (TTestSubGrid& g : minutes) {
    for (double* v : {&g.South, &g.North, &g.East, &g.West, &g.LatitudeStep, &g.LongitudeStep}) *v /= 60;
    for (float& s : g.Shifts) s = static_cast<float>(s / 60.0);
  }
  TTestOverview inMinutes;
  inMinutes.Type = "MINUTES";
  const TNtv2Grid inMinutesGrid(Ntv2Bytes(minutes, inMinutes));
  for (const TLatitudeLongitude& p :
       {TLatitudeLongitude{-25.3L, 134.1L}, TLatitudeLongitude{-21.7L, 131.2L}}) {
    EXPECT_EQ(big.ShiftAt(p).Latitude, little.ShiftAt(p).Latitude);
    EXPECT_EQ(big.ShiftAt(p).Longitude, little.ShiftAt(p).Longitude);
    // The shifts in minutes are floats rounded a sixtieth of the size: 1e-7".
    EXPECT_NEAR(static_cast<double>(inMinutesGrid.ShiftAt(p).Latitude),
                static_cast<double>(little.ShiftAt(p).Latitude), 1e-6);
    EXPECT_NEAR(static_cast<double>(inMinutesGrid.ShiftAt(p).Longitude),
                static_cast<double>(little.ShiftAt(p).Longitude), 1e-6);
  }
}

TEST(Ntv2Grid, RefusesAPointOutsideEverySubGrid) {
  InitFloatEnvironment();
  const TNtv2Grid grid(Ntv2Bytes(ParentAndChild()));
  const TLatitudeLongitude outside[] = {
      {-30.000001L, 135}, {-19.5L, 135}, {-25, 129.9L}, {-25, 140.0001L}, {25, -135}};
  for (const TLatitudeLongitude& p : outside) {
    EXPECT_THROW(grid.Forward(p), EOutsideGrid) << p.Latitude << " " << p.Longitude;
    EXPECT_THROW(grid.Reverse(p), EOutsideGrid) << p.Latitude << " " << p.Longitude;
  }
  try {
    grid.Forward({-35.5L, 135.25L});
    ADD_FAILURE() << "shifted a point outside the grid";
  } catch (const EConvertError& e) {
    EXPECT_STREQ(
        e.what(),
        "latitude -35.500000000 longitude 135.250000000 lies outside every sub-grid of the grid file");
  }
  EXPECT_THROW(grid.Forward({NAN, 135}), EConvertError);
  // A point inside whose reverse would start outside: 30°S plus less than its
  // shift. The message quotes the point given, not the iterate outside.
  try {
    grid.Reverse({-30 + 1e-5L, 135});
    ADD_FAILURE() << "reversed a point whose reverse leaves the grid";
  } catch (const EOutsideGrid& e) {
    EXPECT_STREQ(e.what(),
                 "the reverse grid shift of latitude -29.999990000 longitude 135.000000000 leaves every sub-grid "
                 "of the grid file");
  }
}

// Damaged files, each refused with the reason.
TEST(Ntv2Grid, RefusesDamagedFilesWithTheirReasons) {
  InitFloatEnvironment();
  const std::vector<TTestSubGrid> grids = ParentAndChild();
  const std::string good = Ntv2Bytes(grids);
  const std::size_t childHeader = 176 + 176 + grids[0].Shifts.size() / 2 * 16;
  const auto patched = [&](std::size_t offset, const std::string& bytes) {
    std::string s = good;
    s.replace(offset, bytes.size(), bytes);
    return s;
  };
  const auto int32 = [](std::int32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
  const auto float64 = [](double v) { return std::string(reinterpret_cast<const char*>(&v), 8); };
  std::vector<TTestSubGrid> orphan = grids, outside = grids, twins = grids, nan = grids, far = grids,
                            farWest = grids, accuracy = grids;
  far[0].Shifts[0] = 1e6f;          // 278 degrees north
  farWest[1].Shifts[9] = -36001.0f;  // just beyond 10 degrees
  TTestOverview inDegrees;
  inDegrees.Type = "DEGREES";
  std::vector<TTestSubGrid> degrees = grids;
  for (TTestSubGrid& g : degrees) {
    for (double* v : {&g.South, &g.North, &g.East, &g.West, &g.LatitudeStep, &g.LongitudeStep}) *v /= 3600;
    for (float& f : g.Shifts) f = 0;
  }
  degrees[0].Shifts[2] = 10.5f;  // degrees
  std::vector<TTestSubGrid> polar = grids;
  polar[0].North = 352800, polar[0].South = 316800, polar[1].Parent = "NONE";
  polar[0].Shifts = test::RippledShifts(polar[0], 0);
  orphan[1].Parent = "NOBODY";
  outside[1].North = -70200;
  outside[1].Shifts = test::RippledShifts(outside[1], 0);
  twins[1].Name = "PARENT";
  nan[1].Shifts[5] = NAN;
  TTestOverview noEnd;
  noEnd.EndRecord = false;
  TTestOverview inRadians;
  inRadians.Type = "RADIANS";
  const struct {
    const char* Damage;
    std::string Bytes;
    std::string Message;
  } cases[] = {
      {"empty", "", "NTv2 file truncated: the overview needs 176 bytes, the file has 0"},
      {"cut in the overview", good.substr(0, 100),
       "NTv2 file truncated: the overview needs 176 bytes, the file has 100"},
      {"cut in a header", good.substr(0, childHeader + 40),
       "NTv2 file truncated: sub-grid 2 of 2 has no whole header (the file ends at byte " +
           std::to_string(childHeader + 40) + ")"},
      {"cut in the nodes", good.substr(0, good.size() - 100),
       "NTv2 file truncated: sub-grid 2 of 2 needs 4624 bytes of nodes from byte " +
           std::to_string(childHeader + 176) + ", the file ends at byte " +
           std::to_string(good.size() - 100)},
      {"not NTv2", patched(0, "NUM_ORE "), "NTv2 file has a wrong header: it does not begin with NUM_OREC"},
      {"NUM_OREC", patched(8, int32(12)), "NTv2 file has a wrong header: NUM_OREC is not 11"},
      {"NUM_SREC", patched(24, int32(10)), "NTv2 file has a wrong header: NUM_SREC is not 11"},
      {"a record's name", patched(112, "MAJOR_X "),
       "NTv2 file has a wrong header: record 8 of the overview is not MAJOR_F"},
      {"a sub-grid's record", patched(176 + 64, "N_LAT   "),
       "NTv2 file has a wrong header: record 5 of sub-grid 1 is not S_LAT"},
      {"GS_TYPE", Ntv2Bytes(grids, inRadians),
       "NTv2 file has a wrong header: GS_TYPE is not SECONDS, MINUTES or DEGREES"},
      {"NUM_FILE 0", patched(40, int32(0)), "NTv2 file has a wrong header: NUM_FILE is 0, not 1 or more"},
      {"NUM_FILE short", patched(40, int32(1)),
       "NTv2 file counts do not match: 4816 bytes after the last of NUM_FILE 1 sub-grids are not the END "
       "record"},
      {"NUM_FILE long", patched(40, int32(3)),
       "NTv2 file truncated: sub-grid 3 of 3 has no whole header (the file ends at byte " +
           std::to_string(good.size()) + ")"},
      {"GS_COUNT", patched(176 + 168, int32(440)),
       "NTv2 file counts do not match: sub-grid 1 has GS_COUNT 440, its extent and increments 21 rows of 21 "
       "columns (441 nodes)"},
      {"extent", patched(176 + 88, float64(-72100)),
       "NTv2 file counts do not match: sub-grid 1's latitude extent is not a whole number of LAT_INC"},
      {"empty extent", patched(176 + 72, float64(-72000)),
       "NTv2 file has a wrong header: sub-grid 1's extent is empty"},
      {"step", patched(176 + 152, float64(0)),
       "NTv2 file has a wrong header: sub-grid 1's LAT_INC and LONG_INC are not both positive"},
      {"orphan", Ntv2Bytes(orphan),
       "NTv2 file has a wrong header: sub-grid 2's PARENT names no sub-grid before it"},
      {"child outside", Ntv2Bytes(outside),
       "NTv2 file has a wrong header: sub-grid 2 extends beyond its parent, sub-grid 1"},
      {"twins", Ntv2Bytes(twins), "NTv2 file has a wrong header: sub-grid 2 has the SUB_NAME of sub-grid 1"},
      {"a node", Ntv2Bytes(nan), "NTv2 file has a bad node: node 3 of sub-grid 2 is not a finite number"},
      {"a shift of 1e6 seconds", Ntv2Bytes(far),
       "NTv2 file has a bad node: node 1 of sub-grid 1 shifts by more than 10 degrees"},
      {"a shift beyond 36000 seconds", Ntv2Bytes(farWest),
       "NTv2 file has a bad node: node 5 of sub-grid 2 shifts by more than 10 degrees"},
      {"a shift beyond 10 degrees", Ntv2Bytes(degrees, inDegrees),
       "NTv2 file has a bad node: node 2 of sub-grid 1 shifts by more than 10 degrees"},
      {"beyond the pole", Ntv2Bytes(polar), "NTv2 file has a wrong header: sub-grid 1's extent lies beyond a pole"},
      {"trailing bytes", good + "more",
       "NTv2 file counts do not match: 20 bytes after the last of NUM_FILE 2 sub-grids are not the END "
       "record"},
  };
  for (const auto& c : cases) {
    try {
      TNtv2Grid grid(c.Bytes);
      ADD_FAILURE() << "accepted a file with its " << c.Damage << " damaged";
    } catch (const EGridFileError& e) {
      EXPECT_EQ(std::string(e.what()), c.Message) << c.Damage;
    }
  }
  EXPECT_NO_THROW(TNtv2Grid(Ntv2Bytes(grids, noEnd)));
  try {
    TNtv2Grid::ReadFile("/nonexistent/grid.gsb");
    ADD_FAILURE() << "read a file that is not there";
  } catch (const EGridFileError& e) {
    EXPECT_STREQ(e.what(), "NTv2 file cannot be opened: No such file or directory");
  }
}

// A grid across 180° (170°E to 190°E, W_LONG -170° and E_LONG -190° positive
// west) takes each point in its own range of longitudes: -180 is 180, -175 is
// 185, as hgridshift takes them.
TEST(Ntv2Grid, LooksPointsUpInTheFilesOwnLongitudes) {
  InitFloatEnvironment();
  TTestSubGrid across{"ACROSS", "NONE", -162000, -126000, -684000, -612000, 1800, 1800, {}};
  across.Shifts = test::RippledShifts(across, 0);
  const TNtv2Grid grid(Ntv2Bytes({across}));
  const struct {
    TLatitudeLongitude Written, InRange;
  } cases[] = {
      {{-40, -180}, {-40, 180}}, {{-40, -175}, {-40, 185}}, {{-40, -170.1L}, {-40, 189.9L}},
      {{-40, 189.9L}, {-40, 189.9L}}, {{-40, 545}, {-40, 185}}, {{-36, -189}, {-36, 171}},
  };
  for (const auto& c : cases) {
    const TLatitudeLongitude a = grid.ShiftAt(c.Written), b = grid.ShiftAt(c.InRange);
    EXPECT_EQ(a.Latitude, b.Latitude) << c.Written.Longitude;
    EXPECT_EQ(a.Longitude, b.Longitude) << c.Written.Longitude;
    // The point keeps its own longitude, shifted.
    EXPECT_EQ(grid.Forward(c.Written).Longitude, c.Written.Longitude + a.Longitude / 3600);
    const TLatitudeLongitude back = grid.Reverse(grid.Forward(c.Written));
    EXPECT_NEAR(static_cast<double>(back.Longitude), static_cast<double>(c.Written.Longitude), 1e-12);
  }
  for (long double longitude : {-169.9L, 169.9L, 190.1L, 10.0L})
    EXPECT_THROW(grid.ShiftAt({-40, longitude}), EOutsideGrid) << longitude;
}

// A shift that would take a point beyond a pole is refused, on its own and as
// a datum chain's last step: the output is no latitude.
TEST(Ntv2Grid, RefusesAShiftBeyondAPole) {
  InitFloatEnvironment();
  TTestSubGrid north{"NORTH", "NONE", 288000, 324000, -504000, -468000, 3600, 3600, {}};
  for (int i = 0; i < north.Rows() * north.Columns(); ++i) north.Shifts.push_back(30000), north.Shifts.push_back(0);
  TTestSubGrid south = north;
  south.Name = "SOUTH";
  south.South = -324000, south.North = -288000;
  const std::string bytes = Ntv2Bytes({north, south});
  const TNtv2Grid grid(bytes);
  try {
    grid.Forward({89, 135});
    ADD_FAILURE() << "shifted a point beyond the pole";
  } catch (const EOutsideGrid& e) {
    EXPECT_STREQ(e.what(), "latitude 89.000000000 longitude 135.000000000 is shifted beyond a pole by the grid file");
  }
  // Back from near the south pole: an iterate beyond it, no point of any grid.
  EXPECT_THROW(grid.Reverse({-85, 135}), EOutsideGrid);
  EXPECT_NEAR(static_cast<double>(grid.Forward({81, 135}).Latitude), 81 + 30000 / 3600.0, 1e-12);
  TDatumChainOptions o;
  o.From = dmGDA94, o.To = dmGDA2020;
  o.ShiftGrid = std::make_shared<const TNtv2Grid>(bytes);
  const TDatumChain chain(o);
  EXPECT_THROW(chain.Convert({89, 135, 10}), EConvertError);
  o.From = dmGDA2020, o.To = dmGDA94;
  EXPECT_THROW(TDatumChain(o).Convert({-85, 135, 10}), EConvertError);
}

// Many sub-grids, each of one cell: the index finds each point's own, among
// 20,000 top-level sub-grids and among 20,000 within one parent.
TEST(Ntv2Grid, FindsPointsAmongManySubGrids) {
  InitFloatEnvironment();
  constexpr int kRows = 100, kColumns = 200;
  const auto oneCell = [](int row, int column, const std::string& parent, double size) {
    const double south = -36 * 3600.0 + row * size, east = -(112 * 3600.0 + (column + 1) * size);
    TTestSubGrid g{"G" + std::to_string(row * kColumns + column) + parent.substr(0, 1), parent, south,
                   south + size, east, east + size, size, size, {}};
    const float shift = static_cast<float>((row * kColumns + column) % 9973) * 1e-4f;
    for (int node = 0; node < 4; ++node) g.Shifts.push_back(shift), g.Shifts.push_back(-shift);
    return g;
  };
  std::vector<TTestSubGrid> roots, within;
  TTestSubGrid parent{"PARENT", "NONE", -36 * 3600.0, -36 * 3600.0 + kRows * 60, -(112 * 3600.0 + kColumns * 60),
                      -112 * 3600.0, 60 * kRows / 4.0, 60 * kColumns / 4.0, {}};
  parent.Shifts.assign(2 * parent.Rows() * parent.Columns(), 5.0f);
  within.push_back(parent);
  for (int row = 0; row < kRows; ++row)
    for (int column = 0; column < kColumns; ++column) {
      roots.push_back(oneCell(row, column, "NONE", 60));
      within.push_back(oneCell(row, column, "PARENT", 60));
    }
  for (const std::vector<TTestSubGrid>* grids : {&roots, &within}) {
    const TNtv2Grid grid(Ntv2Bytes(*grids));
    ASSERT_EQ(grid.SubGridCount(), grids->size());
    std::mt19937_64 random(11);
    std::uniform_real_distribution<double> inCell(0.01, 0.99);
    for (int row = 0; row < kRows; ++row)
      for (int column = 0; column < kColumns; ++column) {
        const TLatitudeLongitude p{-36 + (row + inCell(random)) / 60, 112 + (column + inCell(random)) / 60};
        const float expected = static_cast<float>((row * kColumns + column) % 9973) * 1e-4f;
        const TLatitudeLongitude shift = grid.ShiftAt(p);
        ASSERT_NEAR(static_cast<double>(shift.Latitude), expected, 1e-12) << row << " " << column;
        ASSERT_NEAR(static_cast<double>(shift.Longitude), expected, 1e-12) << row << " " << column;
      }
  }
  // Sub-grids heaped on one another beyond any index's reach are refused.
  std::vector<TTestSubGrid> heaped;
  for (int i = 0; i < 2000; ++i) {
    TTestSubGrid g = oneCell(0, 0, "NONE", 60);
    g.Name = "H" + std::to_string(i);
    g.East = -112 * 3600.0 - 60 - i, g.West = -112 * 3600.0 + 7200 - i;
    g.LongitudeStep = 7260;
    heaped.push_back(g);
  }
  try {
    TNtv2Grid grid(Ntv2Bytes(heaped));
    ADD_FAILURE() << "indexed sub-grids heaped on one another";
  } catch (const EGridFileError& e) {
    EXPECT_STREQ(e.what(),
                 "NTv2 file has a wrong header: its top-level sub-grids overlap one another too much to be indexed");
  }
}

// What a file's counts claim is checked against its length and a bound before
// its nodes are read: a source of a terabyte is read for its headers alone.
TEST(Ntv2Grid, ReadsOnlyWhatItsCountsAllow) {
  InitFloatEnvironment();
  class TCountingSource : public grid::TByteSource {
  public:
    explicit TCountingSource(std::string head, std::uint64_t size) : head_(std::move(head)), size_(size) {}
    std::uint64_t Size() const override { return size_; }
    void Read(std::uint64_t offset, std::size_t size, void* to) const override {
      read_ += size;
      std::memset(to, 0, size);
      if (offset < head_.size())
        std::memcpy(to, head_.data() + offset, std::min<std::uint64_t>(size, head_.size() - offset));
    }
    std::uint64_t BytesRead() const { return read_; }

  private:
    std::string head_;
    std::uint64_t size_;
    mutable std::uint64_t read_ = 0;
  };
  // One sub-grid of 46340 by 46340 nodes (2^31 nearly): 34 GB of nodes.
  TTestSubGrid huge{"HUGE", "NONE", 0, 46339, 0, 46339, 1, 1, {}};
  std::string head = Ntv2Bytes({huge});
  const auto int32 = [](std::int32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
  head.replace(176 + 168, 4, int32(46340 * 46340));
  head.resize(352);
  const TCountingSource terabyte(head, std::uint64_t{1} << 40), short_(head, 352 + 1000);
  const struct {
    const TCountingSource* Source;
    const char* Message;
  } cases[] = {
      {&terabyte, "NTv2 file is too large: its sub-grids up to sub-grid 1 hold more than 134217728 values"},
      {&short_, "NTv2 file truncated: sub-grid 1 of 1 needs 34358329600 bytes of nodes from byte 352, the file "
                "ends at byte 1352"},
  };
  for (const auto& c : cases) {
    try {
      grid::ReadNtv2(*c.Source);
      ADD_FAILURE() << "read " << c.Message;
    } catch (const EGridFileError& e) {
      EXPECT_STREQ(e.what(), c.Message);
    }
    EXPECT_LE(c.Source->BytesRead(), 352u);
  }
}

}  // namespace
}  // namespace kestrane
