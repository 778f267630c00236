// The nodes an open atlas keeps from job to job. A NetCDF-4 atlas is read chunk by chunk,
// each chunk inflated whole for the few nodes a job needs; a program asking for one point a
// call would inflate the same chunks at every call. An open atlas keeps the nodes its jobs
// read instead, up to a bound, and reads only those it lacks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "reading/wave_field.hpp"

namespace fes {

// Nodes kept by one open atlas, all its waves together: at 72 to 80 bytes a
// node (its key, its value and the hash table's share), about 30 MiB.
inline constexpr std::size_t kKeptNodesPerAtlas = 400'000;

// The field `field` whose nodes read by a job are kept for the next, up to `max_nodes` of them
// (once more would be kept, those kept are dropped first). A job reads the blocks whose nodes
// it lacks from `field` (which must outlive this one), only them, in one job of its own; a job
// listing more than `max_nodes` nodes is read from `field` as it comes, nothing kept. Jobs
// may run on several threads at once: the nodes kept are looked up and added under a lock,
// the blocks lacking read without it (two jobs may then read the same block, each for itself).
class KeptNodesField : public WaveField {
 public:
  KeptNodesField(const WaveField& field, std::size_t max_nodes)
      : field_(field), max_nodes_(max_nodes) {}

  const std::string& path() const override { return field_.path(); }
  const GridAxis& lon() const override { return field_.lon(); }
  const GridAxis& lat() const override { return field_.lat(); }
  const MapProjection* projection() const override { return field_.projection(); }
  bool stored_lon_major() const override { return field_.stored_lon_major(); }
  std::unique_ptr<NodeValues> start_job(const BlockLister& list) const override;
  std::optional<AssumedUnit> assumed_unit() const override { return field_.assumed_unit(); }

 private:
  using Nodes = std::unordered_map<std::uint64_t, std::optional<WaveConstant>>;

  const WaveField& field_;
  std::size_t max_nodes_;
  mutable std::mutex kept_lock_;
  mutable Nodes kept_;  // under kept_lock_
};

}  // namespace fes
