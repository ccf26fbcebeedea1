// The phone book as the tests see it: the rows of the list on screen, and the
// records of the file read back by the engine in a fresh open.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace apptest {

// One entry, in UTF-8.
struct Entry {
  std::string name;
  std::string number;
  bool operator==(const Entry&) const = default;
};

// The row the list shows for an entry: a tab, the name, a tab, the number.
std::string rowOf(const Entry& entry);
std::vector<std::string> rowsOf(const std::vector<Entry>& entries);

// The rows of PhoneList, read from its widget.
std::vector<std::string> listRows();

// The records of "phonebook" in the file, in record order.
std::vector<Entry> readPhoneBook(const std::filesystem::path& file);

// A new file whose "phonebook" holds the entries.
void writePhoneBook(const std::filesystem::path& file, const std::vector<Entry>& entries);

std::vector<std::uint8_t> fileBytes(const std::filesystem::path& file);

}  // namespace apptest
