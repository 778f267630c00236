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

void MapProjection::to_grid(const double* lat_deg, const double* lon_deg, std::size_t n,
                            double* x_km, double* y_km) const {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::lock_guard<std::mutex> one_conversion_at_a_time(converting_);
  PJ* const operation = conversion_->operation.get();
  for (std::size_t i = 0; i < n; ++i) {
    x_km[i] = y_km[i] = nan;
    if (!std::isfinite(lat_deg[i]) || !std::isfinite(lon_deg[i]) || std::fabs(lat_deg[i]) > 90.0)
      continue;
    // A PROJ operation from a projection string takes radians and gives the units it names.
    PJ_COORD in = proj_coord(proj_torad(lon_deg[i]), proj_torad(lat_deg[i]), 0.0, 0.0);
    proj_errno_reset(operation);
    const PJ_COORD out = proj_trans(operation, PJ_FWD, in);
    if (proj_errno(operation) != 0 || !std::isfinite(out.xy.x) || !std::isfinite(out.xy.y))
      continue;
    x_km[i] = out.xy.x;
    y_km[i] = out.xy.y;
  }
}

}  // namespace fes
