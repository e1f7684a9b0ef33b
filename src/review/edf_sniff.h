#pragma once
// Which loader a file calls for, by its content first: an EDF/EDF+ header begins with "0" and
// seven spaces, a BDF/BDF+ header with 0xFF "BIOSEMI", whatever the file is called. Any other
// file named ".edf" or ".bdf" is still taken as one, so that it is refused with its reason.
// Framework-free.
#include <string>

namespace somatrix {

bool IsEdfOrBdfFile(const std::string& path);

}  // namespace somatrix
