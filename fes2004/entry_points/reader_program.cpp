// fes2004-reader: the reader program the library starts to read an atlas apart from the
// calling program (job_reading/reader_process.hpp); not for use by hand.
//   fes2004-reader ATLAS_PATH
#include <malloc.h>

#include <cstdio>

#include "job_reading/open_atlas.hpp"
#include "job_reading/reader_process.hpp"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("fes2004-reader: started by the tide-atlas library, with the path of an atlas\n",
               stderr);
    return 2;
  }
  // HDF5 inflates a chunk through buffers of its size that it allocates and frees for every
  // chunk. Beyond its default threshold glibc maps such blocks afresh each time, and returns
  // them at once, so that every page of every chunk faults in anew (a quarter of the time of a
  // read); with blocks up to 32 MiB (the largest threshold glibc takes) served and kept by the
  // heap, the next chunk reuses them. A setting of the whole process: made here, in a process
  // of the library's own, never in a program that calls the library.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 128 << 20);
  fes::serve_reader_jobs(fes::serve_atlas_jobs(argv[1]));
}
