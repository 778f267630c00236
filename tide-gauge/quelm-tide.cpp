// Driver of quelm-tide: command line, point list, extraction, tide-gauge file.
#include "quelm-tide.h"

#include <cstdio>
#include <new>

#include "console.h"
#include "fes2004.h"
#include "memorylimit.h"
#include "pointline.h"
#include "readnumber.h"

namespace {

void printusage() {
  printline("QUELM-TIDE: extracts FES2004 tide gauges for QUELM.");
  printline(
      "Syntax:\n quelm-tide [mytide.nc] [myinput.xyz] [myoutput.dat] [mytimeref] "
      "[myreflevel]");
  printline("Example:\n quelm-tide tide.nc input.xyz output.dat 0 2.08");
  printline("Input file:\n <begin_xyz>\n longitude latitude time\n ... ... ...\n <end_xyz>");
}

// The message of an argument count other than 6 (program name included).
const char* argumenterror(int argc) {
  static const char* const missing[] = {
      "ERROR: Data file missing! (ex: tide.nc)\n",
      "ERROR: Input file missing! (ex:input.xyz)\n",
      "ERROR: Output filename missing! (ex:tidegauges.dat)\n",
      "ERROR: Time reference in hours missing! (ex: 0)\n",
      "ERROR: Reference water level in meters missing! (ex: 2.08)\n",
  };
  return argc <= 5 ? missing[argc - 1] : "ERROR: Too many parameters included in command line!\n";
}

// A real number at the start of a command-line argument; 0 when there is none.
double readargument(const char* text) {
  double value = 0;
  readreal(skipblanks(text), &value);
  return value;
}

}  // namespace

double** newmatrix(int rows, int columns) {
  double** matrix = new (std::nothrow) double*[rows];
  if (!matrix) return nullptr;
  for (int i = 0; i < rows; ++i) {
    matrix[i] = new (std::nothrow) double[columns];
    if (!matrix[i]) {
      delmatrix(matrix, i);
      return nullptr;
    }
  }
  return matrix;
}

void fillmatrix(double** matrix, int rows, int columns) {
  for (int i = 0; i < rows; ++i)
    for (int c = 0; c < columns; ++c) matrix[i][c] = 0.0;
}

void delmatrix(double** matrix, int rows) {
  if (!matrix) return;
  for (int i = 0; i < rows; ++i) delete[] matrix[i];
  delete[] matrix;
}

int quelmtide(int argc, char** argv) {
  if (argc != 6) {
    if (argc >= 1) {
      std::fputs(argumenterror(argc), stdout);
      lineend();
    }
    printusage();
    return -1;
  }
  const double timeref_hours = readargument(argv[4]);
  const double reflevel_m = readargument(argv[5]);

  std::vector<double> lat_deg, lon_deg;
  const int n = loadinput(argv[2], lat_deg, lon_deg);
  if (n < 1) return -1;
  for (int i = 0; i < n; ++i) checklatitude(i + 1, lat_deg[i]);

  // Two matrix rows and their slots per point, with the allocator's bookkeeping.
  constexpr unsigned long long matrixbytesperpoint =
      2 * (constituentcount * sizeof(double) + sizeof(double*) + 16);
  const bool fits = fitsinmemory(matrixbytesperpoint * static_cast<unsigned long long>(n));
  double** amplitude = fits ? newmatrix(n, constituentcount) : nullptr;
  double** phase = fits ? newmatrix(n, constituentcount) : nullptr;
  if (!amplitude || !phase) {
    printline("ERROR: not enough memory for the constituent matrices of points: ", n);
    delmatrix(amplitude, n);
    delmatrix(phase, n);
    return -1;
  }
  fillmatrix(amplitude, n, constituentcount);
  fillmatrix(phase, n, constituentcount);

  const int failed =
      fes2004_extraction(argv[1], n, lat_deg.data(), lon_deg.data(), amplitude, phase, 1);
  // saveoutput gives 0 when the file could not be opened, -1 when it was not written whole.
  const bool saved = !failed && saveoutput(argv[3], n, lat_deg.data(), lon_deg.data(), amplitude,
                                           phase, timeref_hours, reflevel_m) > 0;
  delmatrix(amplitude, n);
  delmatrix(phase, n);
  return saved ? 1 : -1;
}
