// The kinds of the files of OTIS models and TPXO atlases, told by their names.
#include "reading/tpxo_file_names.hpp"

#include <optional>

#include "base/names.hpp"
#include "reading/atlas_family.hpp"

namespace fes {

bool file_name_starts_with(const std::string& path, std::string_view prefix) {
  return starts_with(file_name(path), prefix);
}

bool is_control_file_name(const std::string& path) {
  return file_name_starts_with(path, kControlFilePrefix);
}

bool is_elevation_file_name(const std::string& path) {
  return file_name_starts_with(path, kElevationFilePrefix) ||
         file_name_starts_with(path, kCompactElevationFilePrefix);
}

bool is_transport_file_name(const std::string& path) {
  for (std::string_view prefix : kTransportFilePrefixes)
    if (file_name_starts_with(path, prefix)) return true;
  return false;
}

bool is_grid_file_name(const std::string& path) {
  return file_name_starts_with(path, kGridFilePrefix);
}

namespace {

// The name of the file at `path` after the first of `prefixes` it starts with; nullopt for none.
template <std::size_t N>
std::optional<std::string> name_after(const std::string& path,
                                      const std::array<std::string_view, N>& prefixes) {
  const std::string name = file_name(path);
  for (std::string_view prefix : prefixes)
    if (starts_with(name, prefix)) return name.substr(prefix.size());
  return std::nullopt;
}

}  // namespace

bool is_transport_file_of(const std::string& transport, const std::string& elevation) {
  const auto rest = name_after(transport, kTransportFilePrefixes);
  const auto elevation_rest = name_after(
      elevation,
      std::array<std::string_view, 2>{kElevationFilePrefix, kCompactElevationFilePrefix});
  return rest && elevation_rest && !rest->empty() && same_name(*rest, *elevation_rest);
}

std::string elevation_file_wave(const std::string& path) {
  const std::string name = file_name(path);
  std::size_t start = 0;
  if (starts_with(name, kElevationFilePrefix)) start = kElevationFilePrefix.size();
  if (starts_with(name, kCompactElevationFilePrefix)) start = kCompactElevationFilePrefix.size();
  if (start == 0) return "";
  const std::size_t end = name.find('_', start);
  return end == std::string::npos ? "" : name.substr(start, end - start);
}

}  // namespace fes
