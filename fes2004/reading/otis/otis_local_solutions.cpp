// Walking the local solutions after the global records of a compact atlas binary.
#include "reading/otis/otis_local_solutions.hpp"

#include <cctype>

namespace fes {

namespace {

// Bytes of a local solution's header before its names: nx, ny, nc, nz and four limits; in a
// transport file nx, ny, nc, nu, nv and four limits.
constexpr std::uint64_t kLocalHeaderBytes = 32;
constexpr std::uint64_t kLocalTransportHeaderBytes = 36;
constexpr std::uint64_t kLocalNameBytes = 20;

std::string printable(const char* bytes, std::size_t count) {
  std::string text;
  for (std::size_t k = 0; k < count; ++k) {
    const unsigned char c = static_cast<unsigned char>(bytes[k]);
    if (std::isgraph(c))
      text += static_cast<char>(c);
    else if (!text.empty() && text.back() != ' ')
      text += ' ';
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

}  // namespace

std::vector<OtisLocalSolution> read_otis_local_solutions(const FortranRecords& file,
                                                         std::uint64_t offset, bool transports) {
  const std::uint64_t counts_bytes = transports ? kLocalTransportHeaderBytes : kLocalHeaderBytes;
  std::vector<OtisLocalSolution> solutions;
  while (offset < file.size_bytes()) {
    const std::string what = "local solution " + std::to_string(solutions.size() + 1);
    const std::uint64_t header = file.record_length(offset, what + " header");
    OtisLocalSolution local;
    const std::uint64_t fixed = counts_bytes + kLocalNameBytes;
    const long count = header >= fixed ? file.read_int32(offset + 12) : -1;
    if (count < 1 || header != fixed + 4 * static_cast<std::uint64_t>(count))
      file.fail("is damaged after its global records: the header of " + what + " holds " +
                std::to_string(header) + " bytes, not those of its " + std::to_string(count) +
                " constituents");
    local.nx = file.read_int32(offset + 4);
    local.ny = file.read_int32(offset + 8);
    local.nodes = file.read_int32(offset + 16);
    if (transports) local.v_nodes = file.read_int32(offset + 20);
    const std::uint64_t cells =
        static_cast<std::uint64_t>(local.nx) * static_cast<std::uint64_t>(local.ny);
    if (local.nx < 1 || local.ny < 1 || local.nodes < 1 ||
        static_cast<std::uint64_t>(local.nodes) > cells ||
        (transports && (local.v_nodes < 1 || static_cast<std::uint64_t>(local.v_nodes) > cells)))
      file.fail("is damaged after its global records: " + what + " has " +
                std::to_string(local.nodes) + " nodes on a grid of " + std::to_string(local.nx) +
                " x " + std::to_string(local.ny));
    // The names lie inside the record just checked: `count` is bounded by the file.
    std::string names(static_cast<std::size_t>(4 * count + kLocalNameBytes), '\0');
    file.read(offset + 4 + counts_bytes, names.size(), names.data());
    for (long c = 0; c < count; ++c) local.constituents.push_back(printable(&names[4 * c], 4));
    local.name = printable(&names[4 * count], kLocalNameBytes);
    offset += 8 + header;
    // The node indices, then the complex values of each constituent: one record of each for the
    // elevation, two (U, then V) in a transport file.
    std::vector<std::uint64_t> node_bytes = {8 * static_cast<std::uint64_t>(local.nodes)};
    if (transports) node_bytes.push_back(8 * static_cast<std::uint64_t>(local.v_nodes));
    for (long r = 0; r <= count; ++r) {
      for (const std::uint64_t bytes : node_bytes) {
        const std::string record = r == 0 ? what + " node" : what + " constituent";
        if (file.record_length(offset, record) != bytes)
          file.fail("is damaged after its global records: a record of " + what + " does not hold " +
                    std::to_string(bytes / 8) + " nodes");
        offset += 8 + bytes;
      }
    }
    solutions.push_back(std::move(local));
  }
  return solutions;
}

}  // namespace fes
