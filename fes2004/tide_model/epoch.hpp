// The epochs that the date-reference codes of the prediction select.
#pragma once

namespace fes {

// Modified Julian Day (UT) of 1 January 00:00 of the epoch a date-reference code selects:
// 0 -> 1950, 1 -> 1958, 2 -> 1985, 3 -> 2000, any other value -> 1985.
double epoch_mjd(int date_reference_code);

}  // namespace fes
