// The page cache behind the engine's file numbers.
#include "db/file_layer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace db::file {

struct BufferedFile::Page {
  std::uint8_t data[kPageSize];
  bool dirty = false;
};

BufferedFile::BufferedFile(std::unique_ptr<RandomAccessFile> file, std::int64_t length)
    : file_(std::move(file)), length_(length), disk_length_(length) {}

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

BufferedFile::Page* BufferedFile::page(std::int64_t number) {
  if (static_cast<std::size_t>(number) >= pages_.size()) pages_.resize(number + 1);
  if (Page* p = pages_[number].get()) return p;

  auto fresh = std::make_unique<Page>();
  const std::int64_t base = number * kPageSize;
  if (base < disk_length_) {
    const std::size_t want = static_cast<std::size_t>(std::min(kPageSize, disk_length_ - base));
    const long got = file_->ReadAt(base, fresh->data, want);
    if (got < 0) return nullptr;
    std::memset(fresh->data + got, 0, kPageSize - got);
  } else {
    std::memset(fresh->data, 0, sizeof fresh->data);
  }

  // When every resident page is dirty there is nothing to drop: grow at once
  // rather than scan them all for each new page.
  if (resident_.size() < kMaxResidentPages || dirty_.size() >= resident_.size()) {
    resident_.push_back(number);
  } else {
    // Drop the oldest clean page; when all are dirty the cache grows instead.
    bool replaced = false;
    for (std::size_t tries = 0; tries < resident_.size() && !replaced; ++tries) {
      const std::size_t slot = clock_++ % resident_.size();
      const std::int64_t victim = resident_[slot];
      if (pages_[victim]->dirty || pages_[victim].get() == win_page_) continue;
      pages_[victim].reset();
      resident_[slot] = number;
      replaced = true;
    }
    if (!replaced) resident_.push_back(number);
  }
  pages_[number] = std::move(fresh);
  return pages_[number].get();
}

void BufferedFile::make_dirty(std::int64_t number, Page* p) {
  if (p->dirty) return;
  p->dirty = true;
  dirty_.push_back(number);
}

bool BufferedFile::copy_page(std::int64_t number, std::uint8_t* out, std::size_t bytes) {
  if (static_cast<std::size_t>(number) < pages_.size() && pages_[number]) {
    std::memcpy(out, pages_[number]->data, bytes);
    return true;
  }
  // A clean page that is not resident: the system holds it as it is.
  const std::int64_t base = number * kPageSize;
  long got = 0;
  if (base < disk_length_) {
    got = file_->ReadAt(base, out, static_cast<std::size_t>(std::min<std::int64_t>(
                                        static_cast<std::int64_t>(bytes), disk_length_ - base)));
    if (got < 0) return false;
  }
  std::memset(out + got, 0, bytes - static_cast<std::size_t>(got));
  return true;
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

bool BufferedFile::commit() {
  leave_window();
  bool ok = !write_failed_;
  write_failed_ = false;
  std::sort(dirty_.begin(), dirty_.end());
  std::vector<std::uint8_t> run;
  // Dirty pages close together go out as one write, the clean pages between
  // them included: a process killed during the burst then finds the operation
  // either wholly written or not at all, whenever its changes lie within one
  // burst. A small file, a phone book of a few thousand entries, always goes
  // out in one write; in a larger one the clean pages copied are bounded.
  const std::int64_t reach = length_ <= kWholeBurstBytes ? length_ / kPageSize + 1 : kMaxBurstPages;
  for (std::size_t i = 0; i < dirty_.size();) {
    std::size_t j = i + 1;
    while (j < dirty_.size() && dirty_[j] - dirty_[i] < reach) ++j;
    const std::int64_t first = dirty_[i];
    const std::int64_t base = first * kPageSize;
    const std::int64_t end = std::min(length_, (dirty_[j - 1] + 1) * kPageSize);
    if (j == i + 1) {
      // A page alone goes out from the cache itself.
      Page* p = pages_[first].get();
      p->dirty = false;
      if (ok && !file_->WriteAt(base, p->data, static_cast<std::size_t>(end - base))) ok = false;
      i = j;
      continue;
    }
    run.resize(static_cast<std::size_t>(end - base));
    for (std::int64_t number = first; number <= dirty_[j - 1] && ok; ++number) {
      const std::int64_t offset = (number - first) * kPageSize;
      const std::size_t bytes = static_cast<std::size_t>(std::min(kPageSize, end - base - offset));
      ok = copy_page(number, run.data() + offset, bytes);
    }
    for (std::size_t k = i; k < j; ++k) pages_[dirty_[k]]->dirty = false;
    if (ok && !file_->WriteAt(base, run.data(), run.size())) ok = false;
    i = j;
  }
  dirty_.clear();
  if (ok) {
    disk_length_ = std::max(disk_length_, length_);
  } else {
    // What the system refused is dropped, so that the cache again shows what
    // the file holds.
    pages_.clear();
    resident_.clear();
    length_ = disk_length_ = std::max<std::int64_t>(0, file_->Size());
    pos_ = std::min(pos_, length_);
  }
  return ok;
}

namespace {

constexpr int kFirstNumber = 3;  // 0, 1 and 2 are the standard streams

struct FileTable {
  std::vector<std::unique_ptr<BufferedFile>> files;
  // At the end of the program every open file writes out what it still holds.
  ~FileTable() {
    for (auto& f : files) {
      if (f) f->commit();
    }
  }
};

FileTable& table() {
  static FileTable t;
  return t;
}

[[noreturn]] void not_open(int f) {
  write_standard_output("Fatal Error: file number " + std::to_string(f) + " is not open\n");
  end_program(1);
}

}  // namespace

int open(const std::string& path, OpenMode mode) {
  std::unique_ptr<RandomAccessFile> raw = current_env()->Open(path, mode);
  if (!raw) return kNoFile;
  const std::int64_t size = raw->Size();
  if (size < 0) return kNoFile;
  auto& files = table().files;
  std::size_t slot = kFirstNumber;
  while (slot < files.size() && files[slot]) ++slot;
  if (slot >= files.size()) files.resize(slot + 1);
  files[slot] = std::make_unique<BufferedFile>(std::move(raw), size);
  return static_cast<int>(slot);
}

void close(int f) {
  BufferedFile& file = handle(f);
  file.commit();
  if (detail::cached_number == f) detail::cached_number = detail::kNothingCached;
  table().files[f].reset();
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
