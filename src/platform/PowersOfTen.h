#pragma once
// 10^0 to 10^19, every power of ten a 64-bit unsigned integer holds: the
// table of kestrane/NumberTextInline.h, under the name the number texts'
// sources use.

#include "kestrane/NumberTextInline.h"

namespace kestrane {

using number_text_detail::kPowersOfTen;

}  // namespace kestrane
