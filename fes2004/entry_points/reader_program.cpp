// fes2004-reader: the reader program the library starts to read an atlas apart from the
// calling program (job_reading/reader_process.hpp); not for use by hand.
//   fes2004-reader ATLAS_PATH
#include <cstdio>

#include "job_reading/open_atlas.hpp"
#include "job_reading/reader_process.hpp"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("fes2004-reader: started by the tide-atlas library, with the path of an atlas\n",
               stderr);
    return 2;
  }
  fes::serve_reader_jobs(fes::serve_atlas_jobs(argv[1]));
}
