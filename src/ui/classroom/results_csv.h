#pragma once
// The class's results as CSV for a spreadsheet: a header line, then one line per result in the
// order they arrived, with the keys of the result message as columns (sensors and markers
// joined by ';'). Texts come from the network: fields are quoted where needed, and a text that a
// spreadsheet would take for a formula is written with a leading apostrophe.
#include <string>
#include <vector>

#include "classroom/class_model.h"

namespace somatrix {

std::string ResultsCsv(const std::vector<CClassResult>& results);

}  // namespace somatrix
