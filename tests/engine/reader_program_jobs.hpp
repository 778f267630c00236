// The jobs of the tests' reader program, as both it and the tests know them.
#pragma once

#include <unistd.h>

#include <cstring>

#include "job_reading/reader_process.hpp"

namespace test_reader {

// Values of a job: 100000 bytes, more than a socket holds at once.
inline int fill(fes::JobBytes& values) {
  values.resize(100000);
  for (std::size_t i = 0; i < values.size(); ++i) values[i] = static_cast<char>(i * 7 % 251);
  return 0;
}

inline const fes::JobBytes kBadJob = {'b'};
inline const fes::JobBytes kGoodJob = {'g'};

// A reader whose reply tells its process id and how many jobs that process has served.
struct Served {
  pid_t pid = 0;
  int jobs = 0;
};

inline fes::ServeJob counting_jobs() {
  return [jobs = 0](const fes::JobBytes&, fes::JobBytes& reply) mutable {
    const Served served{getpid(), ++jobs};
    reply.assign(reinterpret_cast<const char*>(&served),
                 reinterpret_cast<const char*>(&served) + sizeof served);
    return 0;
  };
}

}  // namespace test_reader
