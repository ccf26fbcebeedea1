// The page cache behind the engine's file numbers.
#include "db/file_layer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>

#include "base/console.h"

namespace db::file {

struct BufferedFile::Page {
  std::uint8_t data[kPageSize];
  bool dirty = false;
};

BufferedFile::BufferedFile(std::unique_ptr<RandomAccessFile> file, std::int64_t length,
                           Journal* journal)
    : file_(std::move(file)), journal_(journal), length_(length), disk_length_(length) {}

BufferedFile::~BufferedFile() = default;

void BufferedFile::leave_window() {
  if (!win_page_) return;
  pos_ = win_base_ + (cur_ - win_page_->data);
  if (wend_) length_ = std::max(length_, pos_);
  win_page_ = nullptr;
  cur_ = rend_ = wend_ = nullptr;
}

std::int64_t BufferedFile::tell() const {
  return win_page_ ? win_base_ + (cur_ - win_page_->data) : pos_;
}

std::int64_t BufferedFile::length() const {
  return wend_ ? std::max(length_, tell()) : length_;
}

bool BufferedFile::seek(std::int64_t position) {
  if (position == -1) position = length();
  if (position < 0 || position > kMaxPosition) return false;
  if (win_page_ && position >= win_base_ && position < win_base_ + kPageSize) {
    if (wend_) length_ = std::max(length_, tell());
    cur_ = win_page_->data + (position - win_base_);
    return true;
  }
  leave_window();
  pos_ = position;
  return true;
}

bool BufferedFile::load_page(std::int64_t number, Page& page) {
  const std::int64_t base = number * kPageSize;
  long got = 0;
  if (base < disk_length_) {
    const std::size_t want = static_cast<std::size_t>(std::min(kPageSize, disk_length_ - base));
    got = file_->ReadAt(base, page.data, want);
    if (got < 0) return false;
  }
  // Past the end of the file a page reads as zeros.
  std::memset(page.data + got, 0, static_cast<std::size_t>(kPageSize - got));
  return true;
}

void BufferedFile::make_resident(std::int64_t number) {
  // When every resident page is dirty there is nothing to drop: grow at once
  // rather than scan them all for each new page.
  if (resident_.size() < kMaxResidentPages || dirty_.size() >= resident_.size()) {
    resident_.push_back(number);
    return;
  }
  // Drop the oldest clean page; when all are dirty the cache grows instead.
  for (std::size_t tries = 0; tries < resident_.size(); ++tries) {
    const std::size_t slot = clock_++ % resident_.size();
    const std::int64_t victim = resident_[slot];
    if (pages_[victim]->dirty || pages_[victim].get() == win_page_) continue;
    pages_[victim].reset();
    resident_[slot] = number;
    return;
  }
  resident_.push_back(number);
}

BufferedFile::Page* BufferedFile::page(std::int64_t number) {
  if (static_cast<std::size_t>(number) >= pages_.size()) pages_.resize(number + 1);
  if (Page* p = pages_[number].get()) return p;
  auto fresh = std::make_unique<Page>();
  if (!load_page(number, *fresh)) return nullptr;
  make_resident(number);
  pages_[number] = std::move(fresh);
  return pages_[number].get();
}

void BufferedFile::make_dirty(std::int64_t number, Page* p) {
  if (p->dirty) return;
  p->dirty = true;
  dirty_.push_back(number);
  // A clean page shows what the file holds: the journal keeps that part of it
  // that lies inside the file as the operation found it.
  const std::int64_t base = number * kPageSize;
  if (base < disk_length_) {
    journal_->keep_original(base, p->data,
                            static_cast<std::size_t>(std::min(kPageSize, disk_length_ - base)));
  }
}

int BufferedFile::read_byte_slow() {
  leave_window();
  if (pos_ >= length_) return -1;
  const std::int64_t number = pos_ / kPageSize;
  Page* p = page(number);
  if (!p) return -1;
  win_page_ = p;
  win_base_ = number * kPageSize;
  cur_ = p->data + (pos_ - win_base_);
  rend_ = p->data + std::min(kPageSize, length_ - win_base_);
  return *cur_++;
}

void BufferedFile::write_byte_slow(std::uint8_t b) {
  leave_window();
  const std::int64_t number = pos_ / kPageSize;
  Page* p = page(number);
  if (!p) {
    write_failed_ = true;
    ++pos_;
    return;
  }
  make_dirty(number, p);
  win_page_ = p;
  win_base_ = number * kPageSize;
  cur_ = p->data + (pos_ - win_base_);
  wend_ = p->data + kPageSize;
  *cur_++ = b;
}

std::size_t BufferedFile::read(std::uint8_t* out, std::size_t n) {
  leave_window();
  std::size_t done = 0;
  while (done < n && pos_ < length_) {
    const std::int64_t number = pos_ / kPageSize;
    Page* p = page(number);
    if (!p) break;
    const std::int64_t offset = pos_ - number * kPageSize;
    const std::size_t k = static_cast<std::size_t>(
        std::min({static_cast<std::int64_t>(n - done), kPageSize - offset, length_ - pos_}));
    std::memcpy(out + done, p->data + offset, k);
    done += k;
    pos_ += static_cast<std::int64_t>(k);
  }
  return done;
}

void BufferedFile::write(const std::uint8_t* data, std::size_t n) {
  leave_window();
  std::size_t done = 0;
  while (done < n) {
    const std::int64_t number = pos_ / kPageSize;
    const std::int64_t offset = pos_ - number * kPageSize;
    const std::size_t k =
        static_cast<std::size_t>(std::min(static_cast<std::int64_t>(n - done), kPageSize - offset));
    if (Page* p = page(number)) {
      make_dirty(number, p);
      std::memcpy(p->data + offset, data + done, k);
    } else {
      write_failed_ = true;
    }
    done += k;
    pos_ += static_cast<std::int64_t>(k);
  }
  length_ = std::max(length_, pos_);
}

bool BufferedFile::write_dirty_pages() {
  std::sort(dirty_.begin(), dirty_.end());
  std::vector<ByteSpan> run;
  bool written = true;
  for (std::size_t first = 0; first < dirty_.size() && written;) {
    // Neighbouring pages go out in one call.
    std::size_t last = first;
    while (last + 1 < dirty_.size() && dirty_[last + 1] == dirty_[last] + 1) ++last;
    run.clear();
    for (std::size_t k = first; k <= last; ++k) {
      const std::int64_t base = dirty_[k] * kPageSize;
      run.push_back({pages_[dirty_[k]]->data,
                     static_cast<std::size_t>(std::min(kPageSize, length_ - base))});
    }
    written = file_->WriteAt(dirty_[first] * kPageSize, run.data(), run.size());
    first = last + 1;
  }
  for (const std::int64_t number : dirty_) pages_[number]->dirty = false;
  dirty_.clear();
  return written;
}

void BufferedFile::drop_changes() {
  leave_window();
  journal_->discard();
  pages_.clear();
  resident_.clear();
  dirty_.clear();
  write_failed_ = false;
  length_ = disk_length_ = std::max<std::int64_t>(0, file_->Size());
  pos_ = std::min(pos_, length_);
}

// What reached the file goes back as the journal holds it.
void BufferedFile::roll_back() {
  journal_->roll_back(*file_);
  drop_changes();
}

CommitResult BufferedFile::commit() {
  leave_window();
  if (write_failed_) {
    // A page could not be read, so the operation's changes are not known
    // whole: none of them is written.
    drop_changes();
    return CommitResult::kWriteRefused;
  }
  if (dirty_.empty()) return CommitResult::kOk;
  if (!journal_->write(disk_length_)) {
    drop_changes();
    return CommitResult::kJournalNotWritten;
  }
  if (!write_dirty_pages()) {
    roll_back();
    return CommitResult::kWriteRefused;
  }
  disk_length_ = std::max(disk_length_, length_);
  journal_->operation_done();
  return CommitResult::kOk;
}

namespace {

constexpr int kFirstNumber = 3;  // 0, 1 and 2 are the standard streams

struct FileTable {
  // Declared first, so that the files go before the journals they point to.
  std::map<std::string, std::unique_ptr<Journal>> journals;
  // Journals a forked child found in its parent's table: its inherited files
  // still point to them, but they are the parent's to finish.
  std::vector<std::unique_ptr<Journal>> inherited;
  std::vector<std::unique_ptr<BufferedFile>> files;
  bool ended_by_fatal_error = false;

  // However the program ends on an error, through the engine's fatal path or
  // anything else, what an operation cut short holds must not be written.
  FileTable() { base::set_failing_end_hook(abandon_writes); }

  // Nothing is written at the end of the program: every operation wrote its
  // changes before it returned, and one cut short by a fatal error must not.
  ~FileTable() {
    for (auto& [path, journal] : journals) journal->finish(ended_by_fatal_error);
  }

  // The journal that this process keeps beside path, if any.
  Journal* own_journal(const std::string& path) {
    const auto found = journals.find(path);
    return found != journals.end() && found->second->owned_here() ? found->second.get() : nullptr;
  }

  Journal& journal_for(const std::string& path) {
    if (Journal* own = own_journal(path)) return *own;
    std::unique_ptr<Journal>& slot = journals[path];
    if (slot) inherited.push_back(std::move(slot));
    slot = std::make_unique<Journal>(path);
    return *slot;
  }
};

FileTable& table() {
  static FileTable t;
  return t;
}

[[noreturn]] void not_open(int f) {
  base::end_on_fatal_error("file number " + std::to_string(f) + " is not open");
}

}  // namespace

bool recover(const std::string& path) {
  // The journal of a file that this process writes is its own to act on.
  return table().own_journal(path) || file::recover_journal(path);
}

int open(const std::string& path, OpenMode mode) {
  if (!recover(path)) return kNoFile;
  Env* env = current_env();
  Journal& journal = table().journal_for(path);
  const bool creating = mode == OpenMode::kWriteTruncate && !env->FileExists(path);
  if (creating && !journal.begin_creation()) return kNoFile;
  std::unique_ptr<RandomAccessFile> raw = env->Open(path, mode);
  const std::int64_t size = raw ? raw->Size() : -1;
  if (size < 0) {
    if (creating) journal.cancel_creation();
    return kNoFile;
  }
  // No change can be kept safely without the journal: a file that cannot have
  // one is not opened for writing at all.
  if (mode != OpenMode::kRead && !journal.make_file()) return kNoFile;
  auto& files = table().files;
  std::size_t slot = kFirstNumber;
  while (slot < files.size() && files[slot]) ++slot;
  if (slot >= files.size()) files.resize(slot + 1);
  files[slot] = std::make_unique<BufferedFile>(std::move(raw), size, &journal);
  return static_cast<int>(slot);
}

void close(int f) {
  BufferedFile& file = handle(f);
  file.commit();
  Journal& journal = file.journal();
  if (detail::cached_number == f) detail::cached_number = detail::kNothingCached;
  auto& files = table().files;
  files[f].reset();
  const bool still_used = std::any_of(files.begin(), files.end(), [&journal](const auto& other) {
    return other && &other->journal() == &journal;
  });
  if (!still_used) journal.release();
}

void abandon_writes() {
  FileTable& t = table();
  t.ended_by_fatal_error = true;
  for (auto& f : t.files) {
    if (f) f->drop_changes();
  }
}

namespace detail {

int cached_number = kNothingCached;
BufferedFile* cached_file = nullptr;

BufferedFile& handle_slow(int f) {
  auto& files = table().files;
  if (f < 0 || static_cast<std::size_t>(f) >= files.size() || !files[f]) not_open(f);
  cached_number = f;
  cached_file = files[f].get();
  return *cached_file;
}

}  // namespace detail

std::vector<std::uint8_t> read_bytes(int f, std::size_t n) {
  BufferedFile& file = handle(f);
  // Never more than the file still holds, whatever n a damaged file asked for.
  const std::int64_t left = std::max<std::int64_t>(0, file.length() - file.tell());
  std::vector<std::uint8_t> out(std::min<std::size_t>(n, static_cast<std::size_t>(left)));
  out.resize(file.read(out.data(), out.size()));
  return out;
}

}  // namespace db::file
