// The guard around the library's entries into HDF5, and HDF5's account of a failed call.
#include "reading/netcdf/hdf5_calls.hpp"

namespace fes {

namespace {

bool hdf5_is_thread_safe() {
  static const bool safe = [] {
    hbool_t answer = false;
    return H5is_library_threadsafe(&answer) >= 0 && answer;
  }();
  return safe;
}

std::recursive_mutex& hdf5_turns() {
  static auto* lock = new std::recursive_mutex;  // never destroyed: calls may come at exit
  return *lock;
}

}  // namespace

Hdf5Entry::Hdf5Entry() {
  if (!hdf5_is_thread_safe()) turn_ = std::unique_lock<std::recursive_mutex>(hdf5_turns());
  // The thread's printer was set either through the current interface or the one of HDF5
  // 1.6 (H5Eset_auto1), whose printers take other arguments; each is saved by its own call.
  if (H5Eauto_is_v2(H5E_DEFAULT, &printer_is_v2_) < 0) printer_is_v2_ = 1;
  if (printer_is_v2_) {
    H5Eget_auto2(H5E_DEFAULT, &printer_, &printer_data_);
    H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);
  }
#ifndef H5_NO_DEPRECATED_SYMBOLS
  else {
    H5Eget_auto1(&printer_v1_, &printer_data_);
    H5Eset_auto1(nullptr, nullptr);
  }
#endif
}

Hdf5Entry::~Hdf5Entry() {
  if (printer_is_v2_) H5Eset_auto2(H5E_DEFAULT, printer_, printer_data_);
#ifndef H5_NO_DEPRECATED_SYMBOLS
  else
    H5Eset_auto1(printer_v1_, printer_data_);
#endif
}

std::string hdf5_failure() {
  std::string innermost;
  // Walked upward, the first entry is the one pushed first: the deepest function's.
  H5Ewalk2(
      H5E_DEFAULT, H5E_WALK_UPWARD,
      [](unsigned n, const H5E_error2_t* error, void* found) -> herr_t {
        try {
          if (n == 0 && error->desc) *static_cast<std::string*>(found) = error->desc;
          return 0;
        } catch (...) {  // nothing may be thrown through HDF5
          return -1;
        }
      },
      &innermost);
  H5Eclear2(H5E_DEFAULT);
  innermost = innermost.substr(0, innermost.find_first_of(":\n"));
  return innermost.empty() ? "HDF5 gives no reason" : innermost;
}

void hdf5_fail(const std::string& doing) {
  throw Hdf5Error(doing + " failed (" + hdf5_failure() + ")");
}

}  // namespace fes
