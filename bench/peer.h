// One store under test, driven through the phone book's workloads. Each
// workload method does all of its operations; the harness times the call.
#pragma once

#include <cstdint>
#include <string>

#include "bench/phonebook_data.h"

namespace bench {

class Peer {
 public:
  virtual ~Peer() = default;
  virtual std::string name() const = 0;

  // An empty phone book at path, opened.
  virtual void create(const std::string& path) = 0;
  virtual void add(const PhoneBook& book) = 0;
  // Ends the use of the file, so that it is complete on disk.
  virtual void close() = 0;
  // Opens path and reads every entry in key order; returns the bytes of text
  // read, so that the work cannot be optimised away.
  virtual std::uint64_t load(const std::string& path) = 0;
  virtual void lookup(const PhoneBook& book) = 0;
  virtual void edit(const PhoneBook& book) = 0;
  virtual void erase(const PhoneBook& book) = 0;
  // Opens path, with the table selected: where load starts, and not timed
  // on its own.
  virtual void reopen(const std::string& path) = 0;
  // Deletes the full phone book and makes it again, empty.
  virtual void purge() = 0;
  // Every file that holds the phone book at path, its size in bytes.
  virtual std::uint64_t file_size(const std::string& path) const = 0;
  // The file to copy for a second, full phone book.
  virtual std::string data_file(const std::string& path) const { return path; }
};

}  // namespace bench
