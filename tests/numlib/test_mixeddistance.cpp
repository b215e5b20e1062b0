/*
 * Checks the mixed distance, which groups the columns of a matrix by their type texts, finds one
 * distance per type and averages them weighted by column count. The tests send a small matrix
 * through a helper that passes the error code and the chosen positions by reference, so both can
 * be read back after the call. Positions come from a chooser, default to 0 without one, or are the
 * caller's own under reuse. Later tests cover types that fail or are not counted, and the lists of
 * choices.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "linalgtesting.h"
#include "numlib/distances.h"

using namespace lumo;
using namespace lumo::test;

namespace test_mixeddistance {

// Three numeric and two binary columns.
TarrayDD mixeddata() { return matrix({{1, 5, 3, 1, 1}, {2, 5, 9, 0, 1}, {4, 5, 6, 1, 0}}); }
const std::vector<std::string> mixedtypes = {"-", "-", "-", "Binary", "Binary"};

struct positions {
  std::int32_t cont = 0, ord = 0, nom = 0, bin = 0;
};

TarrayDD mixed(const TarrayDD& data, const std::vector<std::string>& types, std::int32_t& err, bool reuse,
               positions& p, bool similarity = false) {
  TarrayDD d;
  auto f = similarity ? mixedsim : mixeddist;
  // Slot 0 of these one-based arrays is not data, so the counts are one less than the lengths: 3
  // rows and 5 columns for mixeddata.
  f(data, d, int(data.length()) - 1, int(data.width()) - 1, types, err, reuse, p.cont, p.ord, p.nom, p.bin,
    nullptr);
  return d;
}

// Installs a chooser for one test and clears it in the destructor, so that later tests start
// without one even if this test returns early.
struct chooserscope {
  explicit chooserscope(mixedchooser c) { setmixedchooser(std::move(c)); }
  ~chooserscope() { setmixedchooser(nullptr); }
};

// The counts stand in the order numeric, ordinal, nominal, binary. Lower-case "ordinal", "String"
// and "Group" add to none of them.
TEST(mixeddist, countsexacttypetexts) {
  EXPECT_EQ(
      countmixedtypes({"-", "Ordinal", "ordinal", "Nominal", "Binary", "Binary", "String", "Group", ""}),
      (mixedcounts{1, 1, 1, 2}));
}

// Gower on the numeric columns and Jaccard on the binary ones, weighted 3 : 2 (by hand).
TEST(mixeddist, withoutchooserfirstindexofeachtype) {
  std::int32_t err = 0;
  // Starting from 5 shows that the call itself sets the positions to 0.
  positions p{5, 5, 5, 5};
  TarrayDD d = mixed(mixeddata(), mixedtypes, err, false, p);
  EXPECT_EQ(err, 0);
  // Gower is (1/3 + 0 + 6/6) / 3 = 4/9 and Jaccard 1/2, so (3 * 4/9 + 2 * 1/2) / 5 = 0.4667. The
  // constant second column adds nothing but still counts in the weight.
  EXPECT_NEAR(d[1][2], 0.4666666667, 1e-9);
  EXPECT_NEAR(d[1][3], 0.5, 1e-9);
  EXPECT_NEAR(d[2][3], 0.6333333333, 1e-9);
  EXPECT_EQ(d[2][2], 0);
  EXPECT_EQ(p.cont + p.ord + p.nom + p.bin, 0);  // zeroed and not chosen
}

TEST(mixeddist, reuseusesthepositionsgiven) {
  std::int32_t err = 0;
  positions p;
  p.bin = 1;  // Dice
  TarrayDD d = mixed(mixeddata(), mixedtypes, err, true, p);
  // Dice gives 1/3 where Jaccard gave 1/2: (4/3 + 2/3) / 5 = 0.4. Rows 2 and 3 share no binary 1,
  // so both measures are 1 there and that value stays the same.
  EXPECT_NEAR(d[1][2], 0.4, 1e-9);
  EXPECT_NEAR(d[1][3], 0.4333333333, 1e-9);
  EXPECT_NEAR(d[2][3], 0.6333333333, 1e-9);
  EXPECT_EQ(p.bin, 1);
  // mixedsim is 1 - d.
  TarrayDD s = mixed(mixeddata(), mixedtypes, err, true, p, true);
  EXPECT_NEAR(s[1][2], 0.6, 1e-9);
  EXPECT_NEAR(s[1][1], 1, 1e-12);
  EXPECT_EQ(err, 0);
}

TEST(mixeddist, chooserseesownerandcountsandsetsthepresenttypes) {
  int window = 0;
  void* seen = nullptr;
  mixedcounts seencounts{};
  chooserscope scope([&](void* owner, const mixedcounts& counts, std::array<std::int32_t, 4>& chosen) {
    seen = owner;
    seencounts = counts;
    EXPECT_EQ(chosen, (std::array<std::int32_t, 4>{0, 0, 0, 0}));
    chosen = {2, 3, 1, 1};  // Bray-Curtis for the numeric columns, Dice for the binary ones
  });
  TarrayDD d;
  std::int32_t err = 0;
  positions p;
  mixeddist(mixeddata(), d, 3, 5, mixedtypes, err, false, p.cont, p.ord, p.nom, p.bin, &window);
  EXPECT_EQ(seen, &window);
  EXPECT_EQ(seencounts, (mixedcounts{3, 0, 0, 2}));
  // Absent types keep position 0.
  EXPECT_EQ(p.cont, 2);
  EXPECT_EQ(p.ord, 0);
  EXPECT_EQ(p.nom, 0);
  EXPECT_EQ(p.bin, 1);
  // Bray-Curtis of rows 1 and 2 over the numeric columns is 0.28; Dice over the binary ones 1/3.
  EXPECT_NEAR(d[1][2], (3 * 0.28 + 2.0 / 3) / 5, 1e-12);

  // reuse asks nothing.
  seen = nullptr;
  mixeddist(mixeddata(), d, 3, 5, mixedtypes, err, true, p.cont, p.ord, p.nom, p.bin, &window);
  EXPECT_EQ(seen, nullptr);
  EXPECT_EQ(err, 0);
}

TEST(mixeddist, notypecountedgivestoomanyunknowns) {
  messagerecorder messages;
  std::int32_t err = 0;
  positions p;
  mixed(mixeddata(), {"ordinal", "ordinal", "ordinal", "ordinal", "ordinal"}, err, false, p);
  EXPECT_EQ(err, 1);
  EXPECT_EQ(messages.texts, std::vector<std::string>{"Matrix contains too many unknowns"});
  // The similarity form converts nothing then.
  err = 0;
  messages.texts.clear();
  TarrayDD s = mixed(mixeddata(), {"String"}, err, false, p, true);
  EXPECT_EQ(err, 1);
  // Turning a zero entry into 1 - d would give 1 here.
  EXPECT_EQ(s[1][2], 0);
  EXPECT_EQ(messages.texts.size(), 1u);
}

TEST(mixeddist, failingtypedropsoutsilently) {
  // The nominal column holds a code that is no nucleotide, which Tajima-Nei refuses.
  TarrayDD data = matrix({{1, 5, 1}, {2, 5, 7}, {4, 5, 2}});
  const std::vector<std::string> types = {"-", "-", "Nominal"};
  messagerecorder messages;
  std::int32_t err = 0;
  positions p;
  p.nom = 3;
  TarrayDD d = mixed(data, types, err, true, p);
  EXPECT_EQ(err, 0);
  EXPECT_TRUE(messages.texts.empty());
  TarrayDD gower;
  gowerdist(matrix({{1, 5}, {2, 5}, {4, 5}}), gower, 3, 2, err, false);
  // With the nominal column out, the weights are those of the two numeric columns alone, so the
  // result is their Gower distance and not 2/3 of it.
  EXPECT_DOUBLE_EQ(d[1][2], gower[1][2]);
  EXPECT_DOUBLE_EQ(d[2][3], gower[2][3]);

  // Every type failing leaves nothing to average.
  d = mixed(data, {"Nominal", "Nominal", "Nominal"}, err, true, p);
  EXPECT_EQ(err, 1);
  EXPECT_EQ(messages.texts, std::vector<std::string>{"Matrix contains too many unknowns"});
}

TEST(mixeddist, jukescantormessagestillshown) {
  // ACGT against AGTC: p = 0.75.
  TarrayDD data = matrix({{2, 1, 3, 4, 2}, {2, 1, 4, 2, 3}});
  messagerecorder messages;
  std::int32_t err = 0;
  positions p;
  p.nom = 1;
  TarrayDD d = mixed(data, {"-", "Nominal", "Nominal", "Nominal", "Nominal"}, err, true, p);
  EXPECT_EQ(err, 0);
  // Three of the four nominal columns differ. The message is shown, yet err stays 0 because the
  // numeric column still yields a distance.
  EXPECT_EQ(messages.texts, std::vector<std::string>{"Undefined Jukes-Cantor distance (p>0.75)"});
  EXPECT_EQ(d[1][2], 0);  // Gower of the one numeric column with zero range
}

TEST(mixeddist, choicelistsmatchthedialog) {
  // The sizes catch an added or dropped entry, the spot checks a reordering that moves one of the
  // entries named here.
  EXPECT_EQ(mixedchoices(mixednumeric).size(), 18u);
  EXPECT_EQ(mixedchoices(mixednumeric)[7].routine, rhodist);
  EXPECT_EQ(mixedchoices(mixedordinal).size(), 5u);
  EXPECT_EQ(std::string(mixedchoices(mixedordinal)[3].label), "Hamming");
  EXPECT_EQ(mixedchoices(mixedordinal)[3].routine, hammingdist);
  EXPECT_EQ(mixedchoices(mixednominal).size(), 4u);
  EXPECT_EQ(mixedchoices(mixedbinary).size(), 7u);
  EXPECT_EQ(mixedchoices(mixedbinary)[5].routine, raupcrickdist);
}

}  // namespace test_mixeddistance
