// Epochs of the date-reference codes.
#include "tide_model/epoch.hpp"

namespace fes {

// Modified Julian Day of 1 January 00:00 UT: 1950 -> 33282, 1958 -> 36204, 1985 -> 46066, 2000 ->
// 51544.
double epoch_mjd(int date_reference_code) {
  switch (date_reference_code) {
    case 0:
      return 33282.0;
    case 1:
      return 36204.0;
    case 3:
      return 51544.0;
    default:
      return 46066.0;
  }
}

}  // namespace fes
