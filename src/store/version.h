// The application object's fixed values.
#pragma once

#include <string>

namespace tallux {

inline constexpr const char* kProgramName = "TALLUX";
inline constexpr const char* kVersionText = " 1.70";
inline constexpr const char* kShortName = "RUZU";
inline constexpr int kProgramSlot = 7;

// " 286" + "87" + "WIN" + "btre", assembled at start.
inline std::string BuildTag() { return std::string(" 286") + "87" + "WIN" + "btre"; }
// "TALLUX 1.70 28687WINbtre": the caption and the first line of the information box.
// "TALLUX 1.70": the program as other programs are told its name.
inline std::string PlainProgramName() { return std::string(kProgramName) + kVersionText; }
inline std::string ProgramTitle() { return std::string(kProgramName) + kVersionText + BuildTag(); }

}  // namespace tallux
