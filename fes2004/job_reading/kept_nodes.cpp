// A wave field that keeps the nodes its jobs read, and reads only those it lacks.
#include "job_reading/kept_nodes.hpp"

#include <utility>
#include <vector>

namespace fes {

namespace {

// Serves a job's nodes from those kept by earlier jobs and reads from the wrapped field just the
// blocks with a node missing. start_job gathers both into one map, adds it to the kept nodes and
// hands it to a JobNodes, which answers reads from that map alone. Nodes are keyed row by row, j *
// lon.count + i, so with 1440 longitudes node (5, 2) has key 2885; keys are distinct only while i
// stays within 0 to lon.count - 1.
std::uint64_t node_key(const GridAxis& lon, long i, long j) {
  return static_cast<std::uint64_t>(j) * static_cast<std::uint64_t>(lon.count) +
         static_cast<std::uint64_t>(i);
}

// The nodes of one job, all read before the job asks for them.
class JobNodes : public NodeValues {
 public:
  JobNodes(const GridAxis& lon,
           std::unordered_map<std::uint64_t, std::optional<WaveConstant>> nodes)
      : lon_(lon), nodes_(std::move(nodes)) {}

  void read(const NodeBlock& block, std::optional<WaveConstant>* out) const override {
    for (long j = 0; j < block.lat_count; ++j) {
      for (long i = 0; i < block.lon_count; ++i) {
        const auto node = nodes_.find(node_key(lon_, block.lon_first + i, block.lat_first + j));
        out[j * block.lon_count + i] = node == nodes_.end() ? std::nullopt : node->second;
      }
    }
  }

 private:
  // Refers to the wrapped field's axis, so that field must outlive the job.
  const GridAxis& lon_;
  std::unordered_map<std::uint64_t, std::optional<WaveConstant>> nodes_;
};

}  // namespace

std::unique_ptr<NodeValues> KeptNodesField::start_job(const BlockLister& list) const {
  const GridAxis& axis = lon();
  std::vector<NodeBlock> blocks, lacking;
  std::size_t listed_nodes = 0;
  list([&](const NodeBlock& block) {
    blocks.push_back(block);
    listed_nodes += static_cast<std::size_t>(block.lon_count * block.lat_count);
  });
  auto offer = [&](const std::vector<NodeBlock>& offered) {
    return field_.start_job([&](const auto& note) {
      for (const NodeBlock& block : offered) note(block);
    });
  };
  // A job of more nodes than are kept is read as it comes, in the memory the field takes.
  if (listed_nodes > max_nodes_) return offer(blocks);
  Nodes job;
  std::unique_lock<std::mutex> kept_now(kept_lock_);
  for (const NodeBlock& block : blocks) {
    bool all_kept = true;
    for (long j = 0; j < block.lat_count; ++j) {
      for (long i = 0; i < block.lon_count; ++i) {
        const std::uint64_t key = node_key(axis, block.lon_first + i, block.lat_first + j);
        const auto kept = kept_.find(key);
        if (kept == kept_.end()) {
          all_kept = false;
        } else {
          // Copied while the lock is held, so the job keeps its value even if another job clears
          // kept_ during the read below.
          job.emplace(key, kept->second);
        }
      }
    }
    // One missing node sends the whole block to be read; emplace then leaves the nodes already
    // copied as they are.
    if (!all_kept) lacking.push_back(block);
  }
  kept_now.unlock();
  if (!lacking.empty()) {
    const std::unique_ptr<NodeValues> values = offer(lacking);
    std::optional<WaveConstant> out[kMaxBlockSide * kMaxBlockSide];
    for (const NodeBlock& block : lacking) {
      values->read(block, out);
      for (long j = 0; j < block.lat_count; ++j)
        for (long i = 0; i < block.lon_count; ++i)
          job.emplace(node_key(axis, block.lon_first + i, block.lat_first + j),
                      out[j * block.lon_count + i]);
    }
  }
  kept_now.lock();
  // Nodes in both maps count twice here, so the bound holds without working out the overlap: with
  // a bound of 100, 60 kept and 50 in the job clear the map even if 30 are shared. The job alone
  // fits, having listed at most max_nodes_.
  if (kept_.size() + job.size() > max_nodes_) kept_.clear();
  kept_.insert(job.begin(), job.end());
  return std::make_unique<JobNodes>(axis, std::move(job));
}

}  // namespace fes
