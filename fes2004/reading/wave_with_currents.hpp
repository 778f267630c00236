// A wave's elevation field together with the fields of its currents, for the readers of
// families whose currents come from other variables or files than the elevation's: the
// elevation answers for the grid and the nodes, the current fields for their quantities.
#pragma once

#include <memory>
#include <utility>

#include "reading/wave_field.hpp"

namespace fes {

class WaveWithCurrents : public WaveField {
 public:
  WaveWithCurrents(std::unique_ptr<WaveField> elevation, CurrentFields currents)
      : elevation_(std::move(elevation)), currents_(std::move(currents)) {}

  const std::string& path() const override { return elevation_->path(); }
  const GridAxis& lon() const override { return elevation_->lon(); }
  const GridAxis& lat() const override { return elevation_->lat(); }
  const MapProjection* projection() const override { return elevation_->projection(); }
  bool stored_lon_major() const override { return elevation_->stored_lon_major(); }
  std::unique_ptr<NodeValues> start_job(const BlockLister& list) const override {
    return elevation_->start_job(list);
  }
  const WaveField* quantity_field(FieldQuantity quantity) const override {
    if (quantity == FieldQuantity::elevation) return this;
    return currents_[current_index(quantity)].get();
  }
  std::optional<AssumedUnit> assumed_unit() const override { return elevation_->assumed_unit(); }

 private:
  std::unique_ptr<WaveField> elevation_;
  CurrentFields currents_;
};

}  // namespace fes
