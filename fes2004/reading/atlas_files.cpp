// The files of an atlas argument, and those the families claim.
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "base/atlas_error.hpp"
#include "reading/atlas_family.hpp"

namespace fes {

namespace {

// The regular files of `folder`, sorted by name.
std::vector<std::string> regular_files(const std::string& folder) {
  namespace fs = std::filesystem;
  std::error_code error;
  std::vector<fs::path> entries;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    std::error_code kind_error;
    if (it->is_regular_file(kind_error)) entries.push_back(it->path());
  }
  if (error) throw AtlasError(folder, "cannot list the folder (" + error.message() + ")");
  std::sort(entries.begin(), entries.end());
  std::vector<std::string> files;
  for (const fs::path& entry : entries) files.push_back(entry.string());
  return files;
}

}  // namespace

std::string file_name(const std::string& path) {
  return std::filesystem::path(path).filename().string();
}

AtlasFiles list_atlas_files(const std::string& argument) {
  namespace fs = std::filesystem;
  AtlasFiles files;
  files.argument = argument;
  std::error_code error;
  files.folder = fs::is_directory(argument, error);
  if (files.folder) {
    files.files = regular_files(argument);
    return files;
  }
  files.files = {argument};
  const fs::path parent = fs::path(argument).parent_path();
  try {
    for (std::string& file : regular_files(parent.empty() ? "." : parent.string()))
      if (!fs::equivalent(file, argument, error)) files.beside.push_back(std::move(file));
  } catch (const AtlasError&) {
    // The argument alone: a family that needs the files beside it says what it misses.
  }
  return files;
}

std::vector<FamilyClaim> claim_files(const AtlasFiles& all) {
  std::vector<std::string> offered = all.files;
  std::vector<FamilyClaim> claims;
  for (const AtlasFamily& family : atlas_families()) {
    std::vector<FamilyFile> files = family.find(all, offered);
    if (files.empty()) continue;
    for (const FamilyFile& file : files)
      offered.erase(std::remove(offered.begin(), offered.end(), file.path), offered.end());
    claims.push_back({&family, std::move(files)});
  }
  return claims;
}

}  // namespace fes
