// A wave's elevation field together with the fields of its currents, for the families that
// read the currents from files or variables of their own beside the elevations (OTIS NetCDF
// transports, the per-wave velocity files of FES2014 and HAMTIDE11a, the transports of a Tide
// Model Driver 3.0 file, which may lie on a map projection's grid).
#pragma once

#include <memory>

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
  std::optional<AssumedUnit> assumed_unit() const override { return elevation_->assumed_unit(); }
  const WaveField* quantity_field(FieldQuantity quantity) const override {
    if (quantity == FieldQuantity::elevation) return this;
    return currents_[current_index(quantity)].get();
  }

 private:
  std::unique_ptr<WaveField> elevation_;
  CurrentFields currents_;
};

}  // namespace fes
