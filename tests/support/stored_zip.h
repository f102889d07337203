// ZIP archives of stored members, written by the tests themselves.
#pragma once

#include <string>
#include <utility>
#include <vector>

// A ZIP archive of stored members, in the order given.
std::string StoredZip(const std::vector<std::pair<std::string, std::string>>& members);
