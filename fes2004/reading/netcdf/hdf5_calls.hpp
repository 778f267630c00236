// Calls into HDF5 from inside a host program that may use HDF5 too: every entry of the library
// into HDF5 leaves the calling thread's error printing as it found it, and HDF5 identifiers
// are closed by their owners.
#pragma once

#include <hdf5.h>

#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace fes {

// Held around each entry into HDF5. HDF5 prints the error stack of a failed call on standard
// error, a setting each thread keeps for itself (H5Eset_auto2): the guard turns printing off
// for the calling thread and gives it back its own setting on the way out, since the reader
// reports errors itself. When the HDF5 in use is not thread-safe (H5is_library_threadsafe),
// the guard also holds one lock of the library's, so that its calls at least take turns.
class Hdf5Entry {
 public:
  Hdf5Entry();
  ~Hdf5Entry();
  Hdf5Entry(const Hdf5Entry&) = delete;
  Hdf5Entry& operator=(const Hdf5Entry&) = delete;

 private:
  std::unique_lock<std::recursive_mutex> turn_;  // held only with an HDF5 not thread-safe
  unsigned printer_is_v2_ = 1;
  H5E_auto2_t printer_ = nullptr;
#ifndef H5_NO_DEPRECATED_SYMBOLS
  H5E_auto1_t printer_v1_ = nullptr;
#endif
  void* printer_data_ = nullptr;
};

// What HDF5 says of the call that just failed on this thread: the innermost message of its
// error stack, without the details after its first colon. Clears the stack.
std::string hdf5_failure();

// A file HDF5 cannot read as a NetCDF-4 file; its entry points name the file.
class Hdf5Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws Hdf5Error "<doing> failed (<what HDF5 says>)".
[[noreturn]] void hdf5_fail(const std::string& doing);

// The names `iterate(index, collect, &names)` gives (an H5Literate or H5Aiterate2 over `index`,
// `collect` its callback) that `keep` keeps (nullptr: all), in the order they were created,
// else by name when the object does not track that order. Throws Hdf5Error naming `what` when
// HDF5 lists neither.
template <typename Info, typename Iterate>
std::vector<std::string> names_in_creation_order(Iterate iterate, bool (*keep)(const Info*),
                                                 const std::string& what) {
  struct Names {
    std::vector<std::string> list;
    bool (*keep)(const Info*);
  } names{{}, keep};
  auto collect = [](hid_t, const char* name, const Info* info, void* to) -> herr_t {
    try {  // nothing may be thrown through HDF5
      auto* names = static_cast<Names*>(to);
      if (!names->keep || names->keep(info)) names->list.emplace_back(name);
      return 0;
    } catch (...) {
      return -1;
    }
  };
  for (H5_index_t index : {H5_INDEX_CRT_ORDER, H5_INDEX_NAME}) {
    names.list.clear();
    if (iterate(index, +collect, &names) >= 0) return names.list;
  }
  hdf5_fail("listing " + what);
}

// The memory HDF5 gave variable-length values read into `values` (of memory type `type`,
// `space` their shape), given back when it goes.
class VlenMemory {
 public:
  VlenMemory(hid_t type, hid_t space, void* values) : type_(type), space_(space), values_(values) {}
  ~VlenMemory() { H5Dvlen_reclaim(type_, space_, H5P_DEFAULT, values_); }
  VlenMemory(const VlenMemory&) = delete;
  VlenMemory& operator=(const VlenMemory&) = delete;

 private:
  hid_t type_, space_;
  void* values_;
};

// An HDF5 identifier, closed by `close` when its owner goes (inside an Hdf5Entry).
class Hid {
 public:
  using Close = herr_t (*)(hid_t);
  Hid() = default;
  Hid(hid_t id, Close close) : id_(id), close_(close) {}
  ~Hid() { reset(); }
  Hid(Hid&& other) noexcept : id_(other.id_), close_(other.close_) { other.id_ = -1; }
  Hid& operator=(Hid&& other) noexcept {
    if (this != &other) {
      reset();
      id_ = other.id_;
      close_ = other.close_;
      other.id_ = -1;
    }
    return *this;
  }
  Hid(const Hid&) = delete;
  Hid& operator=(const Hid&) = delete;

  hid_t get() const { return id_; }
  explicit operator bool() const { return id_ >= 0; }
  void reset() {
    if (id_ >= 0 && close_) close_(id_);
    id_ = -1;
  }

 private:
  hid_t id_ = -1;
  Close close_ = nullptr;
};

}  // namespace fes
