#include "got_ascii_writer.hpp"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "atlas_writer.hpp"

namespace atlas {
namespace {

namespace fs = std::filesystem;

constexpr int kValuesPerLine = 11;

std::FILE* open_file(const std::string& path, const char* mode) {
  std::FILE* file = std::fopen(path.c_str(), mode);
  if (!file) throw std::runtime_error(path + ": cannot be opened: " + std::strerror(errno));
  return file;
}

void write_header(std::FILE* file, const std::string& title, const Axis& lon, const Axis& lat) {
  std::fprintf(file, "%s\n%6d %6d\n%12.6f %12.6f\n%12.6f %12.6f\n%8.2f %8.2f\n(11f7.2)\n",
               title.c_str(), lat.count, lon.count, lat.first_deg, lat.at(lat.count - 1),
               lon.first_deg, lon.at(lon.count - 1), kGotLandValue, kGotLandValue);
}

// One row of values, 11 to a line, the row ending its last line.
void write_values(std::FILE* file, const double* values, int count) {
  for (int i = 0; i < count; ++i) {
    std::fprintf(file, "%7.2f", values[i]);
    if (i % kValuesPerLine == kValuesPerLine - 1 || i == count - 1) std::fputc('\n', file);
  }
}

}  // namespace

GotAsciiWriter::GotAsciiWriter(const std::string& path, const Axis& lon, const Axis& lat,
                               const std::vector<std::string>& waves)
    : lon_count_(lon.count) {
  std::error_code error;
  fs::create_directories(path, error);
  if (error) throw std::runtime_error(path + ": cannot make the folder: " + error.message());
  try {
    for (const std::string& wave : waves) {
      std::string name = wave;
      for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      WaveFiles files;
      files.path = (fs::path(path) / (name + ".d")).string();
      files.phase_path = files.path + ".phase";
      files.amplitude = open_file(files.path, "w");
      files_.push_back(files);
      files_.back().phase = open_file(files.phase_path, "w+");
      write_header(files.amplitude, "quelm-atlas " + wave + " amplitude (cm)", lon, lat);
      write_header(files_.back().phase, "quelm-atlas " + wave + " Greenwich phase lag (degrees)",
                   lon, lat);
    }
  } catch (...) {
    for (WaveFiles& files : files_) {
      if (files.amplitude) std::fclose(files.amplitude);
      if (files.phase) std::fclose(files.phase);
    }
    throw;
  }
}

GotAsciiWriter::~GotAsciiWriter() {
  for (WaveFiles& files : files_) {
    if (files.amplitude) std::fclose(files.amplitude);
    if (files.phase) {
      std::fclose(files.phase);
      std::remove(files.phase_path.c_str());
    }
  }
}

void GotAsciiWriter::write_row(int, const float* amplitude_m, const float* phase_deg) {
  std::vector<double> amplitude_cm(static_cast<std::size_t>(lon_count_));
  std::vector<double> phase(amplitude_cm.size());
  for (std::size_t w = 0; w < files_.size(); ++w) {
    for (std::size_t i = 0; i < amplitude_cm.size(); ++i) {
      const float amplitude = amplitude_m[w * amplitude_cm.size() + i];
      const bool land = amplitude == kFillValue;
      if (!land && 100.0 * amplitude >= kGotLandValue - 0.005)
        throw std::runtime_error(files_[w].path + ": an amplitude of 9.99 m or more does not fit");
      amplitude_cm[i] = land ? kGotLandValue : 100.0 * amplitude;
      phase[i] = land ? kGotLandValue : phase_deg[w * amplitude_cm.size() + i];
    }
    write_values(files_[w].amplitude, amplitude_cm.data(), lon_count_);
    write_values(files_[w].phase, phase.data(), lon_count_);
  }
}

void GotAsciiWriter::close() {
  for (WaveFiles& files : files_) {
    std::rewind(files.phase);
    char buffer[1 << 16];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, files.phase)) > 0) {
      if (std::fwrite(buffer, 1, got, files.amplitude) != got) break;
    }
    const bool failed = std::ferror(files.phase) || std::ferror(files.amplitude);
    std::fclose(files.phase);
    files.phase = nullptr;
    std::remove(files.phase_path.c_str());
    const bool closed = std::fclose(files.amplitude) == 0;
    files.amplitude = nullptr;
    if (failed || !closed) throw std::runtime_error(files.path + ": cannot be written");
  }
}

}  // namespace atlas
