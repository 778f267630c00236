// The 14 waves the extraction reads, as the benchmark atlases name them.
#pragma once

namespace bench {

inline constexpr const char* kExtractionWaves[] = {"2n2",  "k1",  "k2", "m2", "m4", "mf", "mm",
                                                   "msqm", "mtm", "n2", "o1", "q1", "p1", "s2"};

}  // namespace bench
