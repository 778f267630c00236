// Interpolation of a harmonic constant between the grid nodes around a point.
#pragma once

#include <array>
#include <optional>

#include "base/wave_constant.hpp"

namespace fes {

// The nodes around a point: the cell holding the point spans nodes (0, 0) to (1, 1);
// offsets di (eastward) and dj (northward) run from -2 to 2. Missing nodes are nullopt.
class NodeWindow {
 public:
  static constexpr int kReach = 2;
  static constexpr int kWidth = 2 * kReach + 1;

  std::optional<WaveConstant>& at(int di, int dj) { return nodes_[index(di, dj)]; }
  const std::optional<WaveConstant>& at(int di, int dj) const { return nodes_[index(di, dj)]; }

 private:
  static int index(int di, int dj) { return (dj + kReach) * kWidth + (di + kReach); }
  std::array<std::optional<WaveConstant>, kWidth * kWidth> nodes_{};
};

// The constant at fractions (tx, ty) in [0, 1) of the cell: bilinear in the complex
// constant a·(cos g, sin g) over the cell's valid corners, weights renormalised.
// nullopt when no corner of non-zero weight is valid.
std::optional<WaveConstant> bilinear(const NodeWindow& window, double tx, double ty);

// The nearest valid node within 2 cells of the point on both axes, distances measured with
// an east-west cell length of `x_to_y` north-south lengths; nullopt when there is none.
std::optional<WaveConstant> nearest(const NodeWindow& window, double tx, double ty, double x_to_y);

}  // namespace fes
