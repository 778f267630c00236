// quelm-tide: extracts the tide-gauge constants of a list of points from a tide atlas.
#ifndef QUELM_TIDE_H
#define QUELM_TIDE_H

#include <string>
#include <vector>

#include "fes2004.h"

// Number of constituent columns of the amplitude and phase matrices: the tide-atlas library's.
constexpr int constituentcount = FES2004_WAVE_COUNT;

// Reads the point-list file: a first line, one "longitude latitude [time]" line per point,
// a last line. On success fills lat_deg and lon_deg in file order and returns the point
// count; on any failure writes its message, leaves both vectors as they were and returns 0.
int loadinput(std::string filename, std::vector<double>& lat_deg, std::vector<double>& lon_deg);

// A matrix of `rows` separately allocated rows of `columns` doubles, contents not set;
// nullptr when memory cannot be obtained. Release with delmatrix.
double** newmatrix(int rows, int columns);

// Sets every element to 0.0.
void fillmatrix(double** matrix, int rows, int columns);

// Releases the rows, then the array of rows.
void delmatrix(double** matrix, int rows);

// A number in the gauge number format ("%#.6g"), right-aligned in `width` characters.
std::string gaugenumber(double value, int width = 0);

// The text of one gauge block: 23 lines and an empty line.
std::string fillgauge(double lat_deg, double lon_deg, const double* amplitude, const double* phase,
                      double timeref_hours, double reflevel_m);

// Writes one gauge block per point, each followed by an empty line, to the named file (see
// openoutput). Returns the number of blocks written; 0, with a message, when the file cannot be
// opened; -1, with an error line, when a write, the flush or the close failed: the file is
// then gone and an older file of that name kept.
int saveoutput(std::string filename, int n, const double* lat_deg, const double* lon_deg,
               double** amplitude, double** phase, double timeref_hours, double reflevel_m);

// The whole run of the tool; returns the exit status (1 after a completed run, -1 otherwise).
int quelmtide(int argc, char** argv);

#endif
