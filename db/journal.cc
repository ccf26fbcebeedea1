// The rollback journal: its file format, writing it, and putting a database
// file back from it.
//
// Format, every number little-endian:
//   header   8 bytes  kJournalMagic
//            4 bytes  kind: kUndo or kCreation
//            4 bytes  the database file's length before the operation
//            4 bytes  the number of ranges that follow
//            4 bytes  the journal's length in bytes, checksum included
//   ranges   each: 4 bytes offset, 4 bytes length, then that many original bytes
//   trailer  8 bytes  checksum of everything between the magic and it
// The magic is stored last: until it is there, and whenever the checksum does
// not match, the journal was cut short by a kill while it was being made,
// before anything of its operation reached the database file.
#include "db/journal.h"

#include <algorithm>
#include <cstring>

#include "db/coding.h"

namespace db::file {
namespace {

constexpr std::size_t kMagicSize = 8;
constexpr std::uint8_t kJournalMagic[kMagicSize] = {'q', 'u', 'i', 'b', 'o', 'j', 'n', 'l'};
constexpr const char* kJournalSuffix = "-journal";

constexpr std::uint32_t kUndo = 1;      // ranges to write back, and a length to cut the file to
constexpr std::uint32_t kCreation = 2;  // the database file did not exist: remove it

// A new file is undone whole until the creation and the operation after it
// have been written.
constexpr int kCreationUnitOperations = 2;

constexpr std::size_t kKindField = 8;
constexpr std::size_t kOriginalLengthField = 12;
constexpr std::size_t kRangeCountField = 16;
constexpr std::size_t kJournalLengthField = 20;
constexpr std::size_t kHeaderSize = 24;
constexpr std::size_t kRangeHeaderSize = 8;
constexpr std::size_t kChecksumSize = 8;
// The journal file's first length; it doubles when a journal needs more.
constexpr std::size_t kInitialJournalBytes = 64 * 1024;

// Running sums over 8-byte words in four lanes: each word's place counts, as
// in Fletcher's checksum, and the lanes do not wait on each other, so that a
// journal of many pages is summed at close to the speed of copying it.
struct LaneSums {
  static constexpr std::size_t kBlock = 32;
  std::uint64_t sum0 = 0x9E3779B97F4A7C15, sum1 = 0xC2B2AE3D27D4EB4F;
  std::uint64_t sum2 = 0x165667B19E3779F9, sum3 = 0x27D4EB2F165667C5;
  std::uint64_t weighted0 = 0, weighted1 = 0, weighted2 = 0, weighted3 = 0;

  void add(const std::uint8_t* block) {
    sum0 += decode_u64(block), weighted0 += sum0;
    sum1 += decode_u64(block + 8), weighted1 += sum1;
    sum2 += decode_u64(block + 16), weighted2 += sum2;
    sum3 += decode_u64(block + 24), weighted3 += sum3;
  }
};

std::uint64_t checksum(const std::uint8_t* bytes, std::size_t n) {
  LaneSums sums;
  std::size_t at = 0;
  for (; n - at >= LaneSums::kBlock; at += LaneSums::kBlock) sums.add(bytes + at);
  std::uint8_t tail[LaneSums::kBlock] = {};
  std::memcpy(tail, bytes + at, n - at);
  sums.add(tail);

  constexpr std::uint64_t kPrime = 0x100000001B3;
  std::uint64_t h = n;
  for (const std::uint64_t part : {sums.sum0, sums.weighted0, sums.sum1, sums.weighted1, sums.sum2,
                                   sums.weighted2, sums.sum3, sums.weighted3}) {
    h = (h ^ part) * kPrime;
  }
  return h ^ (h >> 29);
}

// Calls put_back(offset, bytes, length) for each range; false when a range
// runs past the ranges' end or past original_length, or put_back fails.
template <typename PutBack>
bool for_each_range(const std::uint8_t* ranges, std::size_t size, std::uint32_t range_count,
                    std::uint32_t original_length, PutBack put_back) {
  std::size_t at = 0;
  for (std::uint32_t k = 0; k < range_count; ++k) {
    if (size - at < kRangeHeaderSize) return false;
    const std::uint32_t offset = decode_u32(ranges + at);
    const std::uint32_t length = decode_u32(ranges + at + 4);
    at += kRangeHeaderSize;
    if (size - at < length || static_cast<std::uint64_t>(offset) + length > original_length) {
      return false;
    }
    if (!put_back(offset, ranges + at, length)) return false;
    at += length;
  }
  return at == size;
}

bool write_back(RandomAccessFile& database, const std::uint8_t* ranges, std::size_t size,
                std::uint32_t range_count, std::uint32_t original_length) {
  return for_each_range(ranges, size, range_count, original_length,
                        [&](std::uint32_t offset, const std::uint8_t* bytes, std::uint32_t length) {
                          return database.WriteAt(offset, bytes, length);
                        }) &&
         database.Truncate(original_length);
}

// A journal read back from its file, when it is whole.
struct WholeJournal {
  std::uint32_t kind = 0;
  std::uint32_t original_length = 0;
  std::uint32_t range_count = 0;
  const std::uint8_t* ranges = nullptr;
  std::size_t ranges_size = 0;
};

bool parse(const std::vector<std::uint8_t>& bytes, WholeJournal& journal) {
  if (bytes.size() < kHeaderSize + kChecksumSize) return false;
  if (std::memcmp(bytes.data(), kJournalMagic, kMagicSize) != 0) return false;
  const std::size_t length = decode_u32(bytes.data() + kJournalLengthField);
  if (length < kHeaderSize + kChecksumSize || length > bytes.size()) return false;
  const std::size_t summed = length - kChecksumSize;
  const std::uint64_t stored = decode_u64(bytes.data() + summed);
  if (checksum(bytes.data() + kMagicSize, summed - kMagicSize) != stored) return false;
  journal.kind = decode_u32(bytes.data() + kKindField);
  journal.original_length = decode_u32(bytes.data() + kOriginalLengthField);
  journal.range_count = decode_u32(bytes.data() + kRangeCountField);
  journal.ranges = bytes.data() + kHeaderSize;
  journal.ranges_size = summed - kHeaderSize;
  if (journal.kind != kUndo && journal.kind != kCreation) return false;
  // Every range must lie inside the journal and inside the file it puts back.
  return for_each_range(journal.ranges, journal.ranges_size, journal.range_count,
                        journal.original_length,
                        [](std::uint32_t, const std::uint8_t*, std::uint32_t) { return true; });
}

// Reads the journal file as far as its header says it reaches; false when
// the system refuses.
bool read_journal(const std::string& path, std::vector<std::uint8_t>& bytes) {
  std::unique_ptr<RandomAccessFile> file = current_env()->Open(path, OpenMode::kRead);
  if (!file) return false;
  const std::int64_t size = file->Size();
  if (size < 0) return false;
  bytes.resize(kHeaderSize);
  const long got = file->ReadAt(0, bytes.data(), bytes.size());
  if (got < 0) return false;
  if (static_cast<std::size_t>(got) == kHeaderSize) {
    // Past the length the header gives lies the stale tail of an earlier,
    // longer journal.
    bytes.resize(static_cast<std::size_t>(
        std::min<std::int64_t>(decode_u32(bytes.data() + kJournalLengthField), size)));
  }
  const long read = file->ReadAt(0, bytes.data(), bytes.size());
  if (read < 0) return false;
  bytes.resize(static_cast<std::size_t>(read));
  return true;
}

// Puts the database file back as a whole journal says.
bool put_back(const std::string& database_path, const WholeJournal& journal) {
  Env* env = current_env();
  if (journal.kind == kCreation) return env->RemoveFile(database_path);
  if (!env->FileExists(database_path)) return true;  // nothing left to put back
  std::unique_ptr<RandomAccessFile> database = env->Open(database_path, OpenMode::kUpdate);
  if (!database) return false;
  const std::int64_t length = database->Size();
  if (length < 0) return false;
  // While an operation is written the file only grows: a shorter file is not
  // the one this journal was written for, and is left alone.
  if (length < journal.original_length) return true;
  return write_back(*database, journal.ranges, journal.ranges_size, journal.range_count,
                    journal.original_length);
}

}  // namespace

std::string journal_path(const std::string& database_path) {
  return database_path + kJournalSuffix;
}

Journal::Journal(std::string database_path)
    : database_path_(std::move(database_path)), owner_(::getpid()), used_(kHeaderSize) {}

bool Journal::make_file() {
  if (file_) return true;
  Env* env = current_env();
  // A journal file that a forked child's parent may still have mapped is
  // removed rather than cut short under it. One that cannot be removed makes
  // the creation fail, and so gives the reason.
  env->RemoveFile(path());
  error_ = env->CreateMapped(path(), &file_);
  if (error_ != 0) return false;
  error_ = file_->Grow(kInitialJournalBytes);
  if (error_ == 0) return true;
  file_.reset();
  env->RemoveFile(path());
  return false;
}

void Journal::release() {
  if (!owned_here() || !file_ || state_ != State::kClear) return;
  file_.reset();
  current_env()->RemoveFile(path());
}

bool Journal::reserve(std::size_t n) {
  if (!make_file()) return false;
  const std::size_t needed = used_ + n;
  if (needed <= file_->size()) return true;
  error_ = file_->Grow(std::max(needed, 2 * file_->size()));
  return error_ == 0;
}

void Journal::append(const std::uint8_t* bytes, std::size_t n) {
  std::memcpy(file_->data() + used_, bytes, n);
  used_ += n;
}

bool Journal::seal(std::uint32_t kind, std::uint32_t original_length) {
  if (!reserve(kChecksumSize)) return false;
  std::uint8_t* journal = file_->data();
  encode_u32(journal + kKindField, kind);
  encode_u32(journal + kOriginalLengthField, original_length);
  encode_u32(journal + kRangeCountField, range_count_);
  encode_u32(journal + kJournalLengthField, static_cast<std::uint32_t>(used_ + kChecksumSize));
  encode_u64(journal + used_, checksum(journal + kMagicSize, used_ - kMagicSize));
  std::memcpy(journal, kJournalMagic, kMagicSize);
  return true;
}

// Overwriting the magic leaves nothing that the next open would act on.
void Journal::clear() {
  if (file_) std::memset(file_->data(), 0, kMagicSize);
  state_ = State::kClear;
}

bool Journal::begin_creation() {
  if (!seal(kCreation, 0)) return false;
  state_ = State::kCreation;
  creation_operations_left_ = kCreationUnitOperations;
  return true;
}

void Journal::cancel_creation() {
  if (state_ != State::kCreation) return;
  clear();
  file_.reset();
  current_env()->RemoveFile(path());
}

void Journal::keep_original(std::int64_t offset, const std::uint8_t* bytes, std::size_t n) {
  // Undoing a creation removes the file whole; and after a range could not be
  // kept, the operation will not be written.
  if (state_ == State::kCreation || out_of_room_) return;
  if (!reserve(kRangeHeaderSize + n)) {
    out_of_room_ = true;
    return;
  }
  std::uint8_t range_header[kRangeHeaderSize];
  encode_u32(range_header, static_cast<std::uint32_t>(offset));
  encode_u32(range_header + 4, static_cast<std::uint32_t>(n));
  append(range_header, kRangeHeaderSize);
  append(bytes, n);
  ++range_count_;
}

bool Journal::write(std::int64_t original_length) {
  if (state_ == State::kCreation) return true;  // the creation journal stands for it
  if (out_of_room_ || !seal(kUndo, static_cast<std::uint32_t>(original_length))) {
    discard();
    return false;
  }
  state_ = State::kWritten;
  return true;
}

void Journal::operation_done() {
  if (state_ == State::kCreation && --creation_operations_left_ > 0) return;
  clear();
  discard();
}

bool Journal::roll_back(RandomAccessFile& database) {
  bool restored = true;
  if (state_ == State::kCreation) {
    restored = current_env()->RemoveFile(database_path_);
  } else if (state_ == State::kWritten) {
    const std::uint8_t* journal = file_->data();
    restored = write_back(database, journal + kHeaderSize, used_ - kHeaderSize, range_count_,
                          decode_u32(journal + kOriginalLengthField));
  }
  // A file that could not be put back keeps its journal for the next open.
  if (restored) clear();
  discard();
  return restored;
}

void Journal::discard() {
  used_ = kHeaderSize;
  range_count_ = 0;
  out_of_room_ = false;
}

void Journal::finish(bool ended_by_fatal_error) {
  if (!owned_here() || !file_) return;
  const bool needed_next_time =
      state_ == State::kWritten || (state_ == State::kCreation && ended_by_fatal_error);
  file_.reset();
  if (!needed_next_time) current_env()->RemoveFile(path());
}

bool recover_journal(const std::string& database_path) {
  Env* env = current_env();
  const std::string path = journal_path(database_path);
  if (!env->FileExists(path)) return true;
  std::vector<std::uint8_t> bytes;
  if (!read_journal(path, bytes)) return false;
  WholeJournal journal;
  if (parse(bytes, journal) && !put_back(database_path, journal)) return false;
  return env->RemoveFile(path);
}

}  // namespace db::file
