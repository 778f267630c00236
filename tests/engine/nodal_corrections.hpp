// f and u of every constituent of the table, from the nodal factors the prediction uses.
#pragma once

#include <complex>
#include <vector>

#include "base/constants.hpp"
#include "base/constituents.hpp"
#include "tide_model/astronomy.hpp"
#include "tide_model/nodal.hpp"

// f and u (degrees) of every constituent of fes::constituents(), in table order, at the instant
// of `arguments`: a group's own f and u, and for a compound constituent f and u of the factor
// the prediction multiplies it by (u in (-180, 180]).
inline std::vector<fes::NodalCorrection> nodal_corrections(
    const fes::AstronomicalArguments& arguments) {
  const fes::NodalAngles angles = fes::nodal_angles(arguments.n_deg, arguments.p_deg);
  const fes::NodalFactors by_kind = fes::nodal_factors(angles);
  std::vector<fes::NodalCorrection> corrections;
  for (const fes::Constituent& c : fes::constituents()) {
    if (c.nodal != fes::NodalKind::compound) {
      corrections.push_back(fes::nodal_correction(c.nodal, angles));
    } else {
      const std::complex<double> factor = fes::constituent_nodal_factor(c, by_kind);
      corrections.push_back({std::abs(factor), std::arg(factor) * fes::kRadToDeg});
    }
  }
  return corrections;
}
