// Compressed atlas files (m2.nc.gz, m2_fes2022.nc.xz): told apart by the ending of their names,
// and the command that unpacks one.
#pragma once

#include <string>
#include <string_view>

namespace fes {

// The compression ending of a file name (".gz", ".xz", ".bz2", ".zst", ".tgz", any case);
// empty when the name has none.
std::string_view compression_ending(std::string_view name);

// The shell command that unpacks `path` (a file with a compression ending) beside itself,
// keeping the compressed file (an archive, x.tar.xz, is unpacked into its folder); with `every`
// true, every file of its folder with that ending.
std::string unpack_command(const std::string& path, bool every);

}  // namespace fes
