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
inline std::string ProgramTitle() { return std::string(kProgramName) + kVersionText + BuildTag(); }

}  // namespace tallux
