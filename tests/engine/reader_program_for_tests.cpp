// A reader program whose jobs behave as its argument names, for the tests of the reader
// process: every way a reader can end a job well or badly.
//   reader_program_for_tests CASE
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "base/file_in_hand.hpp"
#include "base/messages.hpp"
#include "job_reading/reader_process.hpp"
#include "reader_program_jobs.hpp"

namespace {

using fes::JobBytes;
using test_reader::fill;

// What the reader does with a request other than test_reader::kGoodJob.
const std::map<std::string, int (*)(JobBytes&)> kBadJobs = {
    {"ValuesArrive",
     [](JobBytes& v) {
       fes::print_warning("first line");
       fes::print_warning("second line");
       return fill(v);
     }},
    {"ReportedFailure",
     [](JobBytes& v) {
       fill(v);
       fes::print_error("tide atlas a.nc: has no coordinate variable lon or longitude");
       return 1;
     }},
    {"CrashNamesTheFileInHand",
     [](JobBytes&) {
       fes::print_warning("tide atlas folder has no K1; its amplitude and phase are taken as 0");
       fes::note_file_in_hand("folder/M2.nc");
       // The default action, as a crash in HDF5 meets it: a sanitizer's handler would turn the
       // signal into an exit status instead.
       signal(SIGSEGV, SIG_DFL);
       raise(SIGSEGV);
       return 0;
     }},
    {"AbortBeforeAnyFile",
     [](JobBytes&) {
       signal(SIGABRT, SIG_DFL);
       std::abort();
       return 0;
     }},
    {"OtherExitStatus",
     [](JobBytes& v) {
       fill(v);
       _exit(7);
       return 0;
     }},
    {"RunsPastItsTime",
     [](JobBytes&) {
       fes::note_file_in_hand("folder/S2.nc");
       for (;;) pause();
       return 0;
     }},
    // Claims a reply far larger than any job could need.
    {"ClaimsTooMuch",
     [](JobBytes& v) {
       v.resize(std::size_t{1} << 20);
       return 0;
     }},
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::string name = argv[1];
  if (name == "Counting") fes::serve_reader_jobs(test_reader::counting_jobs());
  const auto bad = kBadJobs.find(name);
  fes::serve_reader_jobs([bad, name](const JobBytes& request, JobBytes& reply) {
    if (request == test_reader::kGoodJob || bad == kBadJobs.end()) {
      fes::print_warning("good job");
      return fill(reply);
    }
    return bad->second(reply);
  });
}
