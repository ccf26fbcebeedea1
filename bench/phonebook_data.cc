// Generates the benchmark's names, numbers and visiting orders.
#include "bench/phonebook_data.h"

#include <algorithm>
#include <array>
#include <numeric>
#include <random>
#include <unordered_set>

namespace bench {
namespace {

using Rng = std::mt19937_64;

// Given names and family-name parts; the parts combine into many family names
// that share prefixes, as real phone books do. Some are not ASCII.
constexpr std::array kGiven = {
    "Anna",   "Anne",    "Annika", "Ben",     "Bernd",  "Björn",  "Carla",  "Carl",   "Chloé",
    "Dana",   "Daniel",  "Dörte",  "Emil",    "Emma",   "Érica",  "Frank",  "Frida",  "Gustav",
    "Hanna",  "Hans",    "Ida",    "Ingrid",  "Jan",    "Jana",   "José",   "Jürgen", "Karl",
    "Katrin", "Lars",    "Lea",    "Łukasz",  "Maria",  "Marie",  "Marek",  "Nina",   "Noah",
    "Ole",    "Olga",    "Paul",   "Pia",     "Quinn",  "Rafael", "Renée",  "Sara",   "Søren",
    "Tom",    "Tomás",   "Ulla",   "Vera",    "Wei",    "Xaver",  "Yusuf",  "Zoë",    "adam",
    "eva",    "mia",     "Jean-Luc", "Mary Ann", "Ahmed", "Aiko"};
// The heads combine with the tails below: 36 heads times 24 tails give 864 pairs, so long runs of
// names share a prefix such as "Schmid" and differ late in the key.
constexpr std::array kFamilyHead = {
    "Bauer", "Becker", "Berg",  "Brandt", "Schmid", "Schmidt", "Schu",  "Mac",    "Mc",
    "O'",    "van ",   "von ",  "de la ", "Fern",   "Gonz",    "Kowal", "Nowak",  "Ló",
    "Øst",   "Åber",   "Müll",  "Sch",    "Stein",  "Wagn",    "Weiß",  "Zimmer", "Dvoř",
    "Ngu",   "Kim",    "Lind",  "Hof",    "Krü",    "Petr",    "Rossi", "Sato",   "Yama"};
// The empty tail lets a head stand alone, so "Bauer" occurs beside "Bauermann".
constexpr std::array kFamilyTail = {"",    "er",   "mann", "son", "sen",  "ski",  "ová", "ez",
                                    "ard", "ini",  "ley",  "berg", "feld", "haus", "ić",  "ák",
                                    "ström", "gaard", "moto", "yen", "ton", "ius", "ő",  "ke"};
constexpr int kInitials = 26;
constexpr int kNoInitialChance = 3;  // one in this many names has no middle initial

// Numbers: a prefix and a run of digits.
constexpr std::array kNumberPrefix = {"+49 30 ", "+49 171 ", "030-", "0171/", "+44 20 ",
                                      "+33 1 ",  "(0221) ", "",     "+1 212 ", "089 "};
constexpr int kMinDigits = 5;
constexpr int kMaxDigits = 9;
// Added to the digits a number already has: a 7-digit run becomes 11.
constexpr int kGrowDigits = 4;  // a longer number in the edit workload

// The bounds of the distribution are inclusive, hence size - 1. The list must not be empty, or
// that subtraction would wrap round to a huge index.
template <typename List>
const char* pick(const List& list, Rng& rng) {
  return list[std::uniform_int_distribution<std::size_t>(0, list.size() - 1)(rng)];
}

// Each draw advances the shared generator, so adding, dropping or reordering draws changes this
// name and all data generated after it. A result looks like "Anna B. Bauermann", or "Anna
// Bauermann" for the one in three without an initial.
std::string make_name(Rng& rng) {
  std::string name = pick(kGiven, rng);
  name += ' ';
  if (std::uniform_int_distribution<int>(0, kNoInitialChance - 1)(rng) != 0) {
    name += static_cast<char>('A' + std::uniform_int_distribution<int>(0, kInitials - 1)(rng));
    name += ". ";
  }
  name += pick(kFamilyHead, rng);
  name += pick(kFamilyTail, rng);
  return name;
}

void append_digits(std::string& s, int count, Rng& rng) {
  std::uniform_int_distribution<int> digit(0, 9);
  for (int i = 0; i < count; ++i) s += static_cast<char>('0' + digit(rng));
}

std::string make_number(Rng& rng) {
  std::string number = pick(kNumberPrefix, rng);
  append_digits(number, std::uniform_int_distribution<int>(kMinDigits, kMaxDigits)(rng), rng);
  return number;
}

// The same length with other digits, or longer.
std::string edited_number(const std::string& old, bool grow, Rng& rng) {
  std::string number = old;
  for (char& c : number) {
    if (c >= '0' && c <= '9') c = static_cast<char>('0' + (c - '0' + 7) % 10);
  }
  if (grow) append_digits(number, kGrowDigits, rng);
  return number;
}

// Draws until n distinct names exist. A repeated "X" becomes "X (2)", then "X (2) (3)"; if that is
// taken too, k is 4 and fresh names are drawn without a suffix until one is new. The lists give at
// most 60 * 864 * 27 = 1,399,680 plain names, so n must stay within what those and their two
// suffixed forms can supply, or the loop has no end.
std::vector<std::string> unique_names(std::size_t n, Rng& rng) {
  std::vector<std::string> names;
  names.reserve(n);
  std::unordered_set<std::string> seen;
  seen.reserve(n * 2);
  while (names.size() < n) {
    std::string name = make_name(rng);
    // Collisions get a distinguishing suffix, as users write "(work)".
    for (int k = 2; seen.contains(name); ++k) {
      if (k > 3) name = make_name(rng);
      else name += " (" + std::to_string(k) + ")";
    }
    // The set takes its copy before the string is moved into the result.
    seen.insert(name);
    names.push_back(std::move(name));
  }
  return names;
}

// A permutation of 0 to n - 1: each index comes exactly once, so a workload that follows it
// touches each record once.
std::vector<std::size_t> shuffled_indices(std::size_t n, Rng& rng) {
  std::vector<std::size_t> order(n);
  std::iota(order.begin(), order.end(), 0);
  std::shuffle(order.begin(), order.end(), rng);
  return order;
}

// Counts over key ranks, to find the position a name holds among those not
// deleted yet.
class RankCounter {
 public:
  // A Fenwick tree: slot i holds the sum of a block of ranks ending at i, as long as the lowest
  // set bit of i. Ranks count from 1 and slot 0 stays unused, hence n + 1 slots. All ranks start
  // as present.
  explicit RankCounter(std::size_t n) : tree_(n + 1, 0) {
    for (std::size_t i = 1; i <= n; ++i) add(i, 1);
  }
  // Adds the lowest set bit to reach the next block that covers the rank: with n = 8, rank 5
  // updates slots 5, 6 and 8. Rank 0 has no set bit and would not advance, so callers pass 1 or
  // more.
  void add(std::size_t rank, int delta) {
    for (; rank < tree_.size(); rank += rank & (~rank + 1)) tree_[rank] += delta;
  }
  // Strips the lowest set bit to sum adjoining blocks: rank 7 reads slots 7, 6 and 4. Both walks
  // take logarithmic time, which keeps planning a million deletes quick.
  std::int64_t prefix(std::size_t rank) const {
    std::int64_t sum = 0;
    for (; rank > 0; rank -= rank & (~rank + 1)) sum += tree_[rank];
    return sum;
  }

 private:
  std::vector<std::int64_t> tree_;
};

// Edits address a record by its place in key order, while numbers are stored in the order of
// adding, so the indices are sorted by name to link the two. Names are unique, so this order
// agrees with book.sorted.
void plan_edits(PhoneBook& book, Rng& rng) {
  const std::size_t n = book.names.size();
  std::vector<std::size_t> rank_of(n);  // index in `sorted` -> index in `names`
  {
    std::vector<std::size_t> by_key(n);
    std::iota(by_key.begin(), by_key.end(), 0);
    std::sort(by_key.begin(), by_key.end(),
              [&](std::size_t a, std::size_t b) { return book.names[a] < book.names[b]; });
    rank_of = by_key;
  }
  for (std::size_t position0 : shuffled_indices(n, rng)) {
    // The count before the push decides: the first edit keeps the length, the second grows, and so
    // on in turn.
    const bool grow = book.edit_positions.size() % 2 == 1;
    book.edit_positions.push_back(static_cast<std::int64_t>(position0) + 1);
    book.edit_numbers.push_back(edited_number(book.numbers[rank_of[position0]], grow, rng));
  }
}

// A delete shifts later records down, so each position is worked out for the moment of its delete.
// With A, B, C deleted in the order A, C, B the positions are 1, 2, 1.
void plan_deletes(PhoneBook& book, Rng& rng) {
  const std::size_t n = book.sorted.size();
  RankCounter alive(n);
  for (std::size_t rank0 : shuffled_indices(n, rng)) {
    book.delete_names.push_back(book.sorted[rank0]);
    // Asked before the name is taken out, so that the count includes the name itself and starts at
    // 1.
    book.delete_positions.push_back(alive.prefix(rank0 + 1));
    alive.add(rank0 + 1, -1);
  }
}

}  // namespace

// The same seed repeats the same book with the same standard library; its distributions and
// shuffle may differ in another. The steps share one generator and build on each other: plan_edits
// needs names and numbers, plan_deletes needs sorted.
PhoneBook make_phone_book(std::size_t n, std::uint64_t seed) {
  Rng rng(seed);
  PhoneBook book;
  book.names = unique_names(n, rng);
  book.numbers.reserve(n);
  for (std::size_t i = 0; i < n; ++i) book.numbers.push_back(make_number(rng));
  book.sorted = book.names;
  std::sort(book.sorted.begin(), book.sorted.end());
  book.lookup_order = shuffled_indices(n, rng);
  plan_edits(book, rng);
  plan_deletes(book, rng);
  return book;
}

}  // namespace bench
