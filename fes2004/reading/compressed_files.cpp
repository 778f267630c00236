// Compression endings and the commands of gzip, xz, bzip2, zstd and tar that undo them.
#include "reading/compressed_files.hpp"

#include <filesystem>

#include "base/names.hpp"

namespace fes {

namespace {

struct Packer {
  std::string_view ending;
  std::string_view command;  // unpacks the files named after it beside them, keeping them
};

constexpr Packer kPackers[] = {
    {".gz", "gunzip -k"}, {".xz", "unxz -k"},  {".bz2", "bunzip2 -k"},
    {".zst", "unzstd"},   {".tgz", "tar -xf"},
};

std::string quoted(const std::string& text) { return "'" + text + "'"; }

}  // namespace

std::string_view compression_ending(std::string_view name) {
  for (const Packer& packer : kPackers)
    if (name.size() > packer.ending.size() && ends_with(name, packer.ending)) return packer.ending;
  return {};
}

std::string unpack_command(const std::string& path, bool every) {
  const std::string ending(compression_ending(path));
  const std::filesystem::path file(path);
  const std::string folder = file.parent_path().empty() ? "." : file.parent_path().string();
  // An archive (x.tar.xz, x.tgz) is unpacked by tar into its folder.
  const std::string_view stem = std::string_view(path).substr(0, path.size() - ending.size());
  if (ends_with(stem, ".tar") || same_name(ending, ".tgz"))
    return "tar -xf " + quoted(path) + " -C " + quoted(folder);
  std::string command;
  for (const Packer& packer : kPackers)
    if (same_name(packer.ending, ending)) command = packer.command;
  if (every)
    return command + " " + quoted(folder) + "/*" + path.substr(path.size() - ending.size());
  return command + " " + quoted(path);
}

}  // namespace fes
