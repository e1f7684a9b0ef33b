#pragma once
// The patient and recording fields of an EDF+ header, carried from the file review opened into
// the EDF+ file it saves or exports: EDFlib composes those fields from their subfields, so they
// are split here ("MCH-0234567 F 02-MAY-1951 Haagse_Harry" into code, sex, birth date, name and
// what follows). Framework-free; the EDF+ save calls it on an EDFlib handle open for writing.
#include <string>

namespace somatrix {

// Sets the subfields of `patient` and `recording` (the header's 80-character fields as read) on
// the EDFlib write handle `handle`. "X" (unknown) subfields stay unset. The equipment is taken
// only when `keepEquipment`: a file with "no data" must name Somatrix as its equipment, so that
// it is read as one of ours again.
void SetEdfIdentity(int handle, const std::string& patient, const std::string& recording,
                    bool keepEquipment);

}  // namespace somatrix
