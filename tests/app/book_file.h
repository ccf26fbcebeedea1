// The phone book as the tests see it: the rows of the list on screen, and the
// records of the file read back by the engine in a fresh open.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/app/app_driver.h"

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

// The phone book beside the program in the folder.
std::filesystem::path bookIn(const ProgramFolder& folder);

// The entries in the engine's key order: by character codes.
std::vector<Entry> inKeyOrder(std::vector<Entry> entries);

// The records of "phonebook" in the file, in record order.
std::vector<Entry> readPhoneBook(const std::filesystem::path& file);

// A new file whose "phonebook" holds the entries.
void writePhoneBook(const std::filesystem::path& file, const std::vector<Entry>& entries);

std::vector<std::uint8_t> fileBytes(const std::filesystem::path& file);

// The book in the folder holds exactly the entries, in key order, and is
// intact; what says when, in a failure's message.
void expectBook(const ProgramFolder& folder, const std::vector<Entry>& entries,
                const std::string& what = "");

}  // namespace apptest
