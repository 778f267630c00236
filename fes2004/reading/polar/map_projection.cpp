// Conversions to a projected grid through PROJ, one context and operation a projection.
#include "reading/polar/map_projection.hpp"

#include <proj.h>

#include <cmath>
#include <limits>
#include <memory>

#include "base/atlas_error.hpp"

namespace fes {

namespace {

struct ContextFree {
  void operator()(PJ_CONTEXT* context) const { proj_context_destroy(context); }
};
struct OperationFree {
  void operator()(PJ* operation) const { proj_destroy(operation); }
};

}  // namespace

// A context of its own, silent (failures are told by the results), and the operation in it
// (freed first, as members are, in reverse order).
struct MapProjection::Conversion {
  std::unique_ptr<PJ_CONTEXT, ContextFree> context;
  std::unique_ptr<PJ, OperationFree> operation;

  explicit Conversion(const std::string& definition) : context(proj_context_create()) {
    if (!context) return;
    proj_log_level(context.get(), PJ_LOG_NONE);
    operation.reset(proj_create(context.get(), definition.c_str()));
  }
};

MapProjection::MapProjection(std::string definition)
    : definition_(std::move(definition)), conversion_(std::make_unique<Conversion>(definition_)) {
  if (!conversion_->operation)
    throw AtlasError("the map projection '" + definition_ + "' is not one PROJ knows");
}

MapProjection::~MapProjection() = default;

namespace {

// Takes each point (a[i], b[i]) `direction` through `operation` to (out_a[i], out_b[i]): NaN where
// a coordinate is not finite or PROJ gives none. A PROJ operation from a projection string takes
// longitude and latitude in radians, given here in degrees, and gives the units it names.
void transform(PJ* operation, PJ_DIRECTION direction, const double* a, const double* b,
               std::size_t n, double* out_a, double* out_b) {
  const bool degrees_in = direction == PJ_FWD;
  for (std::size_t i = 0; i < n; ++i) {
    out_a[i] = out_b[i] = std::numeric_limits<double>::quiet_NaN();
    if (!std::isfinite(a[i]) || !std::isfinite(b[i])) continue;
    const PJ_COORD in = degrees_in ? proj_coord(proj_torad(a[i]), proj_torad(b[i]), 0.0, 0.0)
                                   : proj_coord(a[i], b[i], 0.0, 0.0);
    proj_errno_reset(operation);
    const PJ_COORD out = proj_trans(operation, direction, in);
    if (proj_errno(operation) != 0 || !std::isfinite(out.xy.x) || !std::isfinite(out.xy.y))
      continue;
    out_a[i] = degrees_in ? out.xy.x : proj_todeg(out.lp.lam);
    out_b[i] = degrees_in ? out.xy.y : proj_todeg(out.lp.phi);
  }
}

}  // namespace

void MapProjection::to_grid(const double* lat_deg, const double* lon_deg, std::size_t n,
                            double* x_km, double* y_km) const {
  {
    const std::lock_guard<std::mutex> one_conversion_at_a_time(converting_);
    transform(conversion_->operation.get(), PJ_FWD, lon_deg, lat_deg, n, x_km, y_km);
  }
  for (std::size_t i = 0; i < n; ++i)
    if (!(std::fabs(lat_deg[i]) <= 90.0))
      x_km[i] = y_km[i] = std::numeric_limits<double>::quiet_NaN();
}

void MapProjection::to_geographic(const double* x_km, const double* y_km, std::size_t n,
                                  double* lat_deg, double* lon_deg) const {
  const std::lock_guard<std::mutex> one_conversion_at_a_time(converting_);
  transform(conversion_->operation.get(), PJ_INV, x_km, y_km, n, lon_deg, lat_deg);
}

}  // namespace fes
