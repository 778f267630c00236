// quelm-tide-pred: predicts the tide elevation at a list of points over a time window.
#ifndef QUELM_TIDE_PRED_H
#define QUELM_TIDE_PRED_H

#include <cstdio>
#include <string>
#include <vector>

// Reads the prediction input file: the START, END and DT lines and the points between the
// lines holding "begin_xyz" and "end_xyz". Fills the four prediction arrays (n points by m
// samples, point-major; the elevations are left for the tide atlas) with hours since the
// reference date record. Sets n and m on every return: both 0 after a failure, when the
// arrays are left as they were. Returns n.
int loadinput(std::string filename, std::vector<double>& lat_deg, std::vector<double>& lon_deg,
              std::vector<double>& time_hours, std::vector<double>& elevation_m,
              const int reference[6], int& n, int& m);

// Prints "WARNING:<key> line has <count> tokens".
void sendtokenswarn(const std::string& key, int count);

// Writes entries start to end - 1 of the prediction arrays as a time-series file:
// opentimeserie, then writetimeserie.
void savetimeserie(std::string filename, int start, int end, const double* lat_deg,
                   const double* lon_deg, const double* time_hours, const double* elevation_m,
                   const int reference[6]);

// Creates or empties the time-series file `filename`. Returns it open, or null after printing
// "Error: output file <filename> isn't open.".
std::FILE* opentimeserie(const std::string& filename);

// Writes the time series of entries start to end - 1 to `out`, opened by opentimeserie, and
// closes it. Prints nothing, so that several files can be written at once.
void writetimeserie(std::FILE* out, int start, int end, const double* lat_deg,
                    const double* lon_deg, const double* time_hours, const double* elevation_m,
                    const int reference[6]);

// Slice of point j: start = j * m, end = (j + 1) * m. Returns -1 when j equals n, else 1.
int setstartend(int j, int n, int m, int& start, int& end);

// The whole run of the tool; returns the exit status (1 after a completed run, -1 otherwise).
int quelmtidepred(int argc, char** argv);

#endif
