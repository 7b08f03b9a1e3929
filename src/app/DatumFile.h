#pragma once
// "Kestrane_Datum.txt", the small text file the Print command leaves in the
// working directory when none is there.

namespace kestrane {

inline constexpr char kDatumFileName[] = "Kestrane_Datum.txt";

// Creates "Kestrane_Datum.txt" in the working directory with its six lines, each
// ended by CR LF, unless something of that name is already there (a file, even an
// empty one, a directory, or a symbolic link, even a dangling one: none of them is
// opened, truncated or followed). The creation is exclusive, so a file that appears
// between the look and the creation is left alone too. Every failure (an
// unwritable directory, a full disk) is swallowed; a partly written file may remain.
void CreateDatumFileIfAbsent() noexcept;

}  // namespace kestrane
