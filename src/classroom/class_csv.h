#pragma once
// The class's results as CSV (UTF-8 with a byte-order mark, so that spreadsheet programs read
// the station names right), one row per result in arrival order. Texts that a spreadsheet would
// take for a formula are written with a leading apostrophe. Framework-free; the window's export
// and `somatrix-cli class --csv` write the same file.
#include <string>
#include <vector>

#include "classroom/class_model.h"

namespace somatrix {

inline constexpr char kClassCsvHeader[] =
    "station,file,start,duration_s,sensors,beats,hr_mean,hr_min,hr_max,sdnn_ms,rmssd_ms,"
    "ptt_mean_ms,markers";

std::string ClassResultsCsv(const std::vector<CClassResult>& results);

// A figure as the command line and the CSV show it: one decimal.
std::string ClassFigure(double value);

}  // namespace somatrix
