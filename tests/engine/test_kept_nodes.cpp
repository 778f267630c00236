// The nodes a reader process keeps from job to job: every job gets the field's own values (land
// included), the field is asked only for the blocks whose nodes are not kept, and what is kept
// stays within its bound.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "job_reading/kept_nodes.hpp"

namespace {

using fes::NodeBlock;

bool same(const NodeBlock& a, const NodeBlock& b) {
  return a.lon_first == b.lon_first && a.lon_count == b.lon_count && a.lat_first == b.lat_first &&
         a.lat_count == b.lat_count;
}

// A field that reads by gathering, as the NetCDF-4 reader does: a job reads only blocks it
// listed. Node (i, j) is land when i + j is a multiple of 7, else amplitude i + j / 100 m and
// phase j degrees. Records the blocks each of its jobs listed.
class GatheringField : public fes::WaveField {
 public:
  GatheringField() {
    lon_.count = 100;
    lat_.count = 50;
  }
  const std::string& path() const override { return path_; }
  const fes::GridAxis& lon() const override { return lon_; }
  const fes::GridAxis& lat() const override { return lat_; }

  static std::optional<fes::WaveConstant> node(long i, long j) {
    if ((i + j) % 7 == 0) return std::nullopt;
    return fes::WaveConstant{static_cast<double>(i) + static_cast<double>(j) / 100,
                             static_cast<double>(j), -1};
  }

  std::unique_ptr<fes::NodeValues> start_job(const fes::BlockLister& list) const override {
    jobs.emplace_back();
    list([&](const NodeBlock& block) { jobs.back().push_back(block); });
    return std::make_unique<Values>(jobs.back());
  }

  mutable std::vector<std::vector<NodeBlock>> jobs;

 private:
  class Values : public fes::NodeValues {
   public:
    explicit Values(std::vector<NodeBlock> listed) : listed_(std::move(listed)) {}
    void read(const NodeBlock& block, std::optional<fes::WaveConstant>* out) const override {
      EXPECT_TRUE(std::any_of(listed_.begin(), listed_.end(), [&](const NodeBlock& b) {
        return same(b, block);
      })) << "a block the job did not list";
      for (long j = 0; j < block.lat_count; ++j)
        for (long i = 0; i < block.lon_count; ++i)
          out[j * block.lon_count + i] = node(block.lon_first + i, block.lat_first + j);
    }

   private:
    std::vector<NodeBlock> listed_;
  };

  std::string path_ = "atlas.nc";
  fes::GridAxis lon_, lat_;
};

// Runs one job of `blocks` on `field` and checks every node it reads against the field's.
void run_job(const fes::WaveField& field, const std::vector<NodeBlock>& blocks) {
  const auto values = field.start_job([&](const auto& note) {
    for (const NodeBlock& block : blocks) note(block);
  });
  for (const NodeBlock& block : blocks) {
    std::optional<fes::WaveConstant> out[fes::kMaxBlockSide * fes::kMaxBlockSide];
    values->read(block, out);
    for (long j = 0; j < block.lat_count; ++j) {
      for (long i = 0; i < block.lon_count; ++i) {
        const auto expected = GatheringField::node(block.lon_first + i, block.lat_first + j);
        const auto& got = out[j * block.lon_count + i];
        ASSERT_EQ(got.has_value(), expected.has_value()) << i << " " << j;
        if (got) {
          EXPECT_EQ(got->amplitude_m, expected->amplitude_m);
          EXPECT_EQ(got->phase_deg, expected->phase_deg);
        }
      }
    }
  }
}

const NodeBlock kA{10, 2, 20, 2}, kB{30, 2, 5, 2}, kC{60, 2, 40, 2};
const NodeBlock kWide{0, 5, 0, 5};  // 25 nodes

TEST(KeptNodes, TheFieldIsAskedOnlyForTheBlocksWhoseNodesAreNotKept) {
  GatheringField field;
  fes::KeptNodesField kept(field, 1000);
  run_job(kept, {kA, kB});
  run_job(kept, {kB, kA});  // land nodes among them: kept as land
  run_job(kept, {kB, kC});
  ASSERT_EQ(field.jobs.size(), 2u);
  EXPECT_EQ(field.jobs[0].size(), 2u);
  ASSERT_EQ(field.jobs[1].size(), 1u);
  EXPECT_TRUE(same(field.jobs[1][0], kC));
}

TEST(KeptNodes, WhatIsKeptStaysWithinItsBound) {
  GatheringField field;
  fes::KeptNodesField kept(field, 8);
  run_job(kept, {kA});
  run_job(kept, {kB});
  run_job(kept, {kA, kB});  // eight nodes kept: no read
  EXPECT_EQ(field.jobs.size(), 2u);
  run_job(kept, {kC});  // twelve would be kept: A and B are dropped
  run_job(kept, {kA});
  EXPECT_EQ(field.jobs.size(), 4u);
  // A job of more nodes than the bound is read as it comes, and keeps nothing.
  run_job(kept, {kWide});
  run_job(kept, {kWide});
  EXPECT_EQ(field.jobs.size(), 6u);
}

}  // namespace
