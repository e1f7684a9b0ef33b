#pragma once
// Where the lesson templates of the worksheet are: "Lessons" in the Data folder, one text file
// ("*.txt") a lesson, which a teacher edits in any editor. The examples shipped with the program
// lie in "Lessons" beside the executable; the first time the Data folder's "Lessons" is looked
// for, it is made and the examples are copied into it, so that a teacher edits copies and an
// update never overwrites them. Where it cannot be made, the shipped examples are listed as they
// are.
#include <string>
#include <vector>

namespace somatrix {

// "<Data folder>/Lessons" (see GetLogFolder).
std::string GetLessonFolder();

// The templates to choose from (the first 200), sorted by file name: the Data folder's (made and
// filled with the shipped examples when missing), or the shipped examples when it cannot be made.
// `dataFolder` and `shippedFolder` default to GetLessonFolder() and "<program folder>Lessons".
std::vector<std::string> FindLessonFiles(const std::string& dataFolder = {},
                                         const std::string& shippedFolder = {});

}  // namespace somatrix
